// AVI and MP4 exports of generated recordings as real players read them: the streams, the
// pictures with their display drawn in, the sound in step with the pictures, gaps in the
// recording, cancel, a full disk, the 2 x 2 MP4 and memos.
#include "export/AviExport.h"

#include "catalogue/SearchListRows.h"
#include "codec/PictureFilters.h"
#include "recorder/DriveRecInfo.h"
#include "recorder/PlayWindows.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace trevix {
namespace {

using test::DecodeErrors;
using test::Probe;
using test::RunCommand;

// Runs a shell command and turns its captured output into bytes. With ffmpeg writing raw bgr24 to
// standard output, this gives width*height*3 bytes for each picture read.
std::vector<std::uint8_t> Raw(const std::string& command) {
    const std::string text = RunCommand(command).output;
    return {text.begin(), text.end()};
}

// PSNR in dB of two equal-sized byte buffers. Squared differences are summed, and 255²·n/sum goes
// through log10, which equals 255²/MSE. Different sizes or empty input give 0, so any threshold
// check fails. Identical buffers give 99 instead of dividing by zero. Example: four bytes each off
// by 1 give sum 4 and 10·log10(65025) ≈ 48.1.
double Psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Draws a white box into the top left corner, as a stand-in for the panes' display.
class BoxOverlay final : public IAviOverlay {
public:
    // Counts calls and keeps the frame time in recorder milliseconds, so a test can match the call
    // count against the pictures written. The last three arguments are ignored.
    void Draw(std::span<std::uint8_t> bgr, int width, int height, const PaneFrame& frame,
              std::uint8_t, std::uint8_t, bool) override {
        ++calls;
        lastTimeMs = ToRecorderMs(frame.time);
        Box(bgr, width, height);
    }
    // Fills at most 16 rows and 32 pixels (three bytes each) with white, clamped to the picture's
    // size. The same box is drawn into the expected pictures, so both sides of a comparison carry
    // it.
    static void Box(std::span<std::uint8_t> bgr, int width, int height) {
        for (int y = 0; y < std::min(height, 16); ++y)
            std::fill_n(bgr.begin() + y * width * 3, std::min(width, 32) * 3, 255);
    }
    int calls = 0;
    std::int64_t lastTimeMs = 0;
};

class AviExportTest : public ::testing::Test {
protected:
    // Writes a card from the description, prefixed with a fixed start time, and loads the
    // recording at the given index, waiting until the load ends. A Normal recording gets the
    // first-channel file of every written recording as its group; any other kind loads as an
    // event. It then creates the output folder and sets the choice to "clip" over the whole
    // recording.
    void Load(const std::string& desc, int recording = 0) {
        mkcard::CardDesc card;
        card.autoLogs = false;
        ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n" + desc, card), "");
        card_ = mkcard::WriteCard(card, dir_.Path() / "card");
        ASSERT_TRUE(card_.Ok()) << card_.error;
        // at() throws if the description wrote fewer recordings than the index asks for.
        const auto& written = card_.recordings.at(static_cast<std::size_t>(recording));
        const std::string path = written.channels.front().data.string();
        if (written.kind == mkcard::RecordingKind::Normal) {
            std::vector<std::string> group;
            for (const auto& each : card_.recordings)
                group.push_back(each.channels.front().data.string());
            ASSERT_TRUE(recording_.StartLoadNormal(path, NormalGroupFrom(path, group), &loader_));
        } else {
            ASSERT_TRUE(recording_.StartLoadEvent(path, &loader_));
        }
        recording_.WaitForLoad();
        out_ = dir_.Path() / "out";
        std::filesystem::create_directories(out_);
        choice_.folder = out_;
        choice_.name = "clip";
        choice_.span = {recording_.BeginMs(), recording_.EndMs()};
    }
    // Each export uses the fixture's overlay, the shared cancel flag and progress_, which stays
    // null unless a test sets it.
    AviExportOutcome Export() {
        AviExportTools tools;
        tools.overlay = &overlay_;
        tools.progress = progress_;
        return ExportRecordingAvi(recording_, choice_, tools, cancel_);
    }
    // Counts every entry in the output folder, so tests can check that no partial or temporary
    // file remains beside the results.
    std::size_t FilesInOut() const {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(out_), {}));
    }

    // UTC for the fixture's lifetime, so file names built from recording times do not depend on
    // the machine's zone.
    test::ScopedTimeZone zone_{"UTC"};
    test::TempDir dir_;
    mkcard::WrittenCard card_;
    CBasicLoadProgress loader_;
    CDriveRecInfo recording_;
    std::filesystem::path out_;
    AviExportChoice choice_;
    BoxOverlay overlay_;
    IAviProgress* progress_ = nullptr;
    std::atomic<bool> cancel_{false};
};

