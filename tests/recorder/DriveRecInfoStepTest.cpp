/*
 * Tests how CDriveRecInfo moves its channels along the timeline: jumps with GotoTime, single
 * steps, forward play with StepForwardTo and reverse play with StepBackwardTo, plus seeking and
 * feeding the sound. Each test writes a card, loads it and drives the play status clock. It then
 * reads each channel's current file and frame index, the shown time, and the last show call per
 * channel, which either handed a picture or cleared the pane. IntraIndexes lists the intra
 * pictures of a channel's first file. PlayForward runs forward ticks until the recording reports
 * that it has reached its end.
 */
#include "tests/recorder/DriveRecInfoTestSupport.h"

namespace trevix::test {
namespace {

// Intra pictures of a loaded channel's first file, by index.
std::vector<int> IntraIndexes(const CDriveRecChannel& channel) {
    std::vector<int> found;
    // Only file 0 is scanned, and the indexes returned are positions in its frame array.
    const auto& frames = channel.m_arrFiles.at(0).m_pFrames;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].byType == kFrameTypeIntra)
            found.push_back(static_cast<int>(i));
    return found;
}

TEST_F(TimelineTest, GotoTimeTakesTheIntraPictureWithin500Ms) {
    Write({EventDesc(0, {true, false, false, false})});
    LoadEvent(VideoPath(0, 0));
    const auto intra = IntraIndexes(recording_.Channel(0));
    ASSERT_GE(intra.size(), 2u);
    const std::int64_t first = ToRecorderMs(Frame(0, 0, intra[0]).stTime);
    const std::int64_t second = ToRecorderMs(Frame(0, 0, intra[1]).stTime);
    // The second intra picture must lie more than 600 ms after the first, so that both probes
    // below fall between the two intra pictures.
    ASSERT_GT(second - first, 600);
    // At first + 400 the earlier intra picture is 400 ms back, within 500, so it is taken, and the
    // shown time becomes its own time rather than the requested one. At first + 600 it is 600 ms
    // back, so the next intra picture is taken instead.
    ASSERT_TRUE(recording_.GotoTime(first + 400));
    EXPECT_EQ(recording_.Channel(0).CurrentFrameIndex(), intra[0]);
    EXPECT_EQ(status_.ShownTimeMs(), first);
    ASSERT_TRUE(recording_.GotoTime(first + 600));
    EXPECT_EQ(recording_.Channel(0).CurrentFrameIndex(), intra[1]);
    EXPECT_TRUE(recording_.LastShow(0).handedPicture);
}

TEST_F(TimelineTest, GotoPastAChannelsEndLeavesItEmpty) {
    // Channel 1 has only a 3 s normal file, while the event on channel 0 runs longer.
    Write({NormalDesc(0, 1, 3, {false, true, false, false}),
           EventDesc(0, {true, false, false, false})});
    LoadEvent(VideoPath(1, 0));
    ASSERT_EQ(recording_.Channel(1).m_arrFiles.size(), 1u);
    // The end of the recording lies past channel 1's last picture, so channel 1 gets no current
    // file (-1) and its pane is cleared; channel 0 keeps a picture.
    ASSERT_TRUE(recording_.GotoTime(recording_.EndMs()));
    EXPECT_EQ(recording_.Channel(1).m_nCurFile, -1);
    EXPECT_TRUE(recording_.LastShow(1).cleared);
    EXPECT_FALSE(recording_.LastShow(0).cleared);
}

// Plays forward at a state with 100 ms ticks until the end; returns the number of ticks.
int PlayForward(CDriveRecInfo& recording, CBasicPlayStatus& status, int state, std::int64_t stepMs,
                const std::function<void()>& afterTick) {
    // Play starts from the current shown time. Each tick advances the target by stepMs, and the
    // tick count is capped at 10000 so that a recording that never reports its end cannot hang the
    // test.
    status.SetPlayState(state);
    std::int64_t position = status.ShownTimeMs();
    int ticks = 0;
    while (ticks < 10000) {
        position += stepMs;
        ++ticks;
        const bool more = recording.StepForwardTo(state, position);
        // afterTick also runs on the final tick, before the loop breaks, so the caller sees the
        // state that the last step left.
        afterTick();
        if (!more)
            break;
    }
    return ticks;
}

