/*
 * Checks CVolumeOutMaster against PulseAudio servers chosen through the PULSE_SERVER variable.
 * With no server, or one that never answers, every getter must report zero or kNoValue and every
 * setter must do nothing. The server tests are skipped without a test sound server, hold
 * SoundServerLock, start from a sink state set by ScopedSinkState, and cross-check results with
 * pactl. The callback tests run the registering thread's Qt event loop through PumpUntil until a
 * change reported by the server has reached the callbacks.
 */
#include "playback/VolumeOutMaster.h"

#include "tests/support/PulseTestSupport.h"
#include "tests/support/QtApplication.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace trevix {
namespace {

using namespace std::chrono_literals;

using test::QtApplication;

// Runs this thread's event loop until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
    // The condition is tested before the deadline, so one that already holds succeeds at once;
    // each round handles queued events for up to 20 ms, which is where callbacks posted to this
    // thread run, then sleeps 5 ms.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// What the callbacks received, and on which thread.
struct Notices {
    // One mutex guards all four vectors, because the callbacks can run on a worker thread while
    // the test thread polls them.
    std::mutex mutex;
    std::vector<int> percents;
    std::vector<int> soundOn;
    // These two get one entry per call of either callback, so their order mixes volume and mute
    // calls.
    std::vector<std::uintptr_t> users;
    std::vector<std::thread::id> threads;

    // Both lambdas capture this, so the Notices must stay alive until the callbacks are replaced;
    // the worker test clears them before its Notices goes out of scope.
    void Register(CVolumeOutMaster& volume, std::uintptr_t user) {
        volume.SetVolumeCallback(
            [this](std::uint8_t percent, std::uintptr_t u) {
                const std::lock_guard guard(mutex);
                percents.push_back(percent);
                users.push_back(u);
                threads.push_back(std::this_thread::get_id());
            },
            user);
        volume.SetMuteCallback(
            [this](int on, std::uintptr_t u) {
                const std::lock_guard guard(mutex);
                soundOn.push_back(on);
                users.push_back(u);
                threads.push_back(std::this_thread::get_id());
            },
            user);
    }
    bool SawPercent(int percent) {
        const std::lock_guard guard(mutex);
        return std::find(percents.begin(), percents.end(), percent) != percents.end();
    }
    // Empty until the first mute callback, so a comparison with 0 or 1 stays false until one has
    // arrived.
    std::optional<int> LastSoundOn() {
        const std::lock_guard guard(mutex);
        return soundOn.empty() ? std::nullopt : std::optional<int>(soundOn.back());
    }
};

void ExpectUnusable(CVolumeOutMaster& volume) {
    EXPECT_EQ(volume.IsAvailable(), 0);
    EXPECT_EQ(volume.GetVolumePercent(), 0);
    EXPECT_EQ(volume.GetVolume(), CVolumeOutMaster::kNoValue);
    EXPECT_EQ(volume.GetMinimum(), CVolumeOutMaster::kNoValue);
    EXPECT_EQ(volume.GetMaximum(), CVolumeOutMaster::kNoValue);
    EXPECT_EQ(volume.GetStepCount(), CVolumeOutMaster::kNoValue);
    // 7 is a sentinel: GetMute must fail without writing to its argument.
    std::uint32_t muted = 7;
    EXPECT_EQ(volume.GetMute(muted), 0);
    EXPECT_EQ(muted, 7u);
    EXPECT_EQ(volume.SetMute(1), 0);
    // The setters and registrations below have no result to check; they must return without effect
    // and without crashing.
    volume.SetVolumePercent(50);
    volume.SetVolume(100);
    volume.SoundOn();
    volume.SoundOff();
    volume.SetVolumeCallback([](std::uint8_t, std::uintptr_t) {}, 1);
    volume.SetMuteCallback([](int, std::uintptr_t) {}, 1);
}

// A missing socket fails at once; the silent socket accepts but never replies, so construction
// must give up after the client timeout, with 3 s of slack, instead of hanging.
TEST(VolumeOutMaster, UnusableWithoutASoundServer) {
    test::TempDir dir;
    {
        // Scoped so this variable and this object are gone before the second server is set.
        const test::ScopedEnv server("PULSE_SERVER", "unix:" + dir.Str() + "/no-such-socket");
        CVolumeOutMaster volume;
        ExpectUnusable(volume);
    }
    const test::SilentSocket silent(dir.Str() + "/silent");
    ASSERT_TRUE(silent.IsListening());
    const test::ScopedEnv server("PULSE_SERVER", "unix:" + dir.Str() + "/silent");
    const auto before = std::chrono::steady_clock::now();
    CVolumeOutMaster volume;
    EXPECT_LT(std::chrono::steady_clock::now() - before, pulse::kServerTimeout + 3s);
    ExpectUnusable(volume);
}

TEST(VolumeOutMasterServer, ReadsTheDefaultSinksVolume) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState state("50%", false);
    CVolumeOutMaster volume;
    ASSERT_EQ(volume.IsAvailable(), 1);
    EXPECT_EQ(volume.GetMinimum(), 0u);
    // 65536 is PulseAudio's normal (100%) volume, so 50% reads as 32768.
    EXPECT_EQ(volume.GetMaximum(), 65536u);
    EXPECT_GT(volume.GetStepCount(), 0u);
    EXPECT_NE(volume.GetStepCount(), CVolumeOutMaster::kNoValue);
    EXPECT_EQ(volume.GetVolume(), 32768u);
    EXPECT_EQ(volume.GetVolumePercent(), 50);
    std::uint32_t muted = 7;
    ASSERT_EQ(volume.GetMute(muted), 1);
    EXPECT_EQ(muted, 0u);
}