TEST_F(AviExportTest, SpanAtALowerRateGivesMotionJpegWithItsDisplayAndALawSound) {
    Load("event pre=5 post=5 codec=mpeg4 size=720x240 fps=15 channels=12 audio=tone\n");
    choice_.chosenRate = 5;
    const AviExportOutcome outcome = Export();
    ASSERT_FALSE(outcome.error);
    // channels=12 gives two cameras, so two files come out, named after the choice name and the
    // camera.
    ASSERT_EQ(outcome.files.size(), 2u);
    const AviFileResult& front = outcome.files[0];
    EXPECT_EQ(front.path, out_ / "clip_Front.avi");
    EXPECT_EQ(outcome.files[1].path, out_ / "clip_Interior.avi");
    EXPECT_EQ(FilesInOut(), 2u);
    // About 10 s at 5 a second; the fields are line-doubled into full frames.
    EXPECT_NEAR(front.frames, 50, 2);
    // The fields of 240 lines come out as 480-line frames. There is one video packet per frame,
    // and one A-law packet per second of sound.
    EXPECT_EQ(Probe(front.path, "stream=codec_name,width,height,r_frame_rate,nb_read_packets"),
              "mjpeg,720,480,5/1," + std::to_string(front.frames) + "\npcm_alaw,0/0," +
                  std::to_string(front.audioSeconds) + "\n");
    EXPECT_NEAR(front.audioSeconds, 10, 1);
    EXPECT_EQ(DecodeErrors(front.path), "");

    // The first picture is the decoded recorder picture, doubled, with the display drawn in.
    CFrameDecoder decoder;
    const CDriveRecChannel& channel = recording_.Channel(0);
    // Expected first picture: frame 0 of file 0, line-doubled from 720x240 to 720x480 with the box
    // drawn in. The 30 dB threshold leaves room for the Motion-JPEG re-encoding.
    const DecodedFrame first = decoder.Decode(channel, {0, 0}, PictureOptions{});
    std::vector<std::uint8_t> expected(first.pixels.size() * 2);
    ASSERT_TRUE(DoubleLines(first.width, first.height, first.pixels, expected));
    BoxOverlay::Box(expected, 720, 480);
    const auto decoded = Raw("ffmpeg -v error -i '" + front.path.string() +
                             "' -frames:v 1 -f rawvideo -pix_fmt bgr24 -");
    EXPECT_GT(Psnr(decoded, expected), 30.0);
    // The overlay runs exactly once per written picture across both files.
    EXPECT_EQ(overlay_.calls, front.frames + outcome.files[1].frames);
}

TEST_F(AviExportTest, SourceRateKeepsPicturesAndClicksWithinOneFrame) {
    Load("event pre=3 post=3 codec=mpeg4 size=360x240 fps=30 channels=1 audio=tone sync=1000\n");
    // lastRateItem keeps the source rate of 30 a second, so each flash must meet its click within
    // one frame, about 33 ms.
    choice_.lastRateItem = true;
    choice_.codec = AviCodec::Mpeg4;
    const AviExportOutcome outcome = Export();
    ASSERT_EQ(outcome.files.size(), 1u);
    const auto path = outcome.files[0].path;
    // Probe prints one line per stream; the first six characters hold only the first stream's
    // codec and its newline.
    EXPECT_EQ(Probe(path, "stream=codec_name").substr(0, 6), "mpeg4\n");
    EXPECT_EQ(DecodeErrors(path), "");

    // The flashes of the pictures and the clicks of the sound, as a player plays them.
    const test::SyncMarksSeen seen = test::FindSyncMarks(path, 30);
    const auto& flashes = seen.flashes;
    const auto& clicks = seen.clicks;
    ASSERT_GE(flashes.size(), 4u);
    // Equal counts let flashes and clicks pair off by index.
    ASSERT_EQ(flashes.size(), clicks.size());
    for (std::size_t i = 0; i < flashes.size(); ++i)
        EXPECT_NEAR(flashes[i], clicks[i], 1.0 / 30) << i;
}

