// The recording's sound against the play clock in the started viewer, on the test sound
// server's sink: each synchronisation click is heard when the clock reaches its mark, from
// the first mark after Play, after a seek, when the server was slow to open the output, and
// across the change of file in a normal group; no click is lost or heard twice. Skipped
// without the test sound server.
#include "app/ui/ZVButton.h"
#include "tests/support/SinkCapture.h"
#include "tests/ui/PlaybackInFrame.h"

#include "tools/mkcard/SyncMarks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace trevix;
using namespace trevix::test;

namespace {

using namespace std::chrono_literals;

constexpr int kMarkPeriodMs = 500;
constexpr double kAllowedMs = 40.0;

// Light pictures, so that the clock and not the decoding is measured: an event recording and a
// normal group of two 4-second files, with a mark every 500 ms.
struct SyncSoundCard {
    TempDir dir;
    mkcard::WrittenCard written;

    SyncSoundCard() {
        const std::string kind =
            " codec=jpeg size=360x240 fps=10 audio=tone sync=" + std::to_string(kMarkPeriodMs);
        written = WriteTestCard(dir, "event start=0 code=1 pre=2 post=6" + kind + "\n" +
                                         "normal start=100 files=2 seconds=4" + kind + "\n");
    }
};

const SyncSoundCard& TheSyncSoundCard() {
    static const SyncSoundCard card;
    return card;
}

// What one stretch of x1 play sounded like.
struct HeardRun {
    std::vector<double> lateMs; // per mark played: click heard minus the clock reaching it
    int missing = 0;            // marks played whose click was not heard
    int unexpected = 0;         // clicks heard that belong to no mark played
    std::string text;
};

class PlaybackSoundSyncTest : public PlaybackInFrameTest {
protected:
    void SetUp() override {
        TREVIX_SKIP_WITHOUT_TEST_SOUND_SERVER();
        fullVolume_.emplace("100%", false);
        MainPanelInFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        frame_->show();
        OpenCard(TheSyncSoundCard().dir);
        ASSERT_TRUE(WaitUntil([&] { return Window().List(SearchList::Event).RowCount() > 0; }));
        ASSERT_TRUE(WaitUntil([&] { return !Window().LoadingWindow().isVisible(); }, 6000));
    }

    std::vector<std::int64_t> MarksOf(mkcard::RecordingKind kind) const {
        std::vector<std::int64_t> marks;
        for (const auto& recording : TheSyncSoundCard().written.recordings)
            if (recording.kind == kind)
                for (const mkcard::WrittenSyncMark& mark : recording.syncMarks)
                    marks.push_back(mark.recorderMs);
        return marks;
    }

    void GotoTime(std::int64_t timeMs) {
        Play().Stop();
        ASSERT_NE(Current(), nullptr);
        ASSERT_TRUE(Current()->GotoTime(timeMs));
    }

