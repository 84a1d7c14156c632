// trevix-tool avi on a generated card: a span of two cameras, the log's preview video and bad
// input, each film read back by ffprobe.
#include "tests/support/MediaProbe.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace trevix;

namespace {

// TZ=UTC makes the tool's time-based file names match the UTC start written on the card. stderr is
// dropped, so output holds only the JSON report.
test::CommandResult RunAvi(const std::string& arguments) {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand("TZ=UTC " + std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool avi " + arguments + " 2>/dev/null");
}

} // namespace

TEST(TrevixToolAvi, WritesASpanAndTheLogPreviewAndRefusesBadInput) {
    test::ScopedTimeZone zone("UTC");
    test::TempDir card;
    mkcard::CardDesc desc;
    // ApplyDescText returns an empty string when every description line was accepted.
    ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\nlogs none\n"
                                    "log start=0 seconds=20\n"
                                    "event pre=4 post=4 fps=10 size=360x240 channels=12\n",
                                    desc),
              "");
    const mkcard::WrittenCard written = mkcard::WriteCard(desc, card.Path());
    ASSERT_TRUE(written.Ok()) << written.error;
    // Each path is wrapped in single quotes for the shell, and a trailing space separates it from
    // the next argument.
    const std::string root = "'" + card.Str() + "' ";
    const std::string event = "'" + written.recordings[0].Channel(0)->data.string() + "' ";
    const std::filesystem::path out = card.Path() / "out";
    std::filesystem::create_directories(out);
    const std::string to = " --out '" + out.string() + "'";

    // Two seconds at 5 pictures a second of camera 2.
    test::CommandResult result =
        RunAvi(root + event + "--kind event --from +1 --to +2 --fps 5 --channels 2" + to);
    ASSERT_EQ(result.status, 0) << result.output;
    // The name carries the span's start, 09:30:00 plus 1 s, as 093001.
    const std::filesystem::path film = out / "20240517_093001_Interior.avi";
    // 2 s at 5 pictures a second gives 10 frames.
    EXPECT_EQ(result.output, "{\"files\":[{\"path\":\"" + film.string() +
                                 "\",\"frames\":10,\"audioSeconds\":2}]}\n");
    // ffprobe must count 10 picture packets and 2 audio packets.
    EXPECT_EQ(test::Probe(film, "stream=codec_name,nb_read_packets"), "mjpeg,10\npcm_alaw,2\n");

    // The log's preview video: one picture a second where the log has samples.
    ASSERT_EQ(written.logs.size(), 1u);
    result = RunAvi(root + "'" + written.logs[0].path.string() + "' --kind log --codec mpeg4" + to);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("_Front.avi\",\"frames\":8,\"audioSeconds\":0"), std::string::npos)
        << result.output;

    // Exit status 2 marks an unsupported codec or frame rate. Status 1 marks an output folder that
    // does not exist.
    EXPECT_EQ(RunAvi(root + event + "--kind event --codec h265" + to).status, 2);
    EXPECT_EQ(RunAvi(root + event + "--kind event --fps 31" + to).status, 2);
    EXPECT_EQ(RunAvi(root + event + "--kind event --out '" + (out / "none").string() + "'").status,
              1);
}
