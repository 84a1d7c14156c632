/*
 * Queues script calls and sends each event-loop turn's calls as one batch, with at most one batch
 * in flight. Queued calls wait until the previous answer is handled. A generation counter, shared
 * with the callbacks only weakly, lets Forget and destruction drop answers that arrive for an old
 * page.
 */
#include "mapctrl/ui/WebPage.h"

#include "platform/TraceLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QWebEnginePage>

namespace trevix {

// The counter is held in a shared_ptr so a pending callback can tell, through its weak_ptr,
// whether this object is gone.
CWebPage::CWebPage() : generation_(std::make_shared<int>(0)) {}

CWebPage::~CWebPage() {
    // Callers are not told: they may be gone themselves.
    generation_.reset();
}

bool CWebPage::SetDocument(QWebEnginePage* page, bool loaded) {
    Forget();
    page_ = loaded ? page : nullptr;
    return !page_.isNull();
}

void CWebPage::Forget() {
    // Moving and then clearing leaves queued_ empty before any callback runs, so a callback can
    // queue new calls.
    std::vector<Pending> failed = std::move(queued_);
    queued_.clear();
    // The batch now in flight is answered under the old number, so its answer is dropped. Clearing
    // inFlight_ lets the next flush go out at once.
    ++*generation_;
    inFlight_ = false;
    for (Pending& pending : failed)
        if (pending.done)
            pending.done(false);
}

void CWebPage::CallScript(const ScriptCall& call, Done done) {
    queued_.push_back({call, std::move(done)});
    ScheduleFlush();
}

void CWebPage::ScheduleFlush() {
    // While a batch is in flight, calls only queue; Answer schedules the next flush.
    if (flushScheduled_ || inFlight_)
        return;
    flushScheduled_ = true;
    // context_ is the timer's receiver, so a flush still scheduled when this object is destroyed
    // never runs.
    QTimer::singleShot(0, &context_, [this] {
        flushScheduled_ = false;
        Flush();
    });
}

QString CWebPage::BatchScript(const std::vector<ScriptCall>& calls) {
    QJsonArray list;
    for (const ScriptCall& call : calls) {
        QJsonArray arguments;
        for (const std::string& argument : call.arguments)
            arguments.append(QString::fromStdString(argument));
        list.append(QJsonArray{QString::fromStdString(call.function), arguments});
    }
    const QString json = QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
    return QStringLiteral("(function (calls) {"
                          "  return calls.map(function (call) {"
                          "    var f = window[call[0]];"
                          "    if (typeof f !== 'function') return false;"
                          "    try { f.apply(window, call[1]); return true; }"
                          "    catch (e) { return false; }"
                          "  });"
                          "})(%1)")
        .arg(json);
}

void CWebPage::Flush() {
    if (queued_.empty() || inFlight_)
        return;
    std::vector<Pending> batch = std::move(queued_);
    queued_.clear();
    if (page_.isNull()) {
        TRACE("Cannot GetScript");
        for (Pending& pending : batch)
            if (pending.done)
                pending.done(false);
        return;
    }
    std::vector<ScriptCall> calls;
    calls.reserve(batch.size());
    for (const Pending& pending : batch)
        calls.push_back(pending.call);
    inFlight_ = true;
    const std::weak_ptr<int> generation = generation_;
    // If sent is 3 and Forget raises the counter to 4 before the answer arrives, the answer is
    // dropped.
    const int sent = *generation_;
    auto shared = std::make_shared<std::vector<Pending>>(std::move(batch));
    page_->runJavaScript(BatchScript(calls), [this, generation, sent, shared](const QVariant& v) {
        const auto alive = generation.lock();
        if (!alive || *alive != sent)
            return;
        Answer(std::move(*shared), v);
    });
}

void CWebPage::Answer(std::vector<Pending> batch, const QVariant& results) {
    inFlight_ = false;
    const QVariantList answers = results.toList();
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // A missing or non-true result counts as failure. If the script returns no list, every
        // call in the batch fails.
        const bool ok = i < static_cast<std::size_t>(answers.size()) &&
                        answers[static_cast<qsizetype>(i)].toBool();
        if (batch[i].done)
            batch[i].done(ok);
    }
    ScheduleFlush();
}

} // namespace trevix
