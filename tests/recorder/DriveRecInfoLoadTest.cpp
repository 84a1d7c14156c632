/*
 * Tests the loading of a recording into CDriveRecInfo through the TimelineTest fixture. Each test
 * writes a card with Write, starts an event or normal load, and waits for it. It then checks the
 * channels, sound files, begin and end times, titles and load state that the load leaves behind.
 * The progress object passed to a load receives the result state and counts completions, which the
 * tests expect to be exactly one even for failed, cancelled or interrupted loads.
 */
#include "catalogue/SearchListRows.h"
#include "tests/recorder/DriveRecInfoTestSupport.h"

#include "recorder/CardLayout.h"
#include "recorder/Vocabulary.h"

namespace trevix::test {
namespace {

using mkcard::Codec;

TEST_F(TimelineTest, EventLoadTakesEveryChannelAndTheSoundOfTheRecording) {
    Write({EventDesc(0)});
    LoadEvent(VideoPath(0, 1));
    EXPECT_NE(loader_.LoadState(), kLoadStateFailed);
    EXPECT_EQ(recording_.Mode(), kRecordingModeEvent);
    EXPECT_EQ(recording_.KeyChannel(), 1);
    EXPECT_EQ(recording_.VideoKind(), kVideoKindMpeg4);
    for (const auto& channel : recording_.Channels())
        EXPECT_EQ(channel.m_arrFiles.size(), 1u) << channel.m_nChannel;
    EXPECT_EQ(recording_.Audio().m_arrFiles.size(), 1u);
    // The load started from channel 1's file, so channel 1 is the key channel, and the recording's
    // begin and end come from its first and last frame times.
    const auto& key = card_.recordings[0].Channel(1)->frames;
    EXPECT_EQ(recording_.BeginMs(), key.front().fields.wallMs);
    EXPECT_EQ(recording_.EndMs(), key.back().fields.wallMs);
}

TEST_F(TimelineTest, CameraWithoutEventFileShowsTheNormalPicturesOfTheSpan) {
    // The rear camera recorded only continuously during the front camera's event.
    Write({NormalDesc(0, 1, 20, {false, false, true, false}),
           EventDesc(5, {true, false, false, false})});
    // The event exists only on channel 0, so the rear camera, channel 2, falls back to the normal
    // file whose span covers the event, and the sound comes from that file as well. Channel 1 has
    // neither kind of file and stays empty.
    LoadEvent(VideoPath(1, 0));
    const auto& rear = recording_.Channel(2);
    ASSERT_EQ(rear.m_arrFiles.size(), 1u);
    EXPECT_NE(rear.m_arrFiles[0].m_strName.find("normal"), std::string::npos);
    EXPECT_TRUE(recording_.Channel(1).m_arrFiles.empty());
    // The sound comes from the normal recording too.
    EXPECT_EQ(recording_.Audio().m_arrFiles.size(), 1u);
    // At the begin, channel 2 is handed a picture from its normal file, while empty channel 1 is
    // handed none.
    EXPECT_TRUE(recording_.GotoTime(recording_.BeginMs()));
    EXPECT_TRUE(recording_.LastShow(2).handedPicture);
    EXPECT_FALSE(recording_.LastShow(1).handedPicture);
}

TEST_F(TimelineTest, FailedLoadsSetStateThreeAndPostOnce) {
    Write({NormalDesc(0, 1, 5)});
    // This event file was never written, so the load fails.
    LoadEvent((dir_.Path() / "ch1/event/0000000099,2024_05_17_09_30_00.vdd").string());
    EXPECT_EQ(loader_.LoadState(), kLoadStateFailed);

    // A normal file that is not in the list fails the key channel.
    CBasicLoadProgress second;
    // Starting still succeeds with an empty list; the failure is reported later by the load
    // through the progress object. An empty event path, by contrast, is refused at start.
    ASSERT_TRUE(recording_.StartLoadNormal(VideoPath(0, 0), std::vector<std::string>{}, &second));
    recording_.WaitForLoad();
    EXPECT_EQ(second.LoadState(), kLoadStateFailed);
    EXPECT_EQ(second.CompletionCount(), 1);
    EXPECT_FALSE(recording_.StartLoadEvent("", &second));
}

TEST_F(TimelineTest, NormalLoadJoinsTheRowsFilesAndMatchesOtherCamerasBySerial) {
    auto group = NormalDesc(0, 3, 4);
    group.titleSkewSeconds = 3; // other cameras' titles carry later times
    // The second group, starting 60 s later, must not be joined, so each channel ends up with
    // exactly the three files of the first group.
    Write({group, NormalDesc(60, 1, 4)});
    LoadNormal(VideoPath(0, 0), 0);
    EXPECT_NE(loader_.LoadState(), kLoadStateFailed);
    EXPECT_EQ(recording_.Mode(), kRecordingModeNormal);
    for (const auto& channel : recording_.Channels())
        EXPECT_EQ(channel.m_arrFiles.size(), 3u) << channel.m_nChannel;
    EXPECT_EQ(recording_.Audio().m_arrFiles.size(), 3u);
    EXPECT_EQ(recording_.FirstTitle(), card_.recordings[0].title);
    EXPECT_EQ(recording_.LastTitle(), card_.recordings[2].title);
    EXPECT_EQ(recording_.EndMs(), card_.recordings[2].Channel(0)->frames.back().fields.wallMs);

    // Starting from the middle file takes the rest of the row only.
    CBasicLoadProgress again;
    CDriveRecInfo middle;
    // The load starts from recording 1 on channel 2, so only files 1 and 2 of the row remain, and
    // the key channel follows the channel of the starting path.
    ASSERT_TRUE(middle.StartLoadNormal(VideoPath(1, 2),
                                       NormalGroupFrom(VideoPath(1, 2), NormalList(2)), &again));
    middle.WaitForLoad();
    EXPECT_EQ(middle.Channel(2).m_arrFiles.size(), 2u);
    EXPECT_EQ(middle.KeyChannel(), 2);
}

TEST_F(TimelineTest, KeyChannelOfNormalRecordingReportsFileChanges) {
    auto group = NormalDesc(0, 2, 2);
    // At 2 pictures a second the files hold few frames. Stepping once per frame of the first file
    // passes its last frame into file 1.
    group.fps = 2;
    Write({group});
    LoadNormal(VideoPath(0, 1), 1);
    ASSERT_TRUE(recording_.GotoTime(recording_.BeginMs()));
    const int firstFileFrames = recording_.Channel(1).m_arrFiles[0].m_nFrameCount;
    // Cleared so that only the notices caused by the steps below are counted.
    notices_.channels.clear();
    for (int i = 0; i < firstFileFrames; ++i)
        ASSERT_TRUE(recording_.StepNextFrame());
    EXPECT_EQ(recording_.Channel(1).m_nCurFile, 1);
    EXPECT_EQ(recording_.Channel(0).m_nCurFile, 1);
    EXPECT_EQ(notices_.channels, std::vector<int>{1}); // only the key channel tells
}

TEST_F(TimelineTest, EventMarkerLoadsTheNormalPicturesAroundItsTime) {
    auto normal = NormalDesc(0, 1, 40);
    normal.markers = {{20, 2, 0}};
    Write({normal});
    ASSERT_FALSE(card_.recordings[0].markers.empty());
    const std::string marker = card_.recordings[0].markers[0].string();
    LoadEvent(marker);
    EXPECT_NE(loader_.LoadState(), kLoadStateFailed);
    // The marker's title time, in seconds, is converted to ms. The loaded span is that time
    // widened by the two window constants.
    const std::int64_t title = *TitleTimeToSeconds(TitleOfPath(marker)) * 1000;
    EXPECT_EQ(recording_.BeginMs(), title - kMarkerWindowBeforeMs);
    EXPECT_EQ(recording_.EndMs(), title + kMarkerWindowAfterMs);
    EXPECT_LT(recording_.BeginMs(), recording_.EndMs());
    for (const auto& channel : recording_.Channels())
        EXPECT_EQ(channel.m_arrFiles.size(), 1u);
    ASSERT_TRUE(recording_.GotoTime(title));
    // GotoTime on the marker time lands the key channel within one second of it.
    EXPECT_LE(std::abs(CurrentMs(recording_.KeyChannel()) - title), 1000);
}

TEST_F(TimelineTest, CancelStopsBetweenChannelsAndStillPostsOnce) {
    Write({EventDesc(0)});
    // The cancel state is set before the load, which checks it between channels. Channel 0 is
    // loaded, but the later channels and the sound are not.
    loader_.SetLoadState(kLoadStateCancel);
    LoadEvent(VideoPath(0, 0));
    EXPECT_EQ(loader_.LoadState(), kLoadStateCancel);
    EXPECT_EQ(recording_.Channel(0).m_arrFiles.size(), 1u);
    for (int channel = 1; channel < 4; ++channel)
        EXPECT_TRUE(recording_.Channel(channel).m_arrFiles.empty());
    EXPECT_TRUE(recording_.Audio().m_arrFiles.empty());
}

TEST_F(TimelineTest, ReloadEmptiesTheChannelsAndDestructionWaitsForTheThread) {
    Write({EventDesc(0), EventDesc(20, {true, false, false, false})});
    LoadEvent(VideoPath(0, 0));
    CBasicLoadProgress second;
    // The second load, of an event on channel 0 only, empties channel 1, which the first load had
    // filled.
    ASSERT_TRUE(recording_.StartLoadEvent(VideoPath(1, 0), &second));
    recording_.WaitForLoad();
    EXPECT_TRUE(recording_.Channel(1).m_arrFiles.empty());
    EXPECT_EQ(recording_.Channel(0).m_arrFiles.size(), 1u);

    CBasicLoadProgress third;
    {
        CDriveRecInfo shortLived;
        // The destructor runs while the load may still be going. It waits for the load thread, so
        // the completion reaches third before third is destroyed.
        shortLived.StartLoadEvent(VideoPath(0, 0), &third);
    } // joined here, with third still alive
    EXPECT_EQ(third.CompletionCount(), 1);
}

TEST_F(TimelineTest, JpegChannelsMakeVideoKindOne) {
    auto event = EventDesc(0, {true, true, false, false});
    event.codec = Codec::Jpeg;
    Write({event});
    LoadEvent(VideoPath(0, 0));
    EXPECT_EQ(recording_.VideoKind(), kVideoKindJpeg);
    // The JPEG channels are checked at a time that is not on a frame: the picture taken is the
    // first at or after it, less than 200 ms later, and it is handed to the pane at a width of
    // 360.
    ASSERT_TRUE(recording_.GotoTime(recording_.BeginMs() + 450));
    // The first JPEG picture at or after the time.
    EXPECT_GE(CurrentMs(0), recording_.BeginMs() + 450);
    EXPECT_LT(CurrentMs(0), recording_.BeginMs() + 450 + 200);
    EXPECT_TRUE(recording_.LastShow(0).handedPicture);
    ASSERT_FALSE(panes_.Of(0).empty());
    EXPECT_EQ(panes_.Of(0).back().width, 360);
}

} // namespace
} // namespace trevix::test
