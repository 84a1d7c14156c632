/*
 * Tests the play control. It checks the tables that map a play state to clock scaling, timer
 * periods, log step intervals and indicator text. It then checks commands, timers, playback, frame
 * steps, status display, seeks, and log and memo playback, each on a PlayFixture with simulated
 * time and recorded views. Playback tests load recordings from cards written into a temporary
 * folder and select one. They set a state by repeating commands and tick the video timer until the
 * control stops.
 */
#include "tests/playback/PlayControlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace trevix;
using namespace trevix::test;

TEST(PlayStateTables, ClockFactorPeriodsAndLogIntervals) {
    // Elapsed time times the speed: at x0.5, 25 ms gives 12.5, which is cut to 12.
    EXPECT_EQ(ScaleElapsed(kPlayHalf, 25), 12);
    EXPECT_EQ(ScaleElapsed(kPlayReverseHalf, 25), -12); // toward zero, then negated
    EXPECT_EQ(ScaleElapsed(kPlayNormal, 25), 25);
    // 33 * 16 = 528.
    EXPECT_EQ(ScaleElapsed(kPlayFast16, 33), 528);
    EXPECT_EQ(ScaleElapsed(kPlayFastReverse4, 33), -132);
    // Stopped scales like x1.
    EXPECT_EQ(ScaleElapsed(kPlayStopped, 40), 40);

    EXPECT_EQ(VideoTimerPeriodMs(kPlayReverseHalf, true), 50);
    EXPECT_EQ(VideoTimerPeriodMs(kPlayFast2, true), 12);
    EXPECT_EQ(VideoTimerPeriodMs(kPlayFast2, false), 33);
    EXPECT_EQ(VideoTimerPeriodMs(kPlayReverse, false), 25);
    // 14, past the highest state the commands reach, still gets 25 ms.
    EXPECT_EQ(VideoTimerPeriodMs(14, true), 25);

    // x16 steps log samples every 1000 / 16 = 62.5 ms, cut to 62; x0.5 gives 1000 / 0.5 = 2000.
    EXPECT_EQ(LogTimerIntervalMs(kPlayFast16), 62);
    EXPECT_EQ(LogTimerIntervalMs(kPlayReverseHalf), 2000);
    EXPECT_EQ(LogTimerIntervalMs(kPlayReverse), 1000);

    // The second argument picks the text form: x8 with 1, -8 with 2. An unknown state gives an
    // empty string.
    EXPECT_EQ(SpeedIndicatorText(kPlayFastReverse8, 1), "x8");
    EXPECT_EQ(SpeedIndicatorText(kPlayFastReverse8, 2), "-8");
    EXPECT_EQ(SpeedIndicatorText(kPlayStopped, 2), "0");
    EXPECT_EQ(SpeedIndicatorText(99, 2), "");
}

TEST(PlayControlCommands, PlayTogglesAndFastCommandsCycle) {
    PlayFixture f;
    std::vector<int> states;
    for (int i = 0; i < 3; ++i) {
        f.control.CmdPlay();
        states.push_back(f.control.PlayState());
    }
    for (int i = 0; i < 5; ++i) {
        f.control.CmdFastPlay();
        states.push_back(f.control.PlayState());
    }
    for (int i = 0; i < 3; ++i) {
        f.control.CmdReverse();
        states.push_back(f.control.PlayState());
    }
    for (int i = 0; i < 5; ++i) {
        f.control.CmdFastReverse();
        states.push_back(f.control.PlayState());
    }
    // Play alternates 3 and 2, which are x1 and x0.5. Fast play cycles 4 to 7 and wraps to 4,
    // reverse alternates 9 and 8, and fast reverse cycles 10 to 13 and wraps to 10.
    EXPECT_EQ(states, (std::vector<int>{3, 2, 3, 4, 5, 6, 7, 4, 9, 8, 9, 10, 11, 12, 13, 10}));
    f.control.CmdStop();
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_FALSE(f.control.TimerActive());
}

