/*
 * Tests CDriveRecChannel, the file-time readers and CDriveRecAudio against recordings written here
 * into a temporary folder, under UTC. WriteVideoPair builds a data file of blocks and a matching
 * index of records ending in a trailer; the fixture adds files to channel_ and opens the first,
 * then the tests step by frame, by time and by key picture across file boundaries, read raw
 * blocks, and load the files whose times overlap a range. Audio files repeat one byte value per
 * file so the source of each byte in a read second can be checked.
 */
#include "recorder/DriveRecChannel.h"
#include "recorder/CardLayout.h"
#include "recorder/DriveRecAudio.h"

#include "tests/support/RecorderFileBytes.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace trevix {
namespace {

using test::Time;

// Counts file-change notices together with the channel number passed to them.
class NoticeSpy : public IChannelFileNotice {
public:
    MOCK_METHOD(void, OnKeyChannelFileChanged, (int channel), (override));
};

// Frame types of a file, one picture every 100 ms from startSecond.
struct FileDesc {
    std::string title;
    int startSecond = 0;
    // One digit per frame giving its type; in these tests 2 is the key picture the key-frame moves
    // land on, 3 a frame between, and 1 a JPEG picture, which also sets the trailer codec to 1
    // instead of 2.
    std::string types; // e.g. "2332" (JPEG files: "11")
};

// Writes title.vdd and title.vdx into folder; returns the data path.
std::string WriteVideoPair(const test::TempDir& dir, const std::string& folder,
                           const FileDesc& desc, bool withIndex = true) {
    std::string data, index;
    for (std::size_t i = 0; i < desc.types.size(); ++i) {
        // Frames are 100 ms apart: startSecond 10 and i = 2 give 10200 ms, stored as minute 0,
        // second 10, millisecond 200 of 07:00.
        const int ms = desc.startSecond * 1000 + static_cast<int>(i) * 100;
        test::VideoBlock block;
        block.time = Time(2024, 5, 6, 7, ms / 60000, ms / 1000 % 60, ms % 1000);
        block.type = static_cast<std::uint8_t>(desc.types[i] - '0');
        block.payload = 50 + i;
        test::VideoRecord record;
        // The record's offset is the data length before the block and its size the growth after
        // it, so each index entry points exactly at its block.
        record.offset = static_cast<std::uint32_t>(data.size());
        data += test::VideoBlockBytes(block);
        record.size = static_cast<std::uint32_t>(data.size() - record.offset);
        record.time = block.time;
        record.type = block.type;
        index += test::VideoRecordBytes(record);
    }
    data += "\xFF\xD8\xFF\xFE"; // so the data-file scan also takes the last picture
    test::Trailer trailer;
    trailer.count = static_cast<std::uint32_t>(desc.types.size());
    trailer.codec = desc.types.find('1') != std::string::npos ? 1 : 2;
    index += test::TrailerBytes(trailer);
    const auto path = dir.Write(folder + "/" + desc.title + ".vdd", data);
    // Without the index the readers have only the data file to scan for frames and times.
    if (withIndex)
        dir.Write(folder + "/" + desc.title + ".vdx", index);
    return path.string();
}

class DriveRecChannelTest : public ::testing::Test {
protected:
    // Files are added in the given order and file 0 is opened; an ASSERT failure here only returns
    // from this helper.
    void AddFiles(const std::vector<FileDesc>& descs) {
        for (const auto& desc : descs)
            ASSERT_TRUE(channel_.AddFile(WriteVideoPair(dir_, "ch2/normal", desc)));
        ASSERT_TRUE(channel_.OpenFile(0));
    }
    // Seconds past 60 carry into the minute, matching how WriteVideoPair builds frame times.
    std::int64_t Ms(int second, int ms = 0) {
        return ToRecorderMs(Time(2024, 5, 6, 7, second / 60, second % 60, ms));
    }

