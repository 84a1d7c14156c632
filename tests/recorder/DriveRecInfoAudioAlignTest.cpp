#include "tests/recorder/DriveRecInfoTestSupport.h"

#include "codec/G711.h"

namespace trevix::test {
namespace {

using namespace std::chrono_literals;

// The sound the recording feeds: placed by the play clock after a seek, then one second after
// the other without a gap or a repeat, across the files of a group, and silent where the sound
// ends.
class AudioFeedTest : public TimelineTest {
protected:
    void LoadEventWithSound() {
        auto event = EventDesc(0, {true, false, false, false});
        event.postSeconds = 8;
        Write({event});
        LoadEvent(VideoPath(0, 0));
        ReadTrack();
    }
    // A normal group of two files of 8 s each.
    void LoadGroupWithSound() {
        Write({NormalDesc(0, 2, 8, {true, false, false, false})});
        LoadNormal(VideoPath(0, 0), 0);
        ASSERT_EQ(recording_.Audio().m_arrFiles.size(), 2u);
        ReadTrack();
    }

    // A track of its own on the recording's sound files, read without moving the feed.
    CDriveRecAudio OwnTrack() const {
        CDriveRecAudio track;
        for (const CInfoAdxFile& file : recording_.Audio().m_arrFiles)
            EXPECT_TRUE(track.AddFile(file.GetDataPath()));
        return track;
    }

    // The card's samples of the whole track, block after block (the card's blocks follow on).
    void ReadTrack() {
        CDriveRecAudio audio = OwnTrack();
        ASSERT_FALSE(audio.m_arrFiles.empty());
        trackStart_ = ToRecorderMs(audio.m_arrFiles[0].m_pFrames.at(0).stTime);
        for (int file = 0; file < static_cast<int>(audio.m_arrFiles.size()); ++file)
            for (int frame = 0;
                 frame < audio.m_arrFiles[static_cast<std::size_t>(file)].m_nFrameCount; ++frame) {
                const auto alaw = audio.ReadBlock(file, frame);
                ASSERT_EQ(alaw.size(), kAudioBlockSamples);
                std::vector<std::int16_t> pcm(alaw.size());
                DecodeALawInto(alaw, pcm);
                track_.insert(track_.end(), pcm.begin(), pcm.end());
            }
        ASSERT_TRUE(std::ranges::any_of(track_, [](std::int16_t s) { return s != 0; }));
    }
    // The track's samples for count samples from timeMs on.
    std::vector<std::int16_t> Track(std::int64_t timeMs, std::size_t count) const {
        const auto from = static_cast<std::size_t>((timeMs - trackStart_) * 8);
        EXPECT_LE(from + count, track_.size());
        return {track_.begin() + static_cast<std::ptrdiff_t>(from),
                track_.begin() +
                    static_cast<std::ptrdiff_t>(std::min(from + count, track_.size()))};
    }
    std::int64_t TrackEnd() const {
        return trackStart_ + static_cast<std::int64_t>(track_.size()) / 8;
    }
    std::int64_t BlockMs(int file, int frame) const {
        return ToRecorderMs(recording_.Audio()
                                .m_arrFiles.at(static_cast<std::size_t>(file))
                                .m_pFrames.at(static_cast<std::size_t>(frame))
                                .stTime);
    }

    // The second fed for an output that starts it `lead` after the clock stands at clockMs.
    std::vector<std::int16_t> FeedAt(std::int64_t clockMs, std::chrono::milliseconds lead = 0ms) {
        status_.SetShownTimeMs(clockMs);
        const auto fed = recording_.FeedAudio(lead);
        EXPECT_EQ(fed.droppedSamples, 0u);
        if (!fed.HasData())
            return {};
        EXPECT_EQ(fed.samples.size(), kAudioSecondBytes);
        return {fed.samples.begin(), fed.samples.end()};
    }