TEST(PlayControlCommands, ThumbnailLayoutBlocksAllButFrameSteps) {
    PlayFixture f;
    f.host.thumbnail = true;
    // Play and fast play are refused under the thumbnail layout.
    f.control.RunCommand(TransportCommand::Play);
    f.control.RunCommand(TransportCommand::FastPlay);
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    f.control.RunCommand(TransportCommand::NextFrame);
    EXPECT_EQ(f.map.refreshed, 1); // frame steps are not guarded and refresh the map
}

TEST(PlayControlCommands, SpaceBarTogglesOnlyForOtherVendors) {
    PlayFixture f;
    // The toggle does nothing for the default vendor. With vendor 2 it starts x1 and then stops,
    // showing 0.
    f.control.RunCommand(TransportCommand::PlayStopToggle);
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    f.control.SetVendor(2);
    f.control.RunCommand(TransportCommand::PlayStopToggle);
    EXPECT_EQ(f.control.PlayState(), kPlayNormal);
    f.control.RunCommand(TransportCommand::PlayStopToggle);
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_EQ(f.status.indicator, "0");
}

TEST(PlayControlCommands, EnlargedPanelKeepsTheIndicator) {
    PlayFixture f;
    f.host.enlarged = true;
    // Fast play runs, but the indicator is never written while the panel is enlarged.
    f.control.CmdFastPlay();
    EXPECT_FALSE(f.status.indicator.has_value());
    EXPECT_TRUE(f.control.TimerActive());
}

TEST(PlayControlTimers, NormalSpeedUsesThePreciseTimerAndTheSound) {
    PlayFixture f;
    // x1 runs on the precise timer at 25 ms, with the sound opened once and resumed.
    f.control.CmdPlay();
    EXPECT_TRUE(f.control.UsesPreciseTimer());
    EXPECT_EQ(f.videoTimer.Kind(), TimerKind::Precise);
    EXPECT_EQ(f.videoTimer.Period(), 25);
    EXPECT_EQ(f.sound.opens, 1);
    EXPECT_EQ(f.sound.resumes, 1);
    f.control.CmdPlay(); // x0.5: a coarse timer, sound closed
    EXPECT_EQ(f.videoTimer.Kind(), TimerKind::Coarse);
    EXPECT_EQ(f.videoTimer.Period(), 50);
    EXPECT_FALSE(f.sound.open);
    // The sound was paused at least once on leaving x1.
    EXPECT_GE(f.sound.pauses, 1);
}

TEST(PlayControlTimers, SoundThatCannotOpenLeavesPlaybackRunning) {
    PlayFixture f;
    f.sound.canOpen = false;
    // A sound that fails to open is not resumed, yet the timer keeps running.
    f.control.CmdPlay();
    EXPECT_TRUE(f.control.TimerActive());
    EXPECT_EQ(f.sound.resumes, 0);
}

TEST(PlayControlTimers, MissingPreciseTimerStopsPlayback) {
    PlayFixture f;
    f.videoTimer.preciseAvailable = false;
    // x1 needs the precise timer, so without one the control stays stopped with no timer.
    f.control.CmdPlay();
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_FALSE(f.control.TimerActive());
}

TEST(PlayControlTimers, NoCurrentRecordingStopsAtTheFirstTick) {
    PlayFixture f;
    f.control.CmdFastPlay();
    // 12 ms is the x2 period; with no recording selected, the first tick stops playback.
    f.Tick(12);
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_EQ(f.map.refreshed, 1); // window timer: the synchronous refresh
}

TEST(PlayControlTimers, TimeProcIgnoresOtherStates) {
    PlayFixture f;
    TempDir dir;
    const auto card = WritePlayCard(dir, {SmallEvent()});
    f.Load(DataPath(card.recordings[0]));
    f.catalogue.SelectRecording(0);
    f.control.CmdFastPlay();
    const std::int64_t before = f.control.Position();
    f.clock.Advance(100);
    // x2 runs on the window timer, so a precise-timer call must leave the position where it was.
    f.control.TimeProc(kVideoTimerId);
    EXPECT_EQ(f.control.Position(), before);
}

