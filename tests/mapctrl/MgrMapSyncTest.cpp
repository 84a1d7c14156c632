// The map manager against a page that records its script calls: the scripting warning shown
// once while the blocking lasts, the first load with markers then route, the 10-second wait, a
// page without "initialize", a re-entered update, and the recording selection's centre.
#include "mapctrl/MgrMapSync.h"

#include "app/RecordingKind.h"
#include "recorder/InfoLogFile.h"
#include "recorder/RecorderTime.h"
#include "tests/support/QtApplication.h"

#include <gtest/gtest.h>

#include <deque>

namespace trevix {
namespace {

const std::int64_t kStart = ToRecorderMs(SYSTEMTIME{2024, 5, 5, 17, 9, 0, 0, 0});

// An event recording: 10 s of key pictures every 500 ms, each with a fix, the trigger at 5 s.
CInfoVdxFile EventFile() {
    CInfoVdxFile file;
    for (int i = 0; i < 20; ++i) {
        FRAMEINFOVIDEO picture;
        picture.stTime = FromRecorderMs(kStart + i * 500);
        picture.byType = 2;
        picture.byPhase = i >= 10 ? 3 : 1;
        picture.gps = FixFromDegrees(true, 35.0 + i / 1000.0, 139.0);
        file.AddRecord(picture);
    }
    return file;
}

class FakeViewer final : public IMapViewer {
public:
    int LoadedKind() const override { return kLoadedEvent; }
    int RecordingCount() const override { return 1; }
    int CurrentRecording() const override { return 0; }
    std::optional<MapRecording> MapRecordingAt(int index) const override {
        if (index != 0)
            return std::nullopt;
        MapRecording recording;
        recording.channels[0] = std::span(&file, 1);
        return recording;
    }
    std::span<const CInfoLogFile> LogFiles() const override { return {}; }
    int CurrentKeyFrame() const override { return 7; }
    trevix::CurrentPosition ShownPosition() const override { return shown; }
    void StoreShownFix(const GPSINFO& fix) override {
        shown = {0, 0, FixLatitude(fix), FixLongitude(fix), kPositionHasFix};
    }
    void StoreLogFix(const LogSample&) override {}
    void GotoVideo(int, int) override {}

    CInfoVdxFile file = EventFile();
    trevix::CurrentPosition shown;
};

// The page: answers each call at once (as the next turn of the event loop would), unless
// the function is missing.
class FakeView final : public IMapView {
public:
    void Navigate(const QString& address) override { navigated.push_back(address); }
    void CallScript(const ScriptCall& call, std::function<void(bool)> done) override {
        calls.push_back(call.function);
        if (onCall)
            onCall();
        done(call.function != "initialize" || pageHasInitialize);
    }
    bool IsScriptingBlocked() override { return blocked; }
    void WarnScriptingBlocked() override { ++warnings; }
    void Repaint() override {}
    void PumpEvents() override {
        ++pumps;
        if (manager != nullptr && loadsAfterPumps >= 0 && pumps >= loadsAfterPumps)
            manager->OnMapPageLoaded(true);
    }

    std::vector<QString> navigated;
    std::vector<std::string> calls;
    std::function<void()> onCall;
    bool pageHasInitialize = true;
    bool blocked = false;
    int warnings = 0;
    int pumps = 0;
    int loadsAfterPumps = 2; // -1: never
    CMgrMapSync* manager = nullptr;
};

class MgrMapSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.manager = &manager_;
        manager_.SetView(&view_);
    }
    void TearDown() override { manager_.SetView(nullptr); }

    // Load, as the event load does it: markers, selection, page, wait.
    void LoadEvent() {
        manager_.CheckMapAvailable();
        manager_.BuildTriggerMarkers();
        manager_.OnRecordingSelected();
        manager_.ShowMapPage();
        manager_.SetRouteState(kRouteMarkersPending);
        manager_.WaitMapPageLoaded();
    }
    int Count(std::string_view function) const {
        return static_cast<int>(std::count(view_.calls.begin(), view_.calls.end(), function));
    }