    // Members are built in declaration order, so the UTC zone is set before any time is written or
    // converted.
    test::ScopedTimeZone zone_{"UTC"};
    test::TempDir dir_;
    // Channel number 1 is what the notice test expects OnKeyChannelFileChanged to receive.
    CDriveRecChannel channel_{1};
};

TEST_F(DriveRecChannelTest, EmptyChannelAnswersFalseEverywhere) {
    EXPECT_FALSE(channel_.NextFrame());
    EXPECT_FALSE(channel_.PrevFrame());
    EXPECT_FALSE(channel_.NextKeyFrameAfter(0));
    EXPECT_FALSE(channel_.PrevKeyFrame());
    EXPECT_FALSE(channel_.NextFrameAfter(0));
    EXPECT_FALSE(channel_.PrevFrameBefore(Ms(10)));
    EXPECT_FALSE(channel_.OpenFile(0));
    EXPECT_TRUE(channel_.ReadFrameData(0, 10).empty());
    EXPECT_TRUE(channel_.ReadFrameAt(0).empty());
    // Without files both titles come back as ten zeros and the time span as a zeroed time.
    EXPECT_EQ(channel_.GetFileTitles().first, "0000000000");
    EXPECT_EQ(channel_.GetFileTitles().second, "0000000000");
    EXPECT_EQ(channel_.GetTimeSpan().first.wYear, 0);
}

TEST_F(DriveRecChannelTest, SteppingOverAFileEndTellsTheNoticeOnce) {
    // File a has three frames, file b two.
    AddFiles({{"0000000001,a", 0, "233"}, {"0000000002,b", 10, "23"}});
    NoticeSpy spy;
    channel_.SetFileNotice(&spy);
    // One notice when NextFrame crosses from a into b and one when PrevFrame crosses back.
    EXPECT_CALL(spy, OnKeyChannelFileChanged(1)).Times(2);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(channel_.NextFrame());
    EXPECT_EQ(channel_.m_nCurFile, 0);
    // The fourth step leaves a's last frame and lands on b's first.
    ASSERT_TRUE(channel_.NextFrame());
    EXPECT_EQ(channel_.m_nCurFile, 1);
    EXPECT_EQ(channel_.CurrentFrameIndex(), 0);
    ASSERT_TRUE(channel_.NextFrame());
    EXPECT_FALSE(channel_.NextFrame()); // no file after the last
    EXPECT_EQ(channel_.CurrentFrameIndex(), 1);
    ASSERT_TRUE(channel_.PrevFrame());
    ASSERT_TRUE(channel_.PrevFrame()); // back into the first file, at its last frame
    EXPECT_EQ(channel_.m_nCurFile, 0);
    EXPECT_EQ(channel_.CurrentFrameIndex(), 2);
}

TEST_F(DriveRecChannelTest, MovesByTimeAndKeyPicture) {
    // a holds key pictures at 0 and 300 ms, b one at 10.2 s; the other frames sit at the 100 ms
    // steps between.
    AddFiles({{"0000000001,a", 0, "2332"}, {"0000000002,b", 10, "332"}});
    ASSERT_TRUE(channel_.NextKeyFrameAfter(0));
    EXPECT_EQ(channel_.CurrentFrameIndex(), 0);
    // The move goes to the first key picture strictly after the time, so 0 ms skips the frame at 0
    // and lands on index 3 at 300 ms.
    ASSERT_TRUE(channel_.NextKeyFrameAfter(Ms(0, 0)));
    EXPECT_EQ(channel_.CurrentFrameIndex(), 3);
    // After 300 ms no key picture is left in a, so the move crosses into b's index 2 at 10.2 s.
    ASSERT_TRUE(channel_.NextKeyFrameAfter(Ms(0, 300)));
    EXPECT_EQ(channel_.m_nCurFile, 1);
    EXPECT_EQ(channel_.CurrentFrameIndex(), 2);
    // From the last key picture there is no later one, so even time 0 fails.
    EXPECT_FALSE(channel_.NextKeyFrameAfter(0));

    // 10.05 s lies after b's first frame at 10.0 s, which is taken; strictly before 10.0 s the
    // nearest frame is a's last, at 300 ms.
    ASSERT_TRUE(channel_.PrevFrameBefore(Ms(10, 50)));
    EXPECT_EQ(channel_.CurrentFrameIndex(), 0);
    ASSERT_TRUE(channel_.PrevFrameBefore(Ms(10, 0)));
    EXPECT_EQ(channel_.m_nCurFile, 0);
    EXPECT_EQ(channel_.CurrentFrameIndex(), 3);
    // The first frame after 10.1 s is b's index 2 at 10.2 s.
    ASSERT_TRUE(channel_.NextFrameAfter(Ms(10, 100)));
    EXPECT_EQ(channel_.m_nCurFile, 1);
    EXPECT_EQ(channel_.CurrentFrameIndex(), 2);

    ASSERT_TRUE(channel_.PrevKeyFrame()); // nearest earlier intra: previous file's last
    EXPECT_EQ(channel_.m_nCurFile, 0);
    EXPECT_EQ(channel_.CurrentFrameIndex(), 3);
    ASSERT_TRUE(channel_.PrevKeyFrame());
    EXPECT_EQ(channel_.CurrentFrameIndex(), 0);
    EXPECT_FALSE(channel_.PrevKeyFrame()); // first intra of the first file
    // A failed move leaves the current index at -1, not at the frame it started from.
    EXPECT_EQ(channel_.CurrentFrameIndex(), -1);
}

TEST_F(DriveRecChannelTest, PrevKeyFrameOfJpegIsThePreviousPicture) {
    AddFiles({{"0000000001,a", 0, "111"}});
    // Setting the frame index directly makes the move start from the third picture.
    channel_.CurrentFile()->m_nCurFrame = 2;
    ASSERT_TRUE(channel_.PrevKeyFrame());
    EXPECT_EQ(channel_.CurrentFrameIndex(), 1);
}

TEST_F(DriveRecChannelTest, ReadsBlocksAndRejectsRangesPastTheFile) {
    AddFiles({{"0000000001,a", 0, "23"}});
    const FRAMEINFOVIDEO frame = *channel_.m_arrFiles[0].GetFrameInfo(1);
    // Frame 1's block is read by its own offset and size from the index.
    const auto block = channel_.ReadFrameData(frame.dwOffset, frame.dwSize);
    ASSERT_EQ(block.size(), frame.dwSize);
    EXPECT_EQ(block[0], 0xFF);
    EXPECT_EQ(block[3], 0xFE);
    // m_nLastSize holds the length of the last successful read.
    EXPECT_EQ(channel_.m_nLastSize, static_cast<int>(frame.dwSize));
    // Both reads run past the end of the file; they return empty and the buffer stays at its
    // initial size instead of growing to the requested 4000000000 bytes.
    EXPECT_TRUE(channel_.ReadFrameData(frame.dwOffset, 4000000000u).empty());
    EXPECT_TRUE(channel_.ReadFrameData(4000000000u, 10).empty());
    EXPECT_EQ(channel_.m_nBufSize, kInitialFrameBufferSize);

    // ReadFrameAt(0, 1) must give the same bytes as frame 1 read by offset, while (0, 5) names a
    // frame this two-frame file lacks.
    const auto copy = channel_.ReadFrameAt(0, 1);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), block.begin(), block.end()));
    EXPECT_TRUE(channel_.ReadFrameAt(0, 5).empty());
}

