// AVI files as real readers see them: a short file is plain AVI 1.0 with its Motion-JPEG
// pictures, A-law seconds and index; a file past the segment limit goes on in OpenDML segments
// and every picture and second is still found; a file given up or failing leaves nothing.
#include "export/AviWriter.h"

#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace trevix {
namespace {

using test::RunCommand;

// A JPEG picture of the given size whose colour depends on index.
std::vector<std::uint8_t> Picture(int index, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 37) % 360, 200, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return {bytes.begin(), bytes.end()};
}

std::string Probe(const std::filesystem::path& file, const std::string& entries) {
    return RunCommand("ffprobe -v error -count_packets -show_entries " + entries +
                      " -of csv=p=0 '" + file.string() + "'")
        .output;
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AviWriter, ShortFileIsPlainAviWithPicturesAndSound) {
    test::TempDir dir;
    const auto path = dir.Path() / "Front.avi";
    CAviWriter writer;
    ASSERT_TRUE(writer.Open(path, kAviCodecJpeg, true, false, 64, 48, 14.7f));
    for (int i = 0; i < 10; ++i) {
        if (i == 4) {
            writer.SkipVideoFrame();
        } else {
            EXPECT_TRUE(writer.WriteVideoFrame(Picture(i), true, 48));
        }
        if (i % 5 == 0) {
            EXPECT_TRUE(writer.WriteAudioSecond({}));
        }
    }
    EXPECT_FALSE(writer.WriteVideoFrame(Picture(0), true, 96)); // another height
    EXPECT_FALSE(std::filesystem::exists(path));                // not whole yet
    ASSERT_TRUE(writer.Close());

    const std::string text = FileText(path);
    EXPECT_EQ(text.substr(0, 4), "RIFF");
    EXPECT_EQ(text.substr(8, 4), "AVI ");
    EXPECT_NE(text.find("idx1"), std::string::npos);
    EXPECT_EQ(text.find("AVIX"), std::string::npos);
    EXPECT_EQ(text.find("indx"), std::string::npos);
    EXPECT_EQ(Probe(path, "stream=codec_name,width,height,r_frame_rate,nb_read_packets"),
              "mjpeg,64,48,147/10,9\npcm_alaw,0/0,2\n"); // 14.7 fps: rate 1470 over 100
    EXPECT_NE(Probe(path, "stream=sample_rate,channels").find("8000,1"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(AviWriter, LongFileGoesOnInOpenDmlSegments) {
    test::TempDir dir;
    const auto path = dir.Path() / "Rear.avi";
    CAviWriter writer(64 * 1024);
    ASSERT_TRUE(writer.Open(path, kAviCodecJpeg, true, false, 320, 240, 10.0f));
    constexpr int kPictures = 120;
    for (int i = 0; i < kPictures; ++i) {
        ASSERT_TRUE(writer.WriteVideoFrame(Picture(i, 320, 240), true, 240));
        if (i % 10 == 0) {
            ASSERT_TRUE(writer.WriteAudioSecond({}));
        }
    }
    EXPECT_TRUE(writer.IsOpenDml());
    ASSERT_TRUE(writer.Close());

    const std::string text = FileText(path);
    EXPECT_NE(text.find("AVIX"), std::string::npos);
    EXPECT_NE(text.find("indx"), std::string::npos);
    EXPECT_NE(text.find("odml"), std::string::npos);
    EXPECT_EQ(Probe(path, "stream=codec_name,nb_read_packets"), "mjpeg,120\npcm_alaw,12\n");
    // Every picture decodes, through the last segment.
    const test::CommandResult decode =
        RunCommand("ffmpeg -v error -i '" + path.string() + "' -f null - 2>&1 && echo decoded");
    EXPECT_EQ(decode.output, "decoded\n");
}

TEST(AviWriter, GivenUpOrUnwritableLeavesNothing) {
    test::TempDir dir;
    CAviWriter writer;
    EXPECT_FALSE(
        writer.Open(dir.Path() / "missing" / "x.avi", kAviCodecJpeg, true, false, 64, 48, 5.0f));
    EXPECT_FALSE(writer.Open(dir.Path() / "x.avi", kAviCodecJpeg, true, false, -1, 48, 5.0f));
    ASSERT_TRUE(writer.Open(dir.Path() / "x.avi", kAviCodecMpeg4, true, false, 64, 48, 5.0f));
    writer.WriteVideoFrame(Picture(0), true, 48);
    writer.Discard();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
} // namespace trevix