    test::QtApplication app_;
    FakeViewer viewer_;
    FakeView view_;
    std::uint32_t tick_ = 0;
    CMgrMapSync manager_{viewer_, [this] { return tick_ += 1000; }};
};

TEST_F(MgrMapSyncTest, ScriptingWarningIsShownOnceWhileBlocked) {
    view_.blocked = true;
    manager_.CheckMapAvailable();
    manager_.CheckMapAvailable();
    EXPECT_EQ(view_.warnings, 1);
    EXPECT_FALSE(manager_.MapEnabled());
    view_.blocked = false;
    manager_.CheckMapAvailable();
    EXPECT_TRUE(manager_.MapEnabled());
    view_.blocked = true;
    manager_.CheckMapAvailable();
    EXPECT_EQ(view_.warnings, 2);
    // A disabled map never starts the server.
    manager_.ShowMapPage();
    EXPECT_TRUE(view_.navigated.empty());
}

TEST_F(MgrMapSyncTest, FirstLoadPlacesMarkersThenRouteAndCentre) {
    LoadEvent();
    ASSERT_EQ(view_.navigated.size(), 1u);
    EXPECT_EQ(view_.navigated[0], QStringLiteral("http://127.0.0.1:%1").arg(manager_.Port()));
    EXPECT_TRUE(manager_.IsPageReady());
    EXPECT_EQ(manager_.RouteState(), kRouteFollowing);
    // Only the trigger marker (the first triggered picture with a fix), then the route of one
    // node per second, then the centre on the fix the selection stored.
    const std::vector<std::string> head(view_.calls.begin(), view_.calls.begin() + 3);
    EXPECT_EQ(head, (std::vector<std::string>{"initialize", "addRoute", "clearRoute"}));
    // The marker again after the route: this page's clearRoute took it away.
    EXPECT_EQ(Count("addRoute"), 2);
    EXPECT_EQ(Count("addSingleRoute"), 10);
    EXPECT_EQ(view_.calls.back(), "doMoveCenter");
    EXPECT_NEAR(viewer_.shown.latitude, 35.007, 1e-6); // the key picture at the current frame

    // A second load only reloads the page; it is not waited for again.
    view_.calls.clear();
    manager_.ShowMapPage();
    EXPECT_EQ(view_.navigated.size(), 2u);
    EXPECT_EQ(view_.calls.front(), "clearRoute");
}

TEST_F(MgrMapSyncTest, PageThatNeverLoadsSwitchesTheMapOffAfterTenSeconds) {
    view_.loadsAfterPumps = -1;
    LoadEvent();
    EXPECT_FALSE(manager_.MapEnabled());
    EXPECT_FALSE(manager_.IsPageReady());
    EXPECT_GE(tick_, kMapPageLoadTimeoutMs);
    EXPECT_LE(view_.pumps, 11);
    // A late load is not taken up.
    manager_.OnMapPageLoaded(true);
    EXPECT_TRUE(view_.calls.empty());
}

TEST_F(MgrMapSyncTest, PageWithoutInitializeNeverBecomesReady) {
    view_.pageHasInitialize = false;
    LoadEvent();
    EXPECT_FALSE(manager_.IsPageReady());
    EXPECT_EQ(view_.calls, std::vector<std::string>{"initialize"});
    manager_.RefreshMapNow();
    manager_.MoveCenterMap(0, 1.0, 2.0);
    EXPECT_EQ(view_.calls.size(), 1u);
}

TEST_F(MgrMapSyncTest, ReenteredUpdateIsRefused) {
    LoadEvent();
    std::optional<bool> inner;
    view_.onCall = [&] {
        if (!inner)
            inner = manager_.OnMapSyncWorkingMap();
    };
    EXPECT_TRUE(manager_.OnMapSyncWorkingMap());
    EXPECT_EQ(inner, false);
}

} // namespace
} // namespace trevix