namespace {

// dir is declared before card, so the folder exists when the card is written into it and is
// removed only after the card.
struct EventCard {
    TempDir dir;
    mkcard::WrittenCard card;
    explicit EventCard(mkcard::Codec codec = mkcard::Codec::Mpeg4)
        : card(WritePlayCard(dir, {SmallEvent(codec)})) {}
};

} // namespace

TEST(PlayControlPlayback, ForwardStatesRunToTheEndAndStop) {
    EventCard event;
    for (int state = kPlayHalf; state <= kPlayFast16; ++state) {
        SCOPED_TRACE(state);
        PlayFixture f;
        // Vendor 2 makes the stopped indicator read 0; the default vendor leaves it empty, as the
        // normal-speed end test shows.
        f.control.SetVendor(2);
        CDriveRecInfo& recording = f.Load(DataPath(event.card.recordings[0]));
        f.catalogue.SelectRecording(0);
        ASSERT_EQ(f.control.ShownTimeMs(), recording.BeginMs());
        // Fast play is repeated for x2 and up, and play otherwise. From stopped, play reaches x1
        // and then x0.5.
        while (f.control.PlayState() != state)
            state >= kPlayFast2 ? f.control.CmdFastPlay() : f.control.CmdPlay();
        const std::vector<std::int64_t> shown = f.PlayToStop();
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_EQ(f.control.PlayState(), kPlayStopped);
        EXPECT_FALSE(f.control.TimerActive());
        EXPECT_EQ(f.status.indicator, "0");
        // The position runs at least a second past the end before playback stops.
        EXPECT_GE(f.control.Position(), recording.EndMs() + 1000);
        // The last picture was reached.
        EXPECT_GE(shown.back(), recording.EndMs() - 1000);
        // The map follows once at the end: posted from the precise timer, refreshed otherwise.
        if (state == kPlayNormal)
            EXPECT_GE(f.map.posted, 1);
        else
            EXPECT_EQ(f.map.refreshed, 1);
    }
}

TEST(PlayControlPlayback, NormalSpeedEndPostsTheMapNoticeOnce) {
    EventCard event(mkcard::Codec::Jpeg);
    PlayFixture f;
    f.Load(DataPath(event.card.recordings[0]));
    f.catalogue.SelectRecording(0);
    f.control.CmdPlay();
    int postedBeforeLastTick = 0;
    // The count is taken before each tick, so the difference after the loop is what the final tick
    // posted.
    while (f.control.TimerActive()) {
        postedBeforeLastTick = f.map.posted;
        f.Tick(25);
    }
    // The last tick runs past the end: it shows nothing and posts the one end notice.
    EXPECT_EQ(f.map.posted - postedBeforeLastTick, 1);
    // Default vendor: the indicator ends empty rather than 0.
    EXPECT_EQ(f.status.indicator, "");
    // At x1 the map is posted, never refreshed.
    EXPECT_EQ(f.map.refreshed, 0);
}

TEST(PlayControlPlayback, BackwardStatesRunToTheBeginAndStop) {
    EventCard event;
    for (int state = kPlayReverseHalf; state <= kPlayFastReverse16; ++state) {
        SCOPED_TRACE(state);
        PlayFixture f;
        CDriveRecInfo& recording = f.Load(DataPath(event.card.recordings[0]));
        f.catalogue.SelectRecording(0);
        // Starts at the end so backward play has the whole recording to run through.
        recording.GotoTime(recording.EndMs(), true, true);
        const std::int64_t start = f.control.ShownTimeMs();
        while (f.control.PlayState() != state)
            state >= kPlayFastReverse2 ? f.control.CmdFastReverse() : f.control.CmdReverse();
        const std::vector<std::int64_t> shown = f.PlayToStop();
        ASSERT_FALSE(shown.empty());
        // Shown times never increase.
        EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
        EXPECT_LT(shown.back(), start);
        EXPECT_LE(shown.back(), recording.BeginMs() + 1000);
        EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    }
}

