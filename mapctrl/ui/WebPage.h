// The script bridge to the map page: calls the page's functions with text arguments and reports
// whether each was found and ran without an error. The web engine runs page scripts
// asynchronously; the calls made in one turn of the event loop go to the page together, in the
// order they were made, and each caller learns its result on this thread afterwards.
#pragma once

#include "mapctrl/MapScriptCalls.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QWebEnginePage;

namespace trevix {

class CWebPage {
public:
    using Done = std::function<void(bool ok)>;

    CWebPage();
    ~CWebPage();
    CWebPage(const CWebPage&) = delete;
    CWebPage& operator=(const CWebPage&) = delete;

    // The page of a finished load: true when it loaded and is held, false (nothing held) when
    // the load failed.
    bool SetDocument(QWebEnginePage* page, bool loaded);
    // A new page is being loaded: calls not yet answered fail, and nothing goes to the old page.
    void Forget();
    // Calls name(arguments...) on the page held; without one, done(false) follows.
    void CallScript(const ScriptCall& call, Done done);

    // The script that runs a batch of calls: each function looked up by name on the page's
    // window, called with its text arguments, an exception caught; the answer is one true or
    // false per call. The calls are passed as JSON, never pasted into code.
    static QString BatchScript(const std::vector<ScriptCall>& calls);

private:
    struct Pending {
        ScriptCall call;
        Done done;
    };
    void ScheduleFlush();
    void Flush();
    void Answer(std::vector<Pending> batch, const QVariant& results);

    QPointer<QWebEnginePage> page_;
    std::vector<Pending> queued_;
    bool flushScheduled_ = false;
    bool inFlight_ = false;
    // Answers for an older page or an object already gone are dropped.
    std::shared_ptr<int> generation_;
    QObject context_;
};

} // namespace trevix
