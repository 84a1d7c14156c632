/*
 * Drives the map page in a browser view from the playback state. The first ShowMapPage starts the
 * local server and loads the page; OnMapPageLoaded then calls the page's initialize, and its
 * answer sets pageReady_. From then on CallPage sends script calls, and routeState_ steps from
 * placing the trigger markers to following the shown picture's fix. Script answers and posted
 * updates reach the manager through a weak pointer to self_, which the destructor empties.
 * Markers, route and the GPS flag are kept here for the map window to paint from.
 */
#include "mapctrl/MgrMapSync.h"

#include "app/RecordingKind.h"
#include "mapctrl/MapCentre.h"
#include "mapctrl/MapResources.h"
#include "mapctrl/MapRoute.h"
#include "platform/TraceLog.h"
#include "recorder/InfoLogFile.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <cstdlib>

namespace trevix {

namespace {

std::uint32_t SteadyTickMs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The count is cut to 32 bits and wraps after 2^32 ms, which TickDistance allows for.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Absolute difference of two wrapping tick counts.
std::uint32_t TickDistance(std::uint32_t a, std::uint32_t b) {
    // For example, a = 5 and b = 0xFFFFFFFB give forward 10 and backward 2^32 - 10, so the
    // distance is 10.
    const std::uint32_t forward = a - b;
    const std::uint32_t backward = b - a;
    return forward < backward ? forward : backward;
}

} // namespace

// handler_ is declared before server_, so it is already built when server_ is given it; an empty
// tickMs falls back to the steady clock.
CMgrMapSync::CMgrMapSync(IMapViewer& viewer, TickSource tickMs)
    : viewer_(viewer), tickMs_(tickMs ? std::move(tickMs) : TickSource(SteadyTickMs)),
      server_(handler_), self_(std::make_shared<CMgrMapSync*>(this)) {
    // Marker clicks come back through the handler to GotoVideo; the destructor detaches this
    // before the members go.
    handler_.SetPositionSink(this);
}

CMgrMapSync::~CMgrMapSync() {
    handler_.SetPositionSink(nullptr);
    *self_ = nullptr;
}

void CMgrMapSync::SetView(IMapView* view) {
    view_ = view;
}

void CMgrMapSync::Configure(int mapType, const MapTileSettings& tiles) {
    handler_.SetPage(MapPageText(mapType));
    // Only the second provider's page keeps its markers over a clearRoute, so BuildRoute places
    // them again for every other type.
    clearRemovesMarkers_ = mapType != kSecondProviderMapType;
    CMapFiles& files = handler_.Files();
    files.SetPageScript(MapPageScript());
    MapIconPictures icons = DrawMapIcons();
    files.SetIcons(std::move(icons.arrow), std::move(icons.camera), std::move(icons.node));
    if (!files.LoadLeaflet(FindLeafletFolder()))
        TRACE("Map script not found");
    ProviderParameters provider{tiles.tileUrl, tiles.attribution, tiles.maxZoom,
                                tiles.routeSpeedColours};
    // With a readable tile source, the page fetches tiles from the local server's /tiles path
    // instead of the configured URL; when the source cannot be read, the configured URL stays.
    if (!tiles.tileSource.empty()) {
        if (files.SetTileSource(tiles.tileSource))
            provider.tileUrl = "/tiles/{z}/{x}/{y}.png";
        else
            TRACE("Cannot read the tile source %s", tiles.tileSource.c_str());
    }
    handler_.SetProviderParameters(std::move(provider));
    speedColours_ = tiles.routeSpeedColours;
}

QString CMgrMapSync::PageAddress() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// ---- availability and the page ---------------------------------------------------------------

void CMgrMapSync::CheckMapAvailable() {
    // The map counts as usable unless a view reports scripting blocked. The warning is shown only
    // once, until scripting is allowed again.
    mapEnabled_ = true;
    if (view_ == nullptr || !view_->IsScriptingBlocked()) {
        warned_ = false;
        return;
    }
    if (!warned_)
        view_->WarnScriptingBlocked();
    warned_ = true;
    mapEnabled_ = false;
    Repaint();
}

void CMgrMapSync::ShowMapPage() {
    if (view_ == nullptr)
        return;
    // The first call only starts the server and loads the page. Later calls clear the route,
    // reload the page and mark the trigger markers to be placed again.
    if (!serverStarted_) {
        if (!mapEnabled_)
            return;
        // A failed listen still loads the address: the browser's error page then never becomes
        // ready, and the map stays without script calls.
        server_.StartListening(port_);
        serverStarted_ = true;
        view_->Navigate(PageAddress());
        Repaint();
        return;
    }
    ClearRoute();
    view_->Navigate(PageAddress());
    routeState_ = kRouteMarkersPending;
    RefreshMapNow();
}

void CMgrMapSync::WaitMapPageLoaded() {
    const std::uint32_t start = tickMs_();
    // Waits for both the load and initialize's answer. Each pass reopens acceptLoad_, which
    // SwitchOff closes, so a load that finishes after a switch-off is ignored until the next wait.
    while (!documentLoaded_ || initializing_) {
        if (TickDistance(tickMs_(), start) > kMapPageLoadTimeoutMs || view_ == nullptr) {
            SwitchOff();
            return;
        }
        acceptLoad_ = true;
        // At shutdown the wait ends without switching the map off.
        if (QCoreApplication::closingDown())
            return;
        view_->PumpEvents();
    }
}

void CMgrMapSync::OnMapPageLoaded(bool ok) {
    // Loads reported while acceptLoad_ is false, that is after a switch-off, are dropped.
    if (!acceptLoad_)
        return;
    documentLoaded_ = true;
    if (!ok) {
        SwitchOff();
        return;
    }
    if (!mapEnabled_) {
        pageReady_ = false;
        return;
    }
    // The page takes its icons from the server it came from.
    initializing_ = true;
    // The answer may come after the manager is gone; the weak pointer and the null check make it
    // do nothing then.
    const std::weak_ptr<CMgrMapSync*> self = self_;
    view_->CallScript(ScriptCall{std::string(kScriptInitialize), {PageAddress().toStdString()}},
                      [self](bool initialized) {
                          const auto alive = self.lock();
                          if (!alive || *alive == nullptr)
                              return;
                          CMgrMapSync& manager = **alive;
                          manager.initializing_ = false;
                          manager.pageReady_ = initialized;
                          if (initialized)
                              manager.RefreshMapNow();
                          // The route is built even when initialize failed, and CallPage then
                          // skips its script calls.
                          manager.BuildRoute();
                          manager.Repaint();
                      });
}

void CMgrMapSync::SwitchOff() {
    documentLoaded_ = false;
    initializing_ = false;
    mapEnabled_ = false;
    acceptLoad_ = false;
    pageReady_ = false;
    Repaint();
}

// ---- bringing the map up to date -------------------------------------------------------------

bool CMgrMapSync::UpdateMap() {
    // kRouteMarkersPending places the markers once and moves on to following, while following
    // centres on the shown fix. A false result makes RefreshMapNow show noData, and kRouteIdle
    // does nothing and reports true.
    switch (routeState_) {
    case kRouteMarkersPending: {
        routeState_ = kRouteFollowing;
        if (markers_.empty())
            return false;
        PlaceMarkers();
        return true;
    }
    case kRouteFollowing: {
        const trevix::CurrentPosition position = viewer_.ShownPosition();
        if (position.type != kPositionHasFix)
            return false;
        MoveCenterMap(0, position.latitude, position.longitude);
        return true;
    }
    default:
        return true;
    }
}

void CMgrMapSync::PlaceMarkers() {
    // Entries without a point are skipped.
    for (const CInfoMapObject& entry : markers_)
        if (entry.point)
            SetRouteMap(*entry.point);
}

void CMgrMapSync::RefreshMapNow() {
    if (pageReady_ && !UpdateMap())
        NoData();
}

void CMgrMapSync::PostMapSyncUpdate() {
    const std::weak_ptr<CMgrMapSync*> self = self_;
    // Queued to postTarget_'s thread, so the update runs later from its event loop, and is skipped
    // if the manager was destroyed meanwhile.
    QMetaObject::invokeMethod(
        &postTarget_,
        [self] {
            if (const auto alive = self.lock(); alive && *alive != nullptr)
                (*alive)->OnMapSyncWorkingMap();
        },
        Qt::QueuedConnection);
}

bool CMgrMapSync::OnMapSyncWorkingMap() {
    // busy_ refuses an update that starts while another is still running.
    if (busy_) {
        TRACE("OnMapSyncWorkingMap() : return FALSE");
        return false;
    }
    busy_ = true;
    RefreshMapNow();
    busy_ = false;
    return true;
}

// ---- script calls ----------------------------------------------------------------------------

void CMgrMapSync::CallPage(ScriptCall call, const char* failureTrace, const char* successTrace) {
    if (!pageReady_ || view_ == nullptr)
        return;
    // The trace texts are kept as pointers until the answer; the callers here pass string
    // literals.
    view_->CallScript(call, [failureTrace, successTrace](bool ok) {
        if (!ok)
            TRACE("%s", failureTrace);
        else if (successTrace != nullptr)
            TRACE("%s", successTrace);
    });
}

void CMgrMapSync::MoveCenterMap(int evtLgIdx, double latitude, double longitude) {
    CallPage(MoveCenterCall(evtLgIdx, latitude, longitude), "MoveCenterMap () Failed");
}

void CMgrMapSync::SetRouteMap(const MapPoint& point) {
    CallPage(AddRouteCall(point), "SetRouteMap () Failed");
}

void CMgrMapSync::SetSingleRouteMap(const MapPoint& point) {
    CallPage(AddSingleRouteCall(point, speedColours_), "SetSingleRouteMap () Failed");
}

void CMgrMapSync::DrawRoute(int recordingIndex) {
    CallPage(DrawRouteCall(recordingIndex), "DrawRoute () Failed");
}

void CMgrMapSync::ClearRoute() {
    CallPage(ClearRouteCall(), "ClearRoute () Failed", "ClearRoute () OK");
}

void CMgrMapSync::NoData() {
    // Unlike the other calls, a failed noData writes no trace.
    if (pageReady_ && view_ != nullptr)
        view_->CallScript(ScriptCall{std::string(kScriptNoData), {}}, [](bool) {});
}

// ---- markers and route -----------------------------------------------------------------------

void CMgrMapSync::BuildTriggerMarkers() {
    std::vector<MapRecording> recordings;
    const int count = viewer_.RecordingCount();
    // A negative count reserves nothing, and the loop then does not run.
    recordings.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int index = 0; index < count; ++index)
        recordings.push_back(viewer_.MapRecordingAt(index).value_or(MapRecording{}));
    markers_ = trevix::BuildTriggerMarkers(viewer_.LoadedKind(), recordings);
}