TEST_F(TimelineTest, ChannelThatEndsEarlyIsClearedOnceTheClockPassesItsWindow) {
    // The key camera's event runs 4 s; the interior camera's normal file ends after 1 s of it.
    auto event = EventDesc(4, {true, false, false, false});
    // The normal file on channel 1 spans 0 to 5 s, and the event ends later, so channel 1 runs out
    // of pictures while the clock is still running.
    Write({NormalDesc(0, 1, 5, {false, true, false, false}), event});
    LoadEvent(VideoPath(1, 0));
    ASSERT_EQ(recording_.Channel(1).m_arrFiles.size(), 1u);
    ASSERT_TRUE(recording_.GotoTime(recording_.BeginMs()));
    const std::int64_t last = LastFrameMs(1);
    std::int64_t clearedAt = -1;
    PlayForward(recording_, status_, 3, 100, [&] {
        if (clearedAt < 0 && recording_.LastShow(1).cleared)
            clearedAt = status_.ShownTimeMs();
    });
    ASSERT_GT(clearedAt, 0);
    // A channel is kept on its last picture for more than 2050 ms after that picture's time. It is
    // cleared on a tick no more than 250 ms beyond that.
    EXPECT_GT(clearedAt - last, 2050);
    EXPECT_LE(clearedAt - last, 2050 + 250);
}

TEST_F(TimelineTest, ChannelThatStartsLateIsShownFromItsFirstPicture) {
    Write({EventDesc(0, {true, false, false, false}),
           NormalDesc(3, 1, 5, {false, false, true, false})});
    // The event starts 2 s before the trigger at 0 + pre; the rear file starts later.
    LoadEvent(VideoPath(0, 0));
    ASSERT_EQ(recording_.Channel(2).m_arrFiles.size(), 1u);
    const std::int64_t rearFirst = ToRecorderMs(Frame(2, 0, 0).stTime);
    // The rear file begins more than 2050 ms after the recording's begin, which is too far for any
    // of its pictures to be shown there, so the channel is cleared at the begin.
    ASSERT_GT(rearFirst - recording_.BeginMs(), 2050);
    ASSERT_TRUE(recording_.GotoTime(recording_.BeginMs()));
    EXPECT_TRUE(recording_.LastShow(2).cleared);
    std::vector<std::int64_t> rearShown;
    PlayForward(recording_, status_, 3, 100, [&] {
        if (recording_.LastShow(2).handedPicture)
            rearShown.push_back(recording_.LastShow(2).pictureMs);
    });
    ASSERT_FALSE(rearShown.empty());
    // During play, the first picture handed to the rear pane is its file's first frame, and each
    // later picture is no earlier than the one before.
    EXPECT_EQ(rearShown.front(), rearFirst);
    EXPECT_TRUE(std::is_sorted(rearShown.begin(), rearShown.end()));
}

