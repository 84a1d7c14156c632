// MP4 files for sharing as a real reader sees them: H.264 pictures and AAC sound, the index at
// the front so that a browser plays while loading, and nothing left when a file is given up.
#include "export/Mp4Writer.h"

#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

namespace trevix {
namespace {

TEST(Mp4Writer, PicturesAndSoundWithTheIndexFirst) {
    test::TempDir dir;
    const auto path = dir.Path() / "Front.mp4";
    CMp4Writer writer;
    // An odd size: the last column and row are left out.
    ASSERT_TRUE(writer.Open(path, 161, 121, 10, 70, true));
    std::vector<std::uint8_t> picture(161 * 121 * 3);
    std::vector<std::int16_t> tone(8000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(i * 2 * M_PI * 440 / 8000));
    for (int i = 0; i < 20; ++i) {
        std::fill(picture.begin(), picture.end(), static_cast<std::uint8_t>(i * 12));
        ASSERT_TRUE(writer.WriteVideoFrame(picture, 161, 121));
        if (i % 10 == 0) {
            ASSERT_TRUE(writer.WriteAudioSecond(tone));
        }
    }
    EXPECT_FALSE(writer.WriteVideoFrame(picture, 160, 121));
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(writer.Close());

    const std::string probe =
        test::RunCommand("ffprobe -v error -count_frames -show_entries "
                         "stream=codec_name,width,height,sample_rate,nb_read_frames -of csv=p=0 '" +
                         path.string() + "'")
            .output;
    EXPECT_NE(probe.find("h264,160,120,20\n"), std::string::npos) << probe;
    EXPECT_NE(probe.find("aac,48000"), std::string::npos) << probe;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(Mp4Writer, GivenUpLeavesNothing) {
    test::TempDir dir;
    CMp4Writer writer;
    EXPECT_FALSE(writer.Open(dir.Path() / "missing" / "x.mp4", 64, 48, 10, 70, true));
    ASSERT_TRUE(writer.Open(dir.Path() / "x.mp4", 64, 48, 10, 70, false));
    std::vector<std::uint8_t> picture(64 * 48 * 3, 128);
    writer.WriteVideoFrame(picture, 64, 48);
    writer.Discard();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

} // namespace
} // namespace trevix