TEST_F(AviExportTest, MissingFileInTheMiddleKeepsTheRestInStep) {
    // Three files of 4 s at 10 a second make 12 s. The middle file is deleted after loading, yet
    // its 4 s must still be filled so that later pictures keep their times.
    Load("normal files=3 seconds=4 codec=jpeg size=360x240 fps=10 channels=1 audio=tone\n");
    // The middle file went missing after loading: its pictures cannot be read.
    std::filesystem::remove(card_.recordings[1].Channel(0)->data);
    choice_.chosenRate = 10;
    const AviExportOutcome outcome = Export();
    ASSERT_EQ(outcome.files.size(), 1u);
    const auto path = outcome.files[0].path;
    EXPECT_EQ(DecodeErrors(path), "");
    // Twelve seconds of slots and of sound; the last picture lies where the recording has it.
    EXPECT_NEAR(outcome.files[0].frames, 120, 2);
    EXPECT_NEAR(outcome.files[0].audioSeconds, 12, 1);
    const std::string times = Probe(path, "packet=pts_time -select_streams v");
    // rfind starts before the trailing newline, so it finds the newline ahead of the last pts_time
    // value. At 10 a second over 12 s, the last picture sits near 11.9 s.
    EXPECT_NEAR(std::stod(times.substr(times.rfind('\n', times.size() - 2) + 1)), 11.9, 0.15);
}

TEST_F(AviExportTest, CancelDuringTheSecondCameraKeepsTheFirstFile) {
    Load("event pre=2 post=2 codec=jpeg size=360x240 fps=5 channels=12 audio=none\n");
    // OnFileStart marks the second camera (channel 1). The flag is set once that camera reports
    // step 2 or more, and the || keeps it set afterwards.
    struct CancelInSecond final : IAviProgress {
        std::atomic<bool>& cancel;
        explicit CancelInSecond(std::atomic<bool>& flag) : cancel(flag) {}
        void OnFileStart(int channel, int) override { second = channel == 1; }
        void OnProgress(int step) override { cancel = cancel || (second && step >= 2); }
        bool second = false;
    } progress(cancel_);
    progress_ = &progress;
    const AviExportOutcome outcome = Export();
    // The unfinished second file is removed and the finished first one stays, so the folder holds
    // one entry.
    EXPECT_TRUE(outcome.cancelled);
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(outcome.files[0].path, out_ / "clip_Front.avi");
    EXPECT_EQ(FilesInOut(), 1u);
}

TEST_F(AviExportTest, FullDiskIsAnErrorAndLeavesNothing) {
    Load("event pre=5 post=5 codec=jpeg size=720x480 fps=15 channels=1 audio=tone\n");
    test::SmallDisk disk(out_, "200k");
    if (!disk.Mounted())
        GTEST_SKIP() << "needs root to mount a small disk";
    choice_.lastRateItem = true;
    choice_.quality = 100;
    const AviExportOutcome outcome = Export();
    // The disk is too small for the output: the export reports an error, lists no file and leaves
    // the folder empty.
    EXPECT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_EQ(FilesInOut(), 0u);
}