TEST(PlayControlPlayback, ReverseHalfOnMpeg4TicksAtPictureRateAndMovesHalfTheTime) {
    EventCard event;
    PlayFixture f;
    CDriveRecInfo& recording = f.Load(DataPath(event.card.recordings[0]));
    ASSERT_EQ(recording.VideoKind(), kVideoKindMpeg4);
    f.catalogue.SelectRecording(0);
    recording.GotoTime(recording.EndMs(), true, true);
    // Two reverse presses: reverse, then reverse half.
    f.control.CmdReverse();
    f.control.CmdReverse();
    ASSERT_EQ(f.control.PlayState(), kPlayReverseHalf);
    EXPECT_EQ(f.videoTimer.Period(), 50);
    const std::int64_t position = f.control.Position();
    f.Tick(50);
    // A 50 ms tick scaled by -0.5 moves the position back 25 ms.
    EXPECT_EQ(f.control.Position(), position - 25);
}

TEST(PlayControlPlayback, AtX1TheClockPositionRunsBetweenTicksElseItIsTheShownTime) {
    EventCard event;
    PlayFixture f;
    CDriveRecInfo& recording = f.Load(DataPath(event.card.recordings[0]));
    f.catalogue.SelectRecording(0);
    ASSERT_TRUE(recording.GotoTime(recording.BeginMs() + 1000));
    const std::int64_t shown = f.control.ShownTimeMs();
    // While stopped, the clock position is the shown time.
    EXPECT_EQ(f.control.ClockPositionMs(), shown);

    // The sound is placed by it: it must not wait for the next tick.
    f.control.CmdPlay();
    f.clock.Advance(10);
    // At x1 it follows the clock between ticks: 10 ms later it reads shown + 10.
    EXPECT_EQ(f.control.ClockPositionMs(), shown + 10);
    f.Tick(30);
    // The tick takes the 10 ms already passed plus its own 30, 40 ms in all.
    EXPECT_EQ(f.control.Position(), shown + 40);
    f.clock.Advance(7);
    // Seven more ms after the tick gives shown + 47.
    EXPECT_EQ(f.control.ClockPositionMs(), shown + 47);

    f.control.CmdPlay(); // x0.5 plays silently
    // Away from x1 it falls back to the shown time.
    EXPECT_EQ(f.control.ClockPositionMs(), f.control.ShownTimeMs());
}

TEST(PlayControlPlayback, LateTicksSkipAheadInsteadOfSlowingDown) {
    EventCard event;
    PlayFixture f;
    f.Load(DataPath(event.card.recordings[0]));
    f.catalogue.SelectRecording(0);
    f.control.CmdFastPlay(); // x2
    const std::int64_t position = f.control.Position();
    // A tick 300 ms late at x2 moves 600 ms at once, not the 24 ms of one period.
    f.Tick(300);
    EXPECT_EQ(f.control.Position(), position + 600);
}

TEST(PlayControlPlayback, NormalGroupPlaysAcrossFileEnds) {
    TempDir dir;
    const auto card = WritePlayCard(dir, {SmallNormal(3)});
    std::vector<std::string> normalList;
    for (const auto& written : card.recordings)
        normalList.push_back(DataPath(written));
    ASSERT_EQ(normalList.size(), 3u);
    for (int state : {kPlayNormal, kPlayFast4}) {
        SCOPED_TRACE(state);
        PlayFixture f;
        f.host.kind = kLoadedNormal;
        CDriveRecInfo& recording = f.Load(normalList[0], normalList);
        ASSERT_EQ(recording.Channel(0).m_arrFiles.size(), 3u);
        f.catalogue.SelectRecording(0);
        while (f.control.PlayState() != state)
            state == kPlayNormal ? f.control.CmdPlay() : f.control.CmdFastPlay();
        std::vector<int> files;
        for (int i = 0; i < 20000 && f.control.TimerActive(); ++i) {
            f.Tick(static_cast<std::uint32_t>(f.videoTimer.Period()));
            // Records which file of channel 0 is playing after each tick.
            files.push_back(recording.Channel(0).m_nCurFile);
        }
        EXPECT_EQ(f.control.PlayState(), kPlayStopped);
        // Files advance in order and end on the third.
        EXPECT_TRUE(std::is_sorted(files.begin(), files.end()));
        EXPECT_EQ(files.back(), 2);
        ASSERT_TRUE(f.status.slider.has_value());
        EXPECT_GE(*f.status.slider, 7); // three 3-second files
    }
}

