// JPEG pictures of generated recordings and memos: the files of a span (key pictures only, at
// the rate, named by their time, carrying the block's frame header, readable by ffprobe and
// close to the decoded picture), a hidden picture, cancel, and a folder that fills up.
#include "export/JpegSnapshots.h"

#include "codec/PictureBlock.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/FrameInfo.h"
#include "recorder/RecorderTime.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <turbojpeg.h>

#include <cmath>
#include <fstream>

using namespace trevix;

namespace {

// A saved file read back as any picture viewer reads it: our decoder takes a tall picture for
// two stacked fields, as the recorder writes them, and weaves them.
struct PlainPicture {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
};
PlainPicture DecodePlain(std::span<const std::uint8_t> file) {
    PlainPicture picture;
    tjhandle handle = tjInitDecompress();
    int subsampling = 0;
    int colourspace = 0;
    if (tjDecompressHeader3(handle, file.data(), static_cast<unsigned long>(file.size()),
                            &picture.width, &picture.height, &subsampling, &colourspace) == 0) {
        picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height * 3));
        if (tjDecompress2(handle, file.data(), static_cast<unsigned long>(file.size()),
                          picture.pixels.data(), picture.width, picture.width * 3, picture.height,
                          TJPF_BGR, 0) != 0)
            picture.pixels.clear();
    }
    tjDestroy(handle);
    return picture;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    const std::string text = test::ReadFile(path);
    return {text.begin(), text.end()};
}

double Psnr(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    if (a.size() != b.size() || a.empty())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class JpegSnapshotsTest : public ::testing::Test {
protected:
    // A 12 s event of MPEG-4 pictures, 5 a second with an intra picture each second.
    void Write(const std::string& picture) {
        mkcard::CardDesc desc;
        desc.autoLogs = false;
        ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\nevent pre=6 post=6 fps=5 "
                                        "audio=none " +
                                            picture + "\n",
                                        desc),
                  "");
        card_ = mkcard::WriteCard(desc, dir_.Path());
        ASSERT_TRUE(card_.Ok()) << card_.error;
        ASSERT_TRUE(channel_.AddFile(card_.recordings[0].Channel(0)->data.string()));
        out_ = dir_.Path() / "out";
        std::filesystem::create_directories(out_);
    }
    JpegSpan WholeSpan(int rate) const {
        const auto records = channel_.m_arrFiles[0].Records();
        return {ToRecorderMs(records.front().stTime), ToRecorderMs(records.back().stTime), rate};
    }

    test::ScopedTimeZone zone_{"UTC"};
    test::TempDir dir_;
    mkcard::WrittenCard card_;
    CDriveRecChannel channel_{0};
    std::filesystem::path out_;
    std::atomic<bool> cancel_{false};
};

} // namespace

TEST_F(JpegSnapshotsTest, SpanWritesKeyPicturesAtTheRateThatCarryTheFrameHeader) {
    Write("size=720x240");
    CJpegPictureWriter writer({});
    // Five pictures a second asked for: only the intra picture of each second qualifies.
    const JpegSaveOutcome outcome = ConvertSpan(channel_, WholeSpan(5), out_, writer, cancel_);
    ASSERT_TRUE(outcome.Succeeded());
    ASSERT_EQ(outcome.files, FilesIn(out_)); // no temporary file left beside them

    std::vector<FramePosition> keys;
    const auto records = channel_.m_arrFiles[0].Records();
    for (int i = 0; i < static_cast<int>(records.size()); ++i)
        if (IsKeyFrameType(records[static_cast<std::size_t>(i)].byType))
            keys.push_back({0, i});
    ASSERT_EQ(outcome.files.size(), keys.size());

    CFrameDecoder reference;
    CCodecJpg reader;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const FRAMEINFOVIDEO& record = *RecordAt(channel_, keys[i]);
        EXPECT_EQ(outcome.files[i], StillImagePath(out_, record.stTime, 0));
        const std::vector<std::uint8_t> file = Bytes(outcome.files[i]);
        // The block's comment segment (the recorder's frame header) comes along unchanged.
        const std::vector<std::uint8_t> block = channel_.ReadFrameAt(0, keys[i].frame);
        const auto blockComment = WalkLeadingSegments(block).comment;
        const auto fileComment = WalkLeadingSegments(file).comment;
        ASSERT_FALSE(blockComment.empty());
        EXPECT_TRUE(std::ranges::equal(fileComment, blockComment)) << i;
        // A single-field picture is saved at full height, close to the decoded one.
        ASSERT_TRUE(reader.Decode(file, PictureOptions{}));
        const PlainPicture saved = DecodePlain(file);
        EXPECT_EQ(saved.width, 720);
        EXPECT_EQ(saved.height, 480);
        const DecodedFrame decoded = reference.Decode(channel_, keys[i], PictureOptions{});
        std::vector<std::uint8_t> doubled(decoded.pixels.size() * 2);
        ASSERT_TRUE(DoubleLines(decoded.width, decoded.height, decoded.pixels, doubled));
        EXPECT_GT(Psnr(saved.pixels, doubled), 35.0) << i;
    }
    // Another reader takes the files as plain JPEG pictures.
    const test::CommandResult probe =
        test::RunCommand("ffprobe -v error -show_entries stream=codec_name,width,height -of "
                         "csv=p=0 '" +
                         outcome.files.front().string() + "'");
    EXPECT_EQ(probe.status, 0);
    EXPECT_EQ(probe.output, "mjpeg,720,480\n");
}