    // Plays x1 from the shown picture for `time` and matches the clicks heard to the marks.
    // With a stall the sound server is held still as Play is pressed; marks due before it
    // answers again are not expected to be heard.
    HeardRun PlayFor(std::chrono::milliseconds time, const std::vector<std::int64_t>& marks,
                     std::chrono::milliseconds stall = 0ms) {
        HeardRun run;
        SinkCapture capture;
        if (!capture.Start()) {
            ADD_FAILURE() << capture.Error();
            return run;
        }
        const std::int64_t from = Play().ShownTimeMs();
        std::optional<SoundServerStall> stalled;
        if (stall > 0ms) {
            stalled.emplace(stall);
            EXPECT_TRUE(stalled->Stalled()) << "the test sound server was not found";
        }
        const MonotonicTime pressed = MonotonicClock::now();
        const MonotonicTime heardFrom = pressed + (stall > 0ms ? stall + 150ms : -50ms);
        Click(*panel_->Button(cmd::kPlay));
        WaitUntil([] { return false; }, static_cast<int>(time.count()));
        Click(*panel_->Button(cmd::kPause));
        const MonotonicTime stopped = MonotonicClock::now();
        EXPECT_TRUE(capture.WaitUntilPlayed(stopped, 10s));
        capture.Stop();
        // Marks the clock reached well before the output was closed.
        const MonotonicTime heardUpTo = stopped - 150ms;
        std::vector<MonotonicTime> onsets = capture.FindClickOnsets(8000, 50ms);
        std::erase_if(onsets,
                      [&](MonotonicTime onset) { return onset < heardFrom || onset > heardUpTo; });
        const auto ms = [&](MonotonicTime at) {
            return std::chrono::duration<double, std::milli>(at - pressed).count();
        };
        for (const MonotonicTime onset : onsets)
            run.text += " heard " + std::to_string(ms(onset));
        for (const std::int64_t mark : marks) {
            const MonotonicTime due = pressed + std::chrono::milliseconds(mark - from);
            if (mark <= from || due < heardFrom + 50ms || due > heardUpTo - 50ms)
                continue;
            run.text += "; mark due " + std::to_string(ms(due));
            const auto near = std::find_if(onsets.begin(), onsets.end(), [&](MonotonicTime at) {
                return std::chrono::abs(at - due) < std::chrono::milliseconds(kMarkPeriodMs / 2);
            });
            if (near == onsets.end()) {
                ++run.missing;
                continue;
            }
            const double late = std::chrono::duration<double, std::milli>(*near - due).count();
            run.text += " heard " + std::to_string(late) + " ms late";
            run.lateMs.push_back(late);
            onsets.erase(near);
        }
        run.unexpected = static_cast<int>(onsets.size());
        return run;
    }

    void ExpectInStep(const HeardRun& run, std::size_t marks) {
        RecordProperty("run" + std::to_string(++runs_), run.text);
        EXPECT_EQ(run.missing, 0) << run.text;
        EXPECT_EQ(run.unexpected, 0) << run.text;
        EXPECT_GE(run.lateMs.size(), marks) << run.text;
        for (const double late : run.lateMs)
            EXPECT_LE(std::abs(late), kAllowedMs) << run.text;
    }

    std::optional<ScopedSinkState> fullVolume_;
    int runs_ = 0;
};

} // namespace

TEST_F(PlaybackSoundSyncTest, ClicksAreHeardWithTheClockFromPlayOnAndAfterASeek) {
    Load(SearchList::Event, {0});
    ASSERT_NE(Current(), nullptr);
    const std::vector<std::int64_t> marks = MarksOf(mkcard::RecordingKind::Event);
    ASSERT_GE(marks.size(), 10u);

    // From the first picture after loading: the first mark comes 500 ms after Play.
    ExpectInStep(PlayFor(2200ms, marks), 3);
    // A seek to 100 ms before a later mark.
    GotoTime(marks[8] - 100);
    ExpectInStep(PlayFor(1800ms, marks), 3);
}

TEST_F(PlaybackSoundSyncTest, AServerSlowToOpenTheOutputDelaysTheSoundButDoesNotMoveIt) {
    Load(SearchList::Event, {0});
    ASSERT_NE(Current(), nullptr);
    // Play waits 800 ms for the server; the pictures' clock runs meanwhile, and the sound
    // starts where the clock stands when the output opens.
    ExpectInStep(PlayFor(2700ms, MarksOf(mkcard::RecordingKind::Event), 800ms), 3);
}

TEST_F(PlaybackSoundSyncTest, ClicksStayWithTheClockAcrossTheFilesOfANormalGroup) {
    Load(SearchList::Normal, {0});
    ASSERT_NE(Current(), nullptr);
    const auto& files = Current()->Audio().m_arrFiles;
    ASSERT_EQ(files.size(), 2u);
    const std::int64_t change = ToRecorderMs(files[1].m_pFrames.at(0).stTime);
    // Two seconds of sound before the change: the second read then ends on the first file's
    // last block.
    GotoTime(change - 2000);
    ExpectInStep(PlayFor(4200ms, MarksOf(mkcard::RecordingKind::Normal)), 7);
}