TEST(VolumeOutMasterServer, ChangesMadeHereAreSeenByPactl) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState state("50%", false);
    CVolumeOutMaster volume;
    ASSERT_EQ(volume.IsAvailable(), 1);

    volume.SetVolumePercent(40);
    // 40% of 65536 is 26214.4, which the sink holds as 26214.
    EXPECT_EQ(test::PactlSinkVolume(), 26214u);
    volume.SetVolume(1000);
    EXPECT_EQ(test::PactlSinkVolume(), 1000u);
    volume.SetVolume(volume.GetMaximum() + 1); // out of bounds: nothing
    // Above 100 and below 0 are both rejected, like the raw value above the maximum, so the sink
    // keeps 1000.
    volume.SetVolumePercent(101);
    volume.SetVolumePercent(-1);
    EXPECT_EQ(test::PactlSinkVolume(), 1000u);

    // SoundOff mutes the sink and GetMute then writes 1.
    volume.SoundOff();
    EXPECT_EQ(test::PactlSinkMuted(), true);
    std::uint32_t muted = 0;
    ASSERT_EQ(volume.GetMute(muted), 1);
    EXPECT_EQ(muted, 1u);
    volume.SoundOn();
    EXPECT_EQ(test::PactlSinkMuted(), false);
    // SetMute returns 1 when the server took the change.
    EXPECT_EQ(volume.SetMute(1), 1);
    EXPECT_EQ(test::PactlSinkMuted(), true);
    EXPECT_EQ(volume.SetMute(0), 1);
    EXPECT_EQ(test::PactlSinkMuted(), false);
}

// The volume bar sets percentages and follows what is read back; they must be the same, and
// the same as the system's own controls show.
TEST(VolumeOutMasterServer, APercentageReadsBackAsSet) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState state("50%", false);
    CVolumeOutMaster volume;
    ASSERT_EQ(volume.IsAvailable(), 1);
    // 59% is 38666.24 raw units; read back with truncation, 38666 gives 58.9996, that is 58, so
    // values like these catch a conversion that does not round.
    for (int percent : {0, 1, 5, 33, 59, 60, 95, 99, 100}) {
        volume.SetVolumePercent(percent);
        EXPECT_EQ(volume.GetVolumePercent(), percent);
    }
    // Changes made with pactl must show up too, so a read reflects the sink's current state, not
    // only what this object set.
    for (const char* percent : {"29%", "30%", "57%"}) {
        ASSERT_TRUE(test::PactlSetSinkVolume(percent));
        EXPECT_EQ(volume.GetVolumePercent(), std::atoi(percent));
    }
}

