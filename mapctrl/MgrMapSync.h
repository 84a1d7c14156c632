// The map synchronisation manager: keeps the map page and playback in step. It decides whether
// the map can be used, starts the local map server and loads the page the first time, places
// the trigger markers of the loaded list and the route of the current recording, and moves the
// map to the position of the picture shown. It runs on the user-interface thread; only
// PostMapSyncUpdate may be called from any thread.
#pragma once

#include "app/ViewerConfig.h"
#include "mapctrl/MapGoogle.h"
#include "mapctrl/MapPoint.h"
#include "mapctrl/MapScriptCalls.h"
#include "mapctrl/TriggerMarkers.h"
#include "mapctrl/ZVServerSock.h"
#include "playback/MgrPlayControl.h"
#include "playback/PlayViews.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace trevix {

class CInfoLogFile;
struct LogSample;

// routeState: nothing pending; the trigger markers still to be placed; the map follows playback.
inline constexpr int kRouteIdle = 0;
inline constexpr int kRouteMarkersPending = 1;
inline constexpr int kRouteFollowing = 2;

// How long the first page load is waited for before the map is switched off.
inline constexpr std::uint32_t kMapPageLoadTimeoutMs = 10000;

// What the manager reads of the loaded recordings and asks of playback.
class IMapViewer {
public:
    virtual ~IMapViewer() = default;
    virtual int LoadedKind() const = 0;
    virtual int RecordingCount() const = 0;
    // The current recording's index, -1 for none.
    virtual int CurrentRecording() const = 0;
    // Nothing for an index outside the list or an empty entry.
    virtual std::optional<MapRecording> MapRecordingAt(int index) const = 0;
    virtual std::span<const CInfoLogFile> LogFiles() const = 0;
    // The key channel's picture shown now (within its current file); -1 for none.
    virtual int CurrentKeyFrame() const = 0;
    // The play control: the fix of what was shown last, storing a fix to show, the map seek.
    virtual trevix::CurrentPosition ShownPosition() const = 0;
    virtual void StoreShownFix(const GPSINFO& fix) = 0;
    // The status of a log sample with a fix, as the play control shows it.
    virtual void StoreLogFix(const LogSample& sample) = 0;
    virtual void GotoVideo(int evtLgIdx, int frmIdx) = 0;
};

// The map window and its browser view as the manager drives them (user-interface thread).
class IMapView {
public:
    virtual ~IMapView() = default;
    // Loads address into the browser view, again when it is the address shown. A finished load
    // comes back through OnMapPageLoaded.
    virtual void Navigate(const QString& address) = 0;
    // Calls the page's function with text arguments. done(ok) runs later on this thread; calls
    // run in the order they were made. ok: the function exists and ran without an error.
    virtual void CallScript(const ScriptCall& call, std::function<void(bool ok)> done) = 0;
    // Whether the browser may not run the page's scripts.
    virtual bool IsScriptingBlocked() = 0;
    virtual void WarnScriptingBlocked() = 0;
    // Paints the map window anew from the manager's state (view, or one of its pictures).
    virtual void Repaint() = 0;
    // Handles pending events of the thread (the page-load wait).
    virtual void PumpEvents() = 0;
};

class CMgrMapSync final : public IMapPositionSink, public IMapNotices {
public:
    using TickSource = std::function<std::uint32_t()>;

    // tickMs: the page-load wait's clock (a monotonic millisecond count by default).
    explicit CMgrMapSync(IMapViewer& viewer, TickSource tickMs = {});
    ~CMgrMapSync() override;
    CMgrMapSync(const CMgrMapSync&) = delete;
    CMgrMapSync& operator=(const CMgrMapSync&) = delete;

    // The window that shows the map; null detaches it (before it goes).
    void SetView(IMapView* view);
    CMapGoogle& Handler() { return handler_; }
    // What the server sends: the page of the map type, its script, icons and Leaflet, and the
    // tiles and route colours of the settings.
    void Configure(int mapType, const MapTileSettings& tiles);

    // Availability and the page.
    void CheckMapAvailable();
    void ShowMapPage();
    void WaitMapPageLoaded();
    // The browser view finished loading the page; ok is false when it could not be loaded.
    void OnMapPageLoaded(bool ok);

    // Bringing the map up to date.
    bool UpdateMap() override;
    // UpdateMap while the page is ready, the page's "noData" when it returns false.
    void RefreshMapNow() override;
    void PostMapSyncUpdate() override;
    // The posted update: false (and a trace line) when one is already running.
    bool OnMapSyncWorkingMap();

    // The script calls (made only while the page is ready).
    void MoveCenterMap(int evtLgIdx, double latitude, double longitude);
    void SetRouteMap(const MapPoint& point);
    void SetSingleRouteMap(const MapPoint& point);
    void DrawRoute(int recordingIndex);
    void ClearRoute();
    void NoData() override;

    // Markers and route.
    void BuildTriggerMarkers();
    void BuildRoute();
    // The map's part of making a recording current, and of a log list's load.
    void OnRecordingSelected();
    void OnLogListLoaded();
    // The loaded list's markers emptied (a memo list) or the markers and route forgotten
    // (unload).
    void ClearMarkers();
    void ClearPosition();
    void SetRouteState(int state) { routeState_ = state; }

    // IMapPositionSink: a marker click.
    void GotoVideo(std::int32_t evtLgIdx, std::int32_t frmIdx) override;
    bool IsPageReady() const override { return pageReady_; }

    // State the map window paints from.
    bool MapEnabled() const { return mapEnabled_; }
    bool ServerStarted() const { return serverStarted_; }
    bool HasGps() const { return hasGps_; }
    int RouteState() const { return routeState_; }
    int Port() const { return port_; }
    QString PageAddress() const;
    const std::vector<CInfoMapObject>& Markers() const { return markers_; }
    const std::vector<MapPoint>& Route() const { return route_; }

private:
    void PlaceMarkers();
    void CallPage(ScriptCall call, const char* failureTrace, const char* successTrace = nullptr);
    void SwitchOff();
    void SetHasGps(bool hasGps);
    void Repaint();

    IMapViewer& viewer_;
    IMapView* view_ = nullptr;
    TickSource tickMs_;
    CMapGoogle handler_;
    CZVServerSock server_;
    std::vector<CInfoMapObject> markers_;
    std::vector<MapPoint> route_;
    int routeState_ = kRouteIdle;
    int port_ = kFirstMapPort;
    bool serverStarted_ = false;
    bool acceptLoad_ = true;
    bool mapEnabled_ = false;
    bool pageReady_ = false;
    bool documentLoaded_ = false;
    bool initializing_ = false; // the page's "initialize" has not answered yet
    bool busy_ = false;
    bool warned_ = false;
    bool hasGps_ = false;
    bool speedColours_ = false;
    bool clearRemovesMarkers_ = true; // the page's clearRoute removes the trigger markers
    // Posted updates and script answers come back through this object; they are dropped once
    // the manager is gone.
    QObject postTarget_;
    std::shared_ptr<CMgrMapSync*> self_;
};

} // namespace trevix