TEST_F(AviExportTest, Mp4GridHoldsEveryCameraAndStartsPlayingBeforeItLoads) {
    Load("event pre=2 post=2 codec=mpeg4 size=360x240 fps=10 channels=1234 audio=tone\n");
    choice_.codec = AviCodec::Mp4;
    choice_.chosenRate = 10;
    choice_.grid = true;
    const AviExportOutcome outcome = Export();
    ASSERT_EQ(outcome.files.size(), 1u);
    const auto path = outcome.files[0].path;
    EXPECT_EQ(path, out_ / "clip_All.mp4");
    // Four 360x240 cameras tiled 2 x 2 give 720x480. 40 frames are 4 s at 10 a second.
    EXPECT_EQ(Probe(path, "stream=codec_name,width,height"), "h264,720,480\naac\n");
    EXPECT_NEAR(outcome.files[0].frames, 40, 2);
    EXPECT_EQ(DecodeErrors(path), "");
    std::ifstream in(path, std::ios::binary);
    // The whole file is read as text so the positions of the two box names can be compared.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_LT(text.find("moov"), text.find("mdat")); // the index comes first
}

// The log's preview film: one picture a second where the log has samples, a picture flagged
// hidden stored as the panes' hidden-picture image.
TEST_F(AviExportTest, LogPreviewFilmTakesCoveredSecondsAndHidesFlaggedPictures) {
    Load("event pre=3 post=3 codec=jpeg size=360x240 fps=5 channels=1 audio=none\n");
    // A copy of the file list, so flagging its first frame leaves the loaded recording untouched.
    std::vector<CInfoVdxFile> files = recording_.Channel(0).m_arrFiles;
    files[0].m_pFrames[0].byFlags |= 0x01;
    AviExportTools tools;
    tools.pictures.hiddenPicture = QImage(8, 8, QImage::Format_RGB32);
    tools.pictures.hiddenPicture.fill(QColor(255, 0, 0));
    // The predicate covers 0 to 3999 ms after the start, so one picture a second gives exactly
    // four frames.
    const std::int64_t lastCovered = recording_.BeginMs() + 3999;
    const AviExportOutcome outcome = ExportLogPreviewAvi(
        files, 0, [&](std::int64_t ms) { return ms <= lastCovered; }, choice_, tools, cancel_);
    ASSERT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(outcome.files[0].frames, 4);
    // audio=none, so the preview carries no sound at all.
    EXPECT_EQ(outcome.files[0].audioSeconds, 0);
    EXPECT_EQ(Probe(outcome.files[0].path, "stream=codec_name,r_frame_rate,nb_read_packets"),
              "mjpeg,1/1,4\n");
    const auto first = Raw("ffmpeg -v error -i '" + outcome.files[0].path.string() +
                           "' -frames:v 1 -f rawvideo -pix_fmt bgr24 -");
    // The preview keeps the 360x240 size, with no line doubling.
    ASSERT_EQ(first.size(), 360u * 240u * 3u);
    // The middle pixel, rounded down to a pixel boundary by /3*3. In BGR order byte 0 is blue and
    // byte 2 is red, so the red image shows low blue and high red.
    EXPECT_LT(first[first.size() / 2 / 3 * 3], 30);      // blue
    EXPECT_GT(first[first.size() / 2 / 3 * 3 + 2], 220); // red
}

TEST_F(AviExportTest, MemoBecomesOnePictureWithItsSound) {
    // start=60 puts the memo 60 s after 09:30:00, which gives 09.31.00 in the names. channels=13
    // gives the Front and Rear files.
    Load("memo start=60 channels=13 seconds=3\nevent pre=1 post=1 channels=1\n", 0);
    ASSERT_EQ(card_.memos.size(), 1u);
    const std::string memo = card_.memos[0].audio.string();
    AviExportTools tools;
    tools.overlay = &overlay_;
    const AviExportOutcome outcome = ConvertMemosAvi(std::span(&memo, 1), out_, tools);
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_EQ(outcome.files[0].path.filename(), "2024.05.17 09.31.00_Front.avi");
    EXPECT_EQ(outcome.files[1].path.filename(), "2024.05.17 09.31.00_Rear.avi");
    EXPECT_EQ(Probe(outcome.files[0].path, "stream=codec_name,nb_read_packets"),
              "mjpeg,1\npcm_alaw,3\n");
    EXPECT_EQ(DecodeErrors(outcome.files[0].path), "");
}

} // namespace
} // namespace trevix