void CMgrMapSync::BuildRoute() {
    const int current = viewer_.CurrentRecording();
    // When the recording is missing or its kind builds no route, route_ keeps its previous nodes
    // and is drawn again.
    if (const std::optional<MapRecording> recording = viewer_.MapRecordingAt(current))
        if (auto route = trevix::BuildRoute(viewer_.LoadedKind(), current, *recording))
            route_ = std::move(*route);
    // The page's route is cleared before the nodes are added one by one and drawn for the current
    // recording.
    ClearRoute();
    for (const MapPoint& point : route_)
        SetSingleRouteMap(point);
    DrawRoute(current);
    // The default page's clearRoute takes the trigger markers away with the route; once they
    // have been placed they are placed again, so that a new route never hides them.
    if (clearRemovesMarkers_ && routeState_ == kRouteFollowing)
        PlaceMarkers();
    RefreshMapNow();
}

void CMgrMapSync::OnRecordingSelected() {
    const int kind = viewer_.LoadedKind();
    const std::optional<MapRecording> recording =
        viewer_.MapRecordingAt(viewer_.CurrentRecording());
    // Only event and normal lists have per-recording fixes to centre on.
    if (!recording || (kind != kLoadedEvent && kind != kLoadedNormal))
        return;
    const bool shownHasFix = viewer_.ShownPosition().type == kPositionHasFix;
    const SelectionFix fix =
        kind == kLoadedNormal
            ? NormalSelectionFix(*recording, shownHasFix)
            : EventSelectionFix(*recording, viewer_.CurrentKeyFrame(), shownHasFix);
    SetHasGps(fix.hasGps);
    if (!fix.hasGps)
        return;
    // The found fix is stored in the play control before the map is moved to it.
    if (fix.centre) {
        viewer_.StoreShownFix(*fix.centre);
        MoveCenterMap(0, FixLatitude(*fix.centre), FixLongitude(*fix.centre));
    }
    BuildRoute();
}

void CMgrMapSync::OnLogListLoaded() {
    // Only the first fix found in the log files is used, to centre the map.
    const LogSample* first = FirstLogFix(viewer_.LogFiles());
    SetHasGps(first != nullptr);
    if (first == nullptr)
        return;
    viewer_.StoreLogFix(*first);
    MoveCenterMap(0, first->dLat, first->dLon);
}

void CMgrMapSync::ClearMarkers() {
    markers_.clear();
}

void CMgrMapSync::ClearPosition() {
    // Unlike ClearMarkers, this also forgets the route and turns the GPS flag off.
    markers_.clear();
    route_.clear();
    SetHasGps(false);
}

void CMgrMapSync::GotoVideo(std::int32_t evtLgIdx, std::int32_t frmIdx) {
    viewer_.GotoVideo(evtLgIdx, frmIdx);
}

void CMgrMapSync::SetHasGps(bool hasGps) {
    // Repaints only when the flag changes.
    if (hasGps_ == hasGps)
        return;
    hasGps_ = hasGps;
    Repaint();
}

void CMgrMapSync::Repaint() {
    if (view_ != nullptr)
        view_->Repaint();
}

} // namespace trevix