TEST(PlayControlPlayback, KeyChannelFileChangeInAGapResyncsToThePlayTime) {
    // Two files, 5 s without pictures, the group's last file.
    TempDir dir;
    auto before = SmallNormal(2);
    // The first recording's two files cover 0 to 6 s and the third file starts at 11 s, leaving 5
    // s without pictures.
    before.startSeconds = 0;
    auto after = SmallNormal(1);
    after.startSeconds = 11;
    const auto card = WritePlayCard(dir, {before, after});
    std::vector<std::string> normalList;
    for (const auto& written : card.recordings)
        normalList.push_back(DataPath(written));
    // Sorted so the group is given in name order.
    std::sort(normalList.begin(), normalList.end());
    PlayFixture f;
    f.host.kind = kLoadedNormal;
    CDriveRecInfo& recording = f.Load(normalList[0], normalList);
    const auto& files = recording.Channel(0).m_arrFiles;
    ASSERT_EQ(files.size(), 3u);
    f.catalogue.SelectRecording(0);
    // The last picture of the second file and the first picture of the third bound the gap.
    const std::int64_t gapStart = ToRecorderMs(files[1].m_pFrames.back().stTime);
    const std::int64_t gapEnd = ToRecorderMs(files[2].m_pFrames.front().stTime);
    recording.GotoTime(gapStart, true, true);
    f.control.CmdPlay();

    // The clock stands in the gap: the first pictures after it are shown, the clock goes on
    // from them.
    f.control.SetPlayPosition(gapStart + 2000);
    f.control.ResyncToPlayTime();
    EXPECT_EQ(f.control.ShownTimeMs(), gapEnd);
    EXPECT_EQ(f.control.Position(), gapEnd);
    // Channel 0 has moved on to the third file.
    EXPECT_EQ(recording.Channel(0).m_nCurFile, 2);
    // In step with the clock, the pictures stay.
    f.control.ResyncToPlayTime();
    EXPECT_EQ(f.control.ShownTimeMs(), gapEnd);
    EXPECT_EQ(f.control.Position(), gapEnd);
}

TEST(PlayControlFrames, NextFrameWhilePlayingOnlyPausesThenSteps) {
    EventCard event(mkcard::Codec::Jpeg);
    PlayFixture f;
    f.Load(DataPath(event.card.recordings[0]));
    f.catalogue.SelectRecording(0);
    const std::int64_t begin = f.control.ShownTimeMs();
    f.control.CmdFastPlay();
    // The first NextFrame while playing only stops; the picture stays.
    f.control.CmdNextFrame();
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_EQ(f.control.ShownTimeMs(), begin);
    f.control.CmdNextFrame();
    EXPECT_EQ(f.control.ShownTimeMs(), begin + 250); // 4 pictures per second
    f.control.CmdPrevFrame();
    // PrevFrame steps back the same 250 ms.
    EXPECT_EQ(f.control.ShownTimeMs(), begin);
}