TEST_F(JpegSnapshotsTest, SpanStartAndRateChooseThePicturesAndAHiddenOneIsSavedAsTheImage) {
    Write("size=360x240");
    const JpegSpan whole = WholeSpan(1);
    // From two seconds in: the key pictures of the first two seconds are left out.
    JpegSpan later = whole;
    later.fromMs = whole.fromMs + 2000;
    CJpegPictureWriter plain({});
    const JpegSaveOutcome some = ConvertSpan(channel_, later, out_, plain, cancel_);
    ASSERT_TRUE(some.Succeeded());
    ASSERT_FALSE(some.files.empty());
    for (const auto& file : some.files)
        std::filesystem::remove(file);

    // The first key picture flagged hidden is saved as the panes' hidden-picture image.
    auto& records = channel_.m_arrFiles[0].m_pFrames;
    const auto first = std::ranges::find_if(
        records, [](const FRAMEINFOVIDEO& r) { return IsKeyFrameType(r.byType); });
    ASSERT_NE(first, records.end());
    first->byFlags |= 0x01;
    JpegSaveSettings settings;
    settings.hiddenPicture = QImage(16, 16, QImage::Format_RGB32);
    settings.hiddenPicture.fill(QColor(255, 0, 0));
    CJpegPictureWriter writer(settings);
    const JpegSaveOutcome all = ConvertSpan(channel_, whole, out_, writer, cancel_);
    ASSERT_TRUE(all.Succeeded());
    EXPECT_EQ(all.files.size(), some.files.size() + 2);
    CCodecJpg reader;
    ASSERT_TRUE(reader.Decode(Bytes(all.files.front()), PictureOptions{}));
    const auto pixels = reader.GetPicture().pixels;
    const std::size_t middle = pixels.size() / 2 / 3 * 3;
    EXPECT_LT(pixels[middle], 20);      // blue
    EXPECT_GT(pixels[middle + 2], 235); // red
}

TEST_F(JpegSnapshotsTest, CancelStopsBeforeTheNextPictureAndLeavesOnlyWholeFiles) {
    Write("size=360x240");
    struct CancelAfterFirst final : IJpegSpanProgress {
        std::atomic<bool>& cancel;
        explicit CancelAfterFirst(std::atomic<bool>& flag) : cancel(flag) {}
        void OnProgress(int) override { cancel = true; }
    } progress(cancel_);
    CJpegPictureWriter writer({});
    const JpegSaveOutcome outcome =
        ConvertSpan(channel_, WholeSpan(1), out_, writer, cancel_, &progress);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.files.size(), 1u);
    EXPECT_EQ(FilesIn(out_), outcome.files);
}

TEST_F(JpegSnapshotsTest, AFullFolderFailsTheSaveAndLeavesNoFileBehind) {
    Write("size=720x480");
    const test::SmallDisk disk(out_);
    if (!disk.Mounted())
        GTEST_SKIP() << "a tmpfs cannot be mounted here";
    // Filled up: the first picture cannot be written whole.
    disk.Fill();
    CJpegPictureWriter writer({});
    const JpegSaveOutcome outcome = ConvertSpan(channel_, WholeSpan(1), out_, writer, cancel_);
    EXPECT_TRUE(outcome.failed);
    EXPECT_TRUE(outcome.files.empty());
    EXPECT_EQ(FilesIn(out_), std::vector<std::filesystem::path>{out_ / "filler"});
}

TEST(JpegMemoTest, MemoPicturesAreSavedUnderTheMemoTitleForTheChosenCameras) {
    test::ScopedTimeZone zone{"UTC"};
    test::TempDir dir;
    mkcard::CardDesc desc;
    desc.autoLogs = false;
    ASSERT_EQ(mkcard::ApplyDescText("memo channels=134 size=360x240\n", desc), "");
    const mkcard::WrittenCard card = mkcard::WriteCard(desc, dir.Path());
    ASSERT_TRUE(card.Ok()) << card.error;
    const std::filesystem::path out = dir.Path() / "out";
    std::filesystem::create_directories(out);
    CJpegPictureWriter writer({});
    // Front and Interior chosen: Interior has no picture.
    const JpegSaveOutcome outcome =
        SaveMemoPictures(card.memos[0].audio.string(), 0x3, out, writer);
    ASSERT_TRUE(outcome.Succeeded());
    const std::string title = card.memos[0].audio.stem().string();
    EXPECT_EQ(outcome.files, std::vector<std::filesystem::path>{MemoPicturePath(out, title, 0)});
    EXPECT_EQ(FilesIn(out), outcome.files);
    // The memo's own leading segments come along.
    const auto source = Bytes(card.memos[0].pictures[0]);
    const auto saved = Bytes(outcome.files[0]);
    EXPECT_TRUE(std::ranges::equal(WalkLeadingSegments(saved).comment,
                                   WalkLeadingSegments(source).comment));
    EXPECT_EQ(MemoPicturePath(out, "a:b", 3).filename().string().find(':'), std::string::npos);
}