TEST_F(DriveRecChannelTest, SpanAndTitles) {
    AddFiles({{"0000000001,a", 0, "23"}, {"0000000002,b", 10, "233"}});
    // The span runs from a's first frame at 0 s to b's last at 10 s plus 2 × 100 ms.
    const auto [first, last] = channel_.GetTimeSpan();
    EXPECT_EQ(ToRecorderMs(first), Ms(0));
    EXPECT_EQ(ToRecorderMs(last), Ms(10, 200));
    EXPECT_EQ(channel_.GetFileTitles().first, "0000000001,a");
    EXPECT_EQ(channel_.GetFileTitles().second, "0000000002,b");
}

TEST_F(DriveRecChannelTest, LoadsTheFilesThatOverlapARange) {
    // Four files 20 s apart, each spanning 300 ms.
    WriteVideoPair(dir_, "ch1/event", {"0000000001,a", 0, "2333"});
    WriteVideoPair(dir_, "ch1/event", {"0000000002,b", 20, "2333"}, false); // data file only
    WriteVideoPair(dir_, "ch1/event", {"0000000003,c", 40, "2333"});
    WriteVideoPair(dir_, "ch1/event", {"0000000004,d", 60, "2333"});
    const std::string folder = (dir_.Path() / "ch1/event").string();
    // The range 20.2 s to 40.0 s overlaps b (20.0 to 20.3 s) and touches c at its first frame, so
    // both ends count; a and d lie outside, and b's times must come from its data file.
    ASSERT_TRUE(channel_.LoadFilesInRange(folder, Time(2024, 5, 6, 7, 0, 20, 200),
                                          Time(2024, 5, 6, 7, 0, 40)));
    ASSERT_EQ(channel_.m_arrFiles.size(), 2u);
    EXPECT_EQ(channel_.GetFileTitles().first, "0000000002,b");
    EXPECT_EQ(channel_.GetFileTitles().second, "0000000003,c");

    CDriveRecChannel none;
    // A range with no file in it loads nothing and returns false.
    EXPECT_FALSE(none.LoadFilesInRange(folder, Time(2025, 1, 1), Time(2025, 1, 2)));

    CDriveRecChannel byName;
    // The titles differ from the files' after the comma, yet both files load.
    ASSERT_TRUE(byName.LoadFilesByName(folder, "0000000002,x", "0000000003,y"));
    EXPECT_EQ(byName.m_arrFiles.size(), 2u);
}