TEST(PlayControlStatus, ReferenceFrameLendsTelemetryWithin1500Ms) {
    EventCard event(mkcard::Codec::Jpeg);
    PlayFixture f;
    CDriveRecInfo& recording = f.Load(DataPath(event.card.recordings[0]));
    f.catalogue.SelectRecording(0);
    const FRAMEINFOVIDEO* reference = recording.Channel(recording.KeyChannel()).CurrentFrame();
    ASSERT_NE(reference, nullptr);
    const std::int64_t referenceMs = ToRecorderMs(reference->stTime);

    FrameStatus status;
    // Channel 1 carries its own values. useReference asks that the key channel's current picture
    // lend its telemetry instead.
    status.channel = 1;
    status.gX = 7.0f;
    status.speedRaw = 999;
    status.useReference = true;
    // 1500 ms after the reference picture is still within reach, so its speed and g values replace
    // the status's own.
    status.time = FromRecorderMs(referenceMs + 1500);
    f.control.ShowFrameStatus(status);
    EXPECT_EQ(f.control.CurrentTelemetry().speed, reference->wSpeedRaw);
    EXPECT_EQ(f.control.CurrentTelemetry().gX, reference->fGx);

    // One ms further on, the status keeps its own values. The speed shows 999 * 2 through the
    // catalogue, and the graph cursor moves to the status time.
    status.time = FromRecorderMs(referenceMs + 1501);
    f.control.ShowFrameStatus(status);
    EXPECT_EQ(f.control.CurrentTelemetry().speed, 999);
    EXPECT_EQ(f.control.CurrentTelemetry().gX, 7.0f);
    EXPECT_EQ(f.status.speed, 999 * 2);
    EXPECT_EQ(f.gsensor.cursor, referenceMs + 1501);

    status.useReference = false;
    // Without useReference the own values hold even at the reference time.
    status.time = FromRecorderMs(referenceMs);
    f.control.ShowFrameStatus(status);
    EXPECT_EQ(f.control.CurrentTelemetry().speed, 999);
}

TEST(PlayControlStatus, ResetMarksTheDigitsAndClearsTheIndicatorOnce) {
    PlayFixture f;
    FrameStatus status;
    status.channel = 0;
    status.carSignal = 0x04;
    status.gZ = 1.5f;
    status.time = FromRecorderMs(1'700'000'000'000);
    f.control.ShowFrameStatus(status);
    EXPECT_FLOAT_EQ(f.status.g[2], 0.5f); // the third axis without 1 g
    // A second identical status does not report the car signal again.
    f.control.ShowFrameStatus(status);
    status.channel = -1;
    // Channel -1 resets the displays; sent twice, the car signal is cleared once.
    f.control.ShowFrameStatus(status);
    f.control.ShowFrameStatus(status);
    // Only changes reach the display: 0x04 once, then 0x00 once for the two resets.
    EXPECT_EQ(f.status.carSignals, (std::vector<std::uint8_t>{0x04, 0x00}));
    EXPECT_EQ(f.status.g[0], 9999.0f);
}

TEST(PlayControlStatus, MapNoticeOnlyWhenTheFixMovesAtSlowStates) {
    PlayFixture f;
    FrameStatus status;
    status.channel = 0;
    status.time = FromRecorderMs(1'700'000'000'000);
    status.gps = FixFromDegrees(true, 35.5, 139.7);
    f.control.CmdFastPlay(); // x2: no notice
    f.control.ShowFrameStatus(status);
    EXPECT_EQ(f.map.posted, 0);
    f.control.CmdPlay(); // x1
    status.gps = FixFromDegrees(true, 35.6, 139.7);
    f.control.ShowFrameStatus(status);
    f.control.ShowFrameStatus(status); // same fix again
    EXPECT_EQ(f.map.posted, 1);
    // An invalid fix with a changed field posts nothing.
    status.gps.byGpsValid = 0;
    status.gps.wLatMin = 1;
    f.control.ShowFrameStatus(status);
    EXPECT_EQ(f.map.posted, 1);
}