TEST_F(TimelineTest, StepNextStopsAtTheLastFrameAndStepPrevAtTheBegin) {
    auto event = EventDesc(0, {true, true, false, false});
    // Two pictures a second, so a full walk to the end takes only a few steps.
    event.fps = 2;
    Write({event});
    LoadEvent(VideoPath(0, 0));
    ASSERT_TRUE(recording_.GotoTime(recording_.BeginMs()));
    EXPECT_FALSE(recording_.StepPrevFrame()); // at the begin
    int steps = 0;
    while (recording_.StepNextFrame() && steps < 100)
        ++steps;
    // From the first frame, the number of steps that succeed is one less than the frame count, and
    // the last step leaves the shown time on EndMs.
    EXPECT_EQ(steps, recording_.Channel(0).m_arrFiles[0].m_nFrameCount - 1);
    EXPECT_EQ(status_.ShownTimeMs(), recording_.EndMs());
    const std::size_t calls = panes_.calls.size();
    EXPECT_FALSE(recording_.StepNextFrame()); // "Last Frame": nothing changes
    // A failed step at the last frame makes no further pane calls.
    EXPECT_EQ(panes_.calls.size(), calls);

    // Back one picture at a time on every channel, predicted pictures included, to the begin.
    int back = 0;
    // Each step back moves both channels back one index, predicted pictures included. Each channel
    // is handed a decoded picture, and the shown time follows channel 0.
    while (recording_.StepPrevFrame() && back < 100) {
        ++back;
        for (int channel = 0; channel < 2; ++channel) {
            EXPECT_EQ(recording_.Channel(channel).CurrentFrameIndex(), steps - back) << channel;
            EXPECT_TRUE(recording_.LastShow(channel).handedPicture) << back;
        }
        EXPECT_EQ(status_.ShownTimeMs(), CurrentMs(0));
    }
    EXPECT_EQ(back, steps);
    EXPECT_EQ(status_.ShownTimeMs(), recording_.BeginMs());
}

TEST_F(TimelineTest, FastForwardRunsChannelsToTheirLastPictureAtTheEnd) {
    Write({EventDesc(0)});
    LoadEvent(VideoPath(0, 0));
    // Play state 5 is checked here for running to the end.
    status_.SetPlayState(5);
    ASSERT_TRUE(recording_.GotoTime(recording_.EndMs() - 600));
    for (int channel = 0; channel < 4; ++channel)
        ASSERT_LT(recording_.EndMs() - CurrentMs(channel), 1000);
    // Stepping past the end returns false, but first it moves each channel to its last frame,
    // hands it over, sets the shown time to EndMs and repaints.
    EXPECT_FALSE(recording_.StepForwardTo(5, recording_.EndMs() + 1000));
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(CurrentMs(channel), LastFrameMs(channel));
        EXPECT_TRUE(recording_.LastShow(channel).handedPicture);
    }
    EXPECT_EQ(status_.ShownTimeMs(), recording_.EndMs());
    EXPECT_GE(panes_.repaints, 1);
}

TEST_F(TimelineTest, ForwardPlayShowsTheEarliestMovedPictureAndWaitsForChannelsAhead) {
    Write({EventDesc(0, {true, true, false, false})});
    LoadEvent(VideoPath(0, 0));
    status_.SetPlayState(6);
    ASSERT_TRUE(recording_.GotoTime(recording_.BeginMs()));
    // Channel 1 is put one key picture ahead of the clock: it must not move.
    ASSERT_TRUE(recording_.MoveChannelToKeyPictureAfter(1, recording_.BeginMs() + 1000));
    const std::int64_t aheadMs = CurrentMs(1);
    // The step to begin + 300 leaves channel 1 where it is. The shown time is channel 0's picture
    // time, which is no later than channel 1's.
    ASSERT_TRUE(recording_.StepForwardTo(6, recording_.BeginMs() + 300));
    EXPECT_EQ(CurrentMs(1), aheadMs);
    EXPECT_LE(status_.ShownTimeMs(), aheadMs);
    EXPECT_EQ(status_.ShownTimeMs(), CurrentMs(0));
}

TEST_F(TimelineTest, ReversePlayRunsBackToTheBegin) {
    Write({EventDesc(0, {true, false, true, false})});
    LoadEvent(VideoPath(0, 0));
    status_.SetPlayState(9);
    ASSERT_TRUE(recording_.GotoTime(recording_.EndMs()));
    std::int64_t position = status_.ShownTimeMs();
    std::int64_t previous = position;
    int ticks = 0;
    // Each tick moves the target back 100 ms. The shown time must never increase, and the walk
    // ends at BeginMs with channel 2 on its first frame. The tick counter caps the loop at 1000.
    while (recording_.StepBackwardTo(position -= 100) && ticks++ < 1000) {
        EXPECT_LE(status_.ShownTimeMs(), previous);
        previous = status_.ShownTimeMs();
    }
    EXPECT_LT(ticks, 1000);
    EXPECT_EQ(status_.ShownTimeMs(), recording_.BeginMs());
    EXPECT_EQ(recording_.Channel(2).CurrentFrameIndex(), 0);
}