TEST_F(DriveRecChannelTest, ARangeTakesOnlyTheNewestStretchThatOverlapsIt) {
    // The recorder's clock went back before the last file: two stretches hold the range.
    WriteVideoPair(dir_, "ch1/event", {"0000000001,a", 20, "2333"});
    // Times run 20, 60, then back to 20 and 30 s, so a and b form one stretch and c and d the
    // newer one; a overlaps the range too but is left out.
    WriteVideoPair(dir_, "ch1/event", {"0000000002,b", 60, "2333"});
    WriteVideoPair(dir_, "ch1/event", {"0000000003,c", 20, "2333"});
    WriteVideoPair(dir_, "ch1/event", {"0000000004,d", 30, "2333"});
    const std::string folder = (dir_.Path() / "ch1/event").string();
    const std::vector<std::string> paths =
        FilesInTimeRange(folder, kVideoDataExt, Time(2024, 5, 6, 7, 0, 20, 200),
                         Time(2024, 5, 6, 7, 0, 40), ReadVideoFileTimes);
    // Paths come back in time order, c before d.
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(TitleOfPath(paths[0]), "0000000003,c");
    EXPECT_EQ(TitleOfPath(paths[1]), "0000000004,d");
}

TEST(VideoFileTimes, FromIndexOrDataFile) {
    test::ScopedTimeZone zone("UTC");
    test::TempDir dir;
    // Frames at 3.0 to 3.3 s.
    const std::string path = WriteVideoPair(dir, "ch1/event", {"1,a", 3, "2333"});
    SYSTEMTIME first, last;
    ASSERT_TRUE(ReadVideoFileTimes(path, first, last));
    EXPECT_EQ(first.wSecond, 3);
    EXPECT_EQ(last.wMilliseconds, 300);
    // An empty index makes the reader scan the data file, which still finds the last frame at 300
    // ms.
    dir.Write("ch1/event/1,a.vdx", "");
    ASSERT_TRUE(ReadVideoFileTimes(path, first, last));
    EXPECT_EQ(last.wMilliseconds, 300);
    // With no usable index and no frames in the data file there are no times to give.
    dir.Write("ch1/event/1,a.vdd", "nothing here");
    EXPECT_FALSE(ReadVideoFileTimes(path, first, last));
}

// Audio: blocks of one value per file so the slots show where they came from.
std::string WriteAudioPair(const test::TempDir& dir, const std::string& title, int blocks,
                           int startSecond, std::uint8_t value) {
    std::string data, index;
    for (int i = 0; i < blocks; ++i) {
        // Blocks are 100 ms apart, starting at startSecond.
        const int ms = startSecond * 1000 + i * 100;
        test::AudioRecord record;
        record.offset = static_cast<std::uint32_t>(data.size());
        record.time = Time(2024, 5, 6, 7, 0, ms / 1000, ms % 1000);
        data += test::AudioBlockBytes(record.time, value);
        index += test::AudioRecordBytes(record);
    }
    test::Trailer trailer;
    trailer.streamType = 2;
    trailer.codec = 101;
    trailer.count = static_cast<std::uint32_t>(blocks);
    dir.Write("audio/normal/" + title + ".adx", index + test::TrailerBytes(trailer));
    return dir.Write("audio/normal/" + title + ".add", data).string();
}