TEST(VolumeOutMasterServer, VolumeAboveNormalDoesNotWrapAround) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState state("150%", false);
    CVolumeOutMaster volume;
    ASSERT_EQ(volume.IsAvailable(), 1);
    EXPECT_EQ(volume.GetVolumePercent(), 150);
    ASSERT_TRUE(test::PactlSetSinkVolume("300%"));
    // 255 is the largest value of the std::uint8_t the volume callback carries; 300 wrapped into 8
    // bits would read 44.
    EXPECT_EQ(volume.GetVolumePercent(), 255);
}

TEST(VolumeOutMasterServer, PactlChangesReachTheCallbacksOnTheRegisteringThread) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState state("50%", false);
    // PumpUntil processes Qt events, which needs the application object to exist.
    const QtApplication application;
    CVolumeOutMaster volume;
    ASSERT_EQ(volume.IsAvailable(), 1);
    Notices notices;
    // 42 is the user value each call must hand back.
    notices.Register(volume, 42);

    ASSERT_TRUE(test::PactlSetSinkVolume("30%"));
    EXPECT_TRUE(PumpUntil([&] { return notices.SawPercent(30); }, 20s));
    ASSERT_TRUE(test::PactlSetSinkMuted(true));
    // LastSoundOn is 0 once mute is reported and 1 once sound is on again.
    EXPECT_TRUE(PumpUntil([&] { return notices.LastSoundOn() == 0; }, 20s));
    ASSERT_TRUE(test::PactlSetSinkMuted(false));
    EXPECT_TRUE(PumpUntil([&] { return notices.LastSoundOn() == 1; }, 20s));
    // Changes made through the object itself come back the same way.
    volume.SetVolumePercent(70);
    EXPECT_TRUE(PumpUntil([&] { return notices.SawPercent(70); }, 20s));

    const std::lock_guard guard(notices.mutex);
    // Every call, volume or mute, must have run on this test thread, the one that registered the
    // callbacks.
    for (const auto id : notices.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    for (const auto user : notices.users)
        EXPECT_EQ(user, 42u);
    // A mute change alone does not report a volume change.
    EXPECT_EQ(notices.percents, (std::vector<int>{30, 70}));
}

TEST(VolumeOutMasterServer, CallbacksRunOnAWorkerThreadThatRegisteredThem) {
    TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
    const test::SoundServerLock lock;
    const test::ScopedSinkState state("50%", false);
    const QtApplication application;
    CVolumeOutMaster volume;
    ASSERT_EQ(volume.IsAvailable(), 1);

    // Registration happens inside a QThread, so the callbacks must be delivered to that thread's
    // event loop rather than to the main thread that pumps.
    QThread worker;
    worker.start();
    QObject inWorker;
    // A plain QObject living in the worker gives invokeMethod a target there.
    inWorker.moveToThread(&worker);
    Notices notices;
    std::thread::id workerId;
    // BlockingQueuedConnection waits for the lambda to finish, so workerId and the registration
    // are in place before pactl changes the sink.
    QMetaObject::invokeMethod(
        &inWorker,
        [&] {
            workerId = std::this_thread::get_id();
            notices.Register(volume, 5);
        },
        Qt::BlockingQueuedConnection);

    ASSERT_TRUE(test::PactlSetSinkVolume("20%"));
    // The result is kept instead of asserted so the unregistering and the thread stop below still
    // run if it failed.
    const bool seen = PumpUntil([&] { return notices.SawPercent(20); }, 20s);
    // Unregister in the worker, then stop it, before anything here goes.
    QMetaObject::invokeMethod(
        &inWorker,
        [&] {
            volume.SetVolumeCallback({}, 0);
            volume.SetMuteCallback({}, 0);
        },
        Qt::BlockingQueuedConnection);
    // quit and wait stop the thread before the QThread object is destroyed at scope end.
    worker.quit();
    worker.wait();
    ASSERT_TRUE(seen);
    const std::lock_guard guard(notices.mutex);
    for (const auto id : notices.threads)
        EXPECT_EQ(id, workerId);
    // Guards against a pass where worker and test thread would be one and the same.
    EXPECT_NE(workerId, std::this_thread::get_id());
}

} // namespace
} // namespace trevix