TEST_F(TimelineTest, SlowReverseShowsEveryPictureFastReverseKeyPictures) {
    Write({EventDesc(0, {true, false, false, false})});
    LoadEvent(VideoPath(0, 0));
    for (const int state : {8, 9, 10}) {
        SCOPED_TRACE(state);
        status_.SetPlayState(state);
        ASSERT_TRUE(recording_.GotoTime(recording_.EndMs()));
        std::vector<int> shown;
        std::int64_t position = status_.ShownTimeMs();
        // The target moves back 25 ms a tick, so in the states that show every picture, no
        // picture's time is skipped by the clock.
        while (recording_.StepBackwardTo(position -= 25) && shown.size() < 1000) {
            const int index = recording_.Channel(0).CurrentFrameIndex();
            // A picture is recorded only when one was handed and its index changed, so several
            // ticks on the same picture count once.
            if (recording_.LastShow(0).handedPicture && (shown.empty() || index != shown.back()))
                shown.push_back(index);
        }
        // States 8 and 9 must show each earlier picture in turn, one index apart. State 10 must
        // show only intra pictures.
        ASSERT_GE(shown.size(), state == 10 ? 3u : 15u);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            if (state == 10)
                EXPECT_EQ(Frame(0, 0, shown[i]).byType, kFrameTypeIntra) << i;
            else
                EXPECT_EQ(shown[i], shown[i - 1] - 1) << i;
        }
    }
}

TEST_F(TimelineTest, ReverseLeavesAChannelWhosePicturesAreAllFarFromTheClock) {
    auto event = EventDesc(6, {true, false, false, false});
    event.postSeconds = 8;
    // Channel 1's normal file covers 0 to 8 s. The event starts at 6 s and runs 8 s after its
    // trigger, so the recording's end lies far past channel 1's last picture.
    Write({NormalDesc(0, 1, 8, {false, true, false, false}), event});
    LoadEvent(VideoPath(1, 0));
    ASSERT_TRUE(recording_.GotoTime(recording_.EndMs()));
    const auto& far = recording_.Channel(1);
    // At the end, channel 1 has no current file.
    ASSERT_EQ(far.m_nCurFile, -1);
    recording_.StepBackwardTo(status_.ShownTimeMs() - 100);
    // Reopened on its last key picture but, more than 3950 ms away, not moved.
    ASSERT_EQ(far.m_nCurFile, 0);
    const int index = far.CurrentFrameIndex();
    recording_.StepBackwardTo(status_.ShownTimeMs() - 200);
    // The second step back does not move channel 1 off the key picture it was reopened on.
    EXPECT_EQ(far.CurrentFrameIndex(), index);
}