TEST(PlayControlStatus, GpsInfoAndCurrentPosition) {
    PlayFixture f;
    // Before any fix: type 0 and drive index -1.
    EXPECT_EQ(f.control.GetCurrentPosition().type, 0);
    EXPECT_EQ(f.control.GetCurrentPosition().driveIndex, -1);
    // A valid fix in the southern hemisphere; the last argument lands in wGpsA.
    f.control.SetGpsInfo(true, -33.8688, 151.2093, 40);
    const CurrentPosition position = f.control.GetCurrentPosition();
    EXPECT_EQ(position.type, 2);
    EXPECT_EQ(position.driveIndex, 0);
    EXPECT_NEAR(position.latitude, -33.8688, 1e-5);
    EXPECT_NEAR(position.longitude, 151.2093, 1e-5);
    EXPECT_EQ(f.control.CurrentTelemetry().gps.chLatHemi, 'S');
    EXPECT_EQ(f.control.CurrentTelemetry().gps.wGpsA, 40);
}

TEST(PlayControlGotoVideo, PackedNormalIndices) {
    // Packed as first * 65536 + second: 2 * 65536 + 1 = 131073 and 3 * 65536 + 10 = 196618.
    EXPECT_EQ(PackNormalDrive(2, 1), 131073);
    EXPECT_EQ(PackNormalFrame(3, 10), 196618);

    TempDir dir;
    const auto card = WritePlayCard(dir, {SmallNormal(2, mkcard::Codec::Jpeg)});
    std::vector<std::string> normalList{DataPath(card.recordings[0]), DataPath(card.recordings[1])};
    PlayFixture f;
    f.host.kind = kLoadedNormal;
    CDriveRecInfo& recording = f.Load(normalList[0], normalList);
    f.catalogue.SelectRecording(0);
    f.control.CmdFastPlay();
    // Picture 3 of the second file on channel 1.
    const FRAMEINFOVIDEO* target = recording.Channel(1).m_arrFiles[1].GetFrameInfo(3);
    ASSERT_NE(target, nullptr);
    // The seek stops fast play and shows exactly the target picture.
    f.control.GotoVideo(PackNormalDrive(0, 1), PackNormalFrame(1, 3));
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_EQ(f.control.ShownTimeMs(), ToRecorderMs(target->stTime));

    const std::int64_t shown = f.control.ShownTimeMs();
    // File 9, recording 5 and -1 are out of range, so they change nothing and select no row.
    f.control.GotoVideo(PackNormalDrive(0, 1), PackNormalFrame(9, 3));
    f.control.GotoVideo(PackNormalDrive(5, 1), PackNormalFrame(0, 0));
    f.control.GotoVideo(-1, -1);
    EXPECT_EQ(f.control.ShownTimeMs(), shown);
    EXPECT_TRUE(f.host.selectedRows.empty());
}

TEST(PlayControlGotoVideo, EventSeekSelectsTheRecordingFirst) {
    TempDir dir;
    const auto card =
        WritePlayCard(dir, {SmallEvent(mkcard::Codec::Jpeg), SmallEvent(mkcard::Codec::Jpeg)});
    PlayFixture f;
    f.Load(DataPath(card.recordings[0]));
    CDriveRecInfo& second = f.Load(DataPath(card.recordings[1]));
    f.catalogue.SelectRecording(0);
    // Recording 1 becomes current and its row is selected, then picture 5 of its key channel is
    // shown.
    f.control.GotoVideo(1, 5);
    EXPECT_EQ(f.catalogue.current, 1);
    EXPECT_EQ(f.host.selectedRows, std::vector<int>{1});
    const FRAMEINFOVIDEO* target =
        second.Channel(second.KeyChannel()).m_arrFiles[0].GetFrameInfo(5);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(f.control.ShownTimeMs(), ToRecorderMs(target->stTime));
    f.control.GotoVideo(2, 0); // no such recording
    EXPECT_EQ(f.catalogue.current, 1);
}

namespace {

// Sample times one second apart from a fixed start.
void FillSamples(FakeGSensor& gsensor, int count) {
    for (int i = 0; i < count; ++i)
        gsensor.times.push_back(1'700'000'000'000 + i * 1000);
}

} // namespace