TEST(DriveRecAudio, ReadSecondContinuesIntoTheNextFileThenSilence) {
    test::ScopedTimeZone zone("UTC");
    test::TempDir dir;
    CDriveRecAudio audio;
    // a has 13 blocks from 0 s, b 12 blocks from 2 s; each block fills 800 bytes of a read second,
    // ten to a second.
    ASSERT_TRUE(audio.AddFile(WriteAudioPair(dir, "1,a", 13, 0, 0x11)));
    ASSERT_TRUE(audio.AddFile(WriteAudioPair(dir, "2,b", 12, 2, 0x22)));

    // Starting at a's block 10, blocks 10 to 12 give 3 × 800 bytes of 0x11 and b's blocks 0 to 6
    // the other 5600, leaving b at block 7.
    auto second = audio.ReadSecond(0, 10);
    ASSERT_EQ(second.size(), kAudioSecondBytes);
    EXPECT_EQ(second[0], 0x11);
    EXPECT_EQ(second[3 * 800 - 1], 0x11);
    EXPECT_EQ(second[3 * 800], 0x22);
    EXPECT_EQ(second[7999], 0x22);
    EXPECT_EQ(audio.m_nCurFile, 1);
    EXPECT_EQ(audio.m_arrFiles[1].m_nCurFrame, 7);

    // -1 continues from the current position: b's blocks 7 to 11 fill 5 × 800 bytes and silence
    // pads the rest, after which b has no current block.
    second = audio.ReadSecond(1, -1); // five blocks left, then silence
    ASSERT_EQ(second.size(), kAudioSecondBytes);
    EXPECT_EQ(second[5 * 800 - 1], 0x22);
    EXPECT_EQ(second[5 * 800], kALawSilence);
    EXPECT_EQ(audio.m_arrFiles[1].m_nCurFrame, -1);
    // With nothing left, or a file index past the two files, the read is empty.
    EXPECT_TRUE(audio.ReadSecond(1, -1).empty());
    EXPECT_TRUE(audio.ReadSecond(5, 0).empty());

    // 2.45 s falls in b's block 4, which starts at 2.4 s.
    ASSERT_TRUE(audio.SeekTo(ToRecorderMs(Time(2024, 5, 6, 7, 0, 2, 450))));
    EXPECT_EQ(audio.m_nCurFile, 1);
    EXPECT_EQ(audio.m_arrFiles[1].m_nCurFrame, 4);
}

TEST(DriveRecAudio, TruncatedDataFileFailsTheRead) {
    test::ScopedTimeZone zone("UTC");
    test::TempDir dir;
    CDriveRecAudio audio;
    const std::string path = WriteAudioPair(dir, "1,a", 10, 0, 0x11);
    ASSERT_TRUE(audio.AddFile(path));
    // Cutting the file well short of its ten blocks makes the one-second read fail as a whole
    // instead of returning part of it.
    std::filesystem::resize_file(path, 820 * 5 + 100);
    EXPECT_TRUE(audio.ReadSecond(0, 0).empty());
}

TEST(DriveRecAudio, FilesInRangeUseTheDataFileWithoutIndex) {
    test::ScopedTimeZone zone("UTC");
    test::TempDir dir;
    // Each file spans 3 s, a from 0 s and b from 10 s, and b loses its index.
    WriteAudioPair(dir, "1,a", 30, 0, 1);
    WriteAudioPair(dir, "2,b", 30, 10, 2);
    std::filesystem::remove(dir.Path() / "audio/normal/2,b.adx");
    SYSTEMTIME first, last;
    ASSERT_TRUE(ReadAudioFileTimes((dir.Path() / "audio/normal/2,b.add").string(), first, last));
    EXPECT_EQ(first.wSecond, 10);
    CDriveRecAudio audio;
    // Only b overlaps 11 to 12 s, and it loads from its data file alone.
    ASSERT_TRUE(audio.LoadFilesInRange((dir.Path() / "audio/normal").string(),
                                       Time(2024, 5, 6, 7, 0, 11), Time(2024, 5, 6, 7, 0, 12)));
    ASSERT_EQ(audio.m_arrFiles.size(), 1u);
    EXPECT_EQ(audio.m_arrFiles[0].m_nFrameCount, 29); // scanned: the last block is not taken
}

} // namespace
} // namespace trevix