    std::int64_t trackStart_ = 0;
    std::vector<std::int16_t> track_;
};

TEST_F(AudioFeedTest, ASeekPlacesTheSoundAtTheClockAndTheSecondsFollowOnWithoutGapOrRepeat) {
    LoadEventWithSound();
    const std::int64_t block = BlockMs(0, 20);
    ASSERT_TRUE(recording_.SeekAudio(block + 40));
    EXPECT_EQ(FeedAt(block + 40), Track(block + 40, 8000));
    EXPECT_EQ(recording_.LastFedAudioTime(), block);

    // The output asks for the next second a second ahead; the clock read 12 ms late does not
    // move the sound, which goes on where the last second ended.
    EXPECT_EQ(FeedAt(block + 52, 1000ms), Track(block + 1040, 8000));
    EXPECT_EQ(FeedAt(block + 1040, 1000ms), Track(block + 2040, 8000));
}

TEST_F(AudioFeedTest, AClockFarFromTheSoundPlacesItAnew) {
    LoadEventWithSound();
    const std::int64_t block = BlockMs(0, 10);
    ASSERT_TRUE(recording_.SeekAudio(block));
    FeedAt(block);
    // The sound would go on at block + 1000; the clock asks for 1060 ms further.
    EXPECT_EQ(FeedAt(block + 2060), Track(block + 2060, 8000));
    // ... or 500 ms earlier.
    EXPECT_EQ(FeedAt(block + 2560), Track(block + 2560, 8000));
}

TEST_F(AudioFeedTest, BeforeTheFirstBlockTheSoundWaitsInSilenceForItsTime) {
    LoadEventWithSound();
    ASSERT_TRUE(recording_.SeekAudio(trackStart_ - 500));
    std::vector<std::int16_t> expected(4000, 0);
    const auto head = Track(trackStart_, 4000);
    expected.insert(expected.end(), head.begin(), head.end());
    EXPECT_EQ(FeedAt(trackStart_ - 500), expected);
    EXPECT_EQ(FeedAt(trackStart_ + 500), Track(trackStart_ + 500, 8000));
    // A second that lies wholly before the sound has no samples.
    ASSERT_TRUE(recording_.SeekAudio(trackStart_ - 1500));
    EXPECT_TRUE(FeedAt(trackStart_ - 1500).empty());
}

TEST_F(AudioFeedTest, TheSoundGoesOnAcrossTheFilesOfAGroup) {
    LoadGroupWithSound();
    const std::int64_t boundary = BlockMs(1, 0);
    // A second read from one second before the second file ends on the first file's last
    // block: the cursor then stands on the second file's first block.
    CDriveRecAudio audio = OwnTrack();
    ASSERT_TRUE(audio.SeekTo(boundary - 1000));
    ASSERT_EQ(audio.ReadSecond(audio.m_nCurFile, -1).size(), kAudioSecondBytes);
    EXPECT_EQ(audio.m_nCurFile, 1);
    EXPECT_EQ(audio.m_arrFiles[1].m_nCurFrame, 0);

    // Playing from 3 s before the change of file: five seconds without a gap.
    const std::int64_t start = boundary - 3000;
    ASSERT_TRUE(recording_.SeekAudio(start));
    std::vector<std::int16_t> heard;
    for (int second = 0; second < 5; ++second) {
        const auto fed = FeedAt(start + second * 1000);
        ASSERT_EQ(fed.size(), kAudioSecondBytes) << "second " << second;
        heard.insert(heard.end(), fed.begin(), fed.end());
    }
    EXPECT_TRUE(heard == Track(start, 40000));
}

TEST_F(AudioFeedTest, AfterTheLastBlockTheSoundIsSilentNotAConstantLevel) {
    LoadEventWithSound();
    const std::int64_t end = TrackEnd();
    ASSERT_TRUE(recording_.SeekAudio(end - 250));
    const auto fed = FeedAt(end - 250);
    ASSERT_EQ(fed.size(), kAudioSecondBytes);
    EXPECT_EQ(std::vector(fed.begin(), fed.begin() + 2000), Track(end - 250, 2000));
    EXPECT_TRUE(std::all_of(fed.begin() + 2000, fed.end(), [](std::int16_t s) { return s == 0; }));

    // The second read from the last three blocks leaves the other seven slots silent too.
    CDriveRecAudio audio = OwnTrack();
    ASSERT_TRUE(audio.SeekTo(end - 300));
    const auto alaw = audio.ReadSecond(audio.m_nCurFile, -1);
    ASSERT_EQ(alaw.size(), kAudioSecondBytes);
    EXPECT_TRUE(std::all_of(alaw.begin() + 2400, alaw.end(),
                            [](std::uint8_t code) { return ALawToLinear(code) == 8; }));
    EXPECT_EQ(audio.m_arrFiles.back().m_nCurFrame, -1);
}

} // namespace
} // namespace trevix::test