TEST(PlayControlLog, FastPlayAtX16StepsEvery62MsAndStopsAtTheLastSample) {
    PlayFixture f;
    f.host.kind = kLoadedLog;
    FillSamples(f.gsensor, 5);
    // 300 ms past sample 1, so sample 1 is the nearest.
    f.control.SetShownTime(FromRecorderMs(f.gsensor.times[1] + 300));
    for (int i = 0; i < 4; ++i)
        f.control.RunCommand(TransportCommand::FastPlay);
    ASSERT_EQ(f.control.PlayState(), kPlayFast16);
    EXPECT_EQ(f.logTimer.Period(), 62);
    EXPECT_EQ(f.gsensor.current, 1); // nearest to the shown time, selected silently
    EXPECT_FALSE(f.gsensor.selections.back().second);
    // Up to ten log ticks. Each steps one sample, 2, 3 and then 4, and the timer stops at the last
    // one.
    for (int i = 0; i < 10 && f.control.LogTimerActive(); ++i)
        f.control.OnTimer(kLogTimerId);
    EXPECT_EQ(f.host.paneSamples, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_FALSE(f.control.LogTimerActive());
    // The map is refreshed once, at the stop.
    EXPECT_EQ(f.map.refreshed, 1);
}

TEST(PlayControlLog, ReverseStepsBackAndFrameStepsClamp) {
    PlayFixture f;
    f.host.kind = kLoadedLog;
    FillSamples(f.gsensor, 3);
    f.control.SetShownTime(FromRecorderMs(f.gsensor.times[2]));
    f.control.RunCommand(TransportCommand::Reverse);
    // Reverse from sample 2 steps every 1000 ms.
    EXPECT_EQ(f.logTimer.Period(), 1000);
    f.control.OnTimer(kLogTimerId);
    // One tick moves back to sample 1.
    EXPECT_EQ(f.gsensor.current, 1);
    f.control.RunCommand(TransportCommand::PrevFrame);
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    f.control.RunCommand(TransportCommand::PrevFrame);
    f.control.RunCommand(TransportCommand::PrevFrame);
    // Sample 0 is as far back as it goes; three frame commands give three refreshes.
    EXPECT_EQ(f.gsensor.current, 0);
    EXPECT_EQ(f.map.refreshed, 3);
}

TEST(PlayControlLog, EmptyListIgnoresCommandsAndSeeksInRange) {
    PlayFixture f;
    f.host.kind = kLoadedLog;
    // With no samples, play does nothing and starts no log timer.
    f.control.RunCommand(TransportCommand::Play);
    EXPECT_EQ(f.control.PlayState(), kPlayStopped);
    EXPECT_FALSE(f.logTimer.Running());
    FillSamples(f.gsensor, 4);
    // Sample 3 is in range of four samples; 4 and -1 are out of range and ignored.
    f.control.GotoVideo(0, 3);
    f.control.GotoVideo(0, 4);
    f.control.GotoVideo(0, -1);
    EXPECT_EQ(f.host.paneSamples, std::vector<int>{3});
}

TEST(PlayControlMemo, PlaysTheSoundFileOfTheSelectedPicture) {
    PlayFixture f;
    f.host.kind = kLoadedMemo;
    // With no picture selected, nothing is played or stopped.
    f.control.RunCommand(TransportCommand::Play);
    f.control.RunCommand(TransportCommand::Stop);
    EXPECT_TRUE(f.memo.played.empty());
    EXPECT_EQ(f.memo.stops, 0);
    f.host.memoPicture = "/card/memo1/m0001.jpg";
    f.control.RunCommand(TransportCommand::Play);
    f.control.RunCommand(TransportCommand::Stop);
    // The sound file is the picture path with .jpg replaced by .aud.
    EXPECT_EQ(f.memo.played, std::vector<std::string>{"/card/memo1/m0001.aud"});
    EXPECT_EQ(f.memo.stops, 1);
}