TEST_F(TimelineTest, PlayCrossesAGapBetweenTheFilesOfANormalGroupAtEverySpeed) {
    // Two files, then 5 s without pictures, then the group's last file.
    Write({NormalDesc(0, 2, 4, {true, true, false, false}),
           NormalDesc(13, 1, 4, {true, true, false, false})});
    LoadNormal(VideoPath(0, 0), 0);
    // Both normal groups are joined into one, giving three files, with a gap of more than 4950 ms
    // between file 1's last frame and file 2's first frame.
    ASSERT_EQ(recording_.Channel(0).m_arrFiles.size(), 3u);
    const std::int64_t gapStart =
        ToRecorderMs(recording_.Channel(0).m_arrFiles[1].m_pFrames.back().stTime);
    const std::int64_t gapEnd = ToRecorderMs(Frame(0, 2, 0).stTime);
    ASSERT_GT(gapEnd - gapStart, 4950);
    for (int state = 2; state <= 7; ++state) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(recording_.GotoTime(gapStart - 1000));
        PlayForward(recording_, status_, state, 100, [] {});
        // Forward states 2 to 7, started 1 s before the gap, must get across it to within one
        // second of the end.
        EXPECT_GE(status_.ShownTimeMs(), recording_.EndMs() - 1000);
    }
    for (int state = 8; state <= 13; ++state) {
        SCOPED_TRACE(state);
        status_.SetPlayState(state);
        ASSERT_TRUE(recording_.GotoTime(gapEnd + 1000));
        std::int64_t position = status_.ShownTimeMs();
        // Reverse states 8 to 13, started 1 s after the gap, must get back to 1 s before it within
        // 200 ticks.
        for (int tick = 0; tick < 200 && status_.ShownTimeMs() > gapStart - 1000; ++tick) {
            // The play position is set before each step, so the recording steps against the tick's
            // clock.
            status_.SetPlayPosition(position);
            if (!recording_.StepBackwardTo(position))
                break;
            // The next target is 100 ms before the earlier of this tick's target and the position
            // reported after the step. If the recording jumps back across the gap, the clock
            // follows it instead of creeping through the empty span.
            position = std::min(position, status_.Position()) - 100;
        }
        EXPECT_LE(status_.ShownTimeMs(), gapStart - 1000);
    }
}

// --- Sound --------------------------------------------------------------------------------

TEST_F(TimelineTest, MissingAudioGivesNoSamples) {
    auto event = EventDesc(0, {true, false, false, false});
    event.audio = std::nullopt;
    Write({event});
    LoadEvent(VideoPath(0, 0));
    EXPECT_TRUE(recording_.Audio().m_arrFiles.empty());
    // Without sound files, seeking fails, and a feed reports that a recording is loaded but gives
    // no samples.
    EXPECT_FALSE(recording_.SeekAudio(recording_.BeginMs()));
    const auto fed = recording_.FeedAudio(std::chrono::milliseconds(0));
    EXPECT_TRUE(fed.hasRecording);
    EXPECT_FALSE(fed.HasData());
}

TEST_F(TimelineTest, AudioThatStartsLateWaitsWithSilenceUntilTheClockReachesIt) {
    auto event = EventDesc(0, {true, false, false, false});
    event.audio = std::nullopt;
    // The side camera's normal recording, with sound, starts 3 s into the event.
    Write({event, NormalDesc(3, 1, 6, {false, false, false, true})});
    LoadEvent(VideoPath(0, 0));
    ASSERT_EQ(recording_.Audio().m_arrFiles.size(), 1u);
    const std::int64_t first =
        ToRecorderMs(recording_.Audio().m_arrFiles[0].m_pFrames.at(0).stTime);
    ASSERT_GE(first - recording_.BeginMs(), 2000);
    ASSERT_TRUE(recording_.SeekAudio(recording_.BeginMs()));
    // While the shown time is at least a second before the first sound block, in 500 ms steps, the
    // second requested lies wholly before the sound, and the feed gives no samples.
    for (std::int64_t shown = recording_.BeginMs(); shown <= first - 1000; shown += 500) {
        status_.SetShownTimeMs(shown);
        EXPECT_FALSE(recording_.FeedAudio(std::chrono::milliseconds(0)).HasData()) << shown - first;
    }
    // One ms later the requested second reaches the first block. The feed gives samples, and the
    // last fed time is the first block's time.
    status_.SetShownTimeMs(first - 999);
    EXPECT_TRUE(recording_.FeedAudio(std::chrono::milliseconds(0)).HasData());
    EXPECT_EQ(recording_.LastFedAudioTime(), first);
}

} // namespace
} // namespace trevix::test
