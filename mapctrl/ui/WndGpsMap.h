// The map window: hosts the browser view that shows the map page, or one of its still pictures
// when there is no position or no map, and drives the map during fast playback. It is the
// map manager's view of the page.
#pragma once

#include "mapctrl/MgrMapSync.h"
#include "mapctrl/ui/WebPage.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace trevix {

class CZVHtmlView;
class IUserMessages;

// What the map window reads of the rest of the viewer.
struct MapWindowLinks {
    int vendor = 1;
    std::function<int()> playState;          // the play control's PlayState
    std::function<bool()> scriptsRestricted; // the viewer setting that turns the page's scripts off
    IUserMessages* messages = nullptr;       // real message boxes when null
};

class CWndGpsMap : public QWidget, public IMapView {
    Q_OBJECT
public:
    // Timer 1's period: the map follows fast playback once a second.
    static constexpr int kFollowPeriodMs = 1000;

    CWndGpsMap(CMgrMapSync& manager, MapWindowLinks links, QWidget* parent = nullptr);
    ~CWndGpsMap() override;
    CWndGpsMap(const CWndGpsMap&) = delete;
    CWndGpsMap& operator=(const CWndGpsMap&) = delete;

    // IMapView.
    void Navigate(const QString& address) override;
    void CallScript(const ScriptCall& call, std::function<void(bool)> done) override;
    bool IsScriptingBlocked() override;
    void WarnScriptingBlocked() override;
    void Repaint() override;
    void PumpEvents() override;

    // The browser view, made on first use.
    CZVHtmlView& View();

    // The window as it shows now: the map page, or the picture that stands in for it.
    QImage Snapshot();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ScriptsRestricted() const;
    bool ShowsView() const;
    void OnFollowTimer();
    void OnPageLoaded(bool ok);

    CMgrMapSync& manager_;
    MapWindowLinks links_;
    CZVHtmlView* view_ = nullptr; // child widget, owned by this window
    CWebPage page_;
    QTimer followTimer_;
};

} // namespace trevix
