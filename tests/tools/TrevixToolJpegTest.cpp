#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace trevix;

namespace {

test::CommandResult RunJpeg(const std::string& arguments) {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand("TZ=UTC " + std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool jpeg " + arguments + " 2>/dev/null");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

// An event of four MPEG-4 cameras (an intra picture each second) and a memo of two cameras.
TEST(TrevixToolJpeg, WritesTheShownPicturesASpanAndAMemoAndRefusesBadInput) {
    test::ScopedTimeZone zone("UTC");
    test::TempDir card;
    mkcard::CardDesc desc;
    desc.autoLogs = false;
    ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n"
                                    "event pre=4 post=4 fps=5 size=360x240 audio=none\n"
                                    "memo channels=12 size=360x240\n",
                                    desc),
              "");
    const mkcard::WrittenCard written = mkcard::WriteCard(desc, card.Path());
    ASSERT_TRUE(written.Ok());
    const std::string root = "'" + card.Str() + "' ";
    const std::string event = "'" + written.recordings[0].Channel(0)->data.string() + "' ";
    const std::filesystem::path out = card.Path() / "out";
    std::filesystem::create_directories(out);
    const std::string to = " --out '" + out.string() + "'";

    // The pictures at 2 s of cameras 1 and 3, named by their time.
    test::CommandResult result = RunJpeg(root + event + "--kind event --at +2 --channels 1,3" + to);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Count(result.output, ".jpg\""), 2u) << result.output;
    EXPECT_EQ(Count(result.output, "/2024.05.17. 09."), 2u) << result.output;

    // A span of 3 s at one picture a second: three key pictures of each camera.
    result = RunJpeg(root + event + "--kind event --from +1 --to +3.9 --rate 1" + to);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Count(result.output, ".jpg\""), 12u) << result.output;

    result = RunJpeg(root + "'" + written.memos[0].audio.string() + "' --kind memo" + to);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(Count(result.output, ".jpg\""), 2u) << result.output;

    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out))
        files += entry.path().extension() == ".jpg" ? 1 : 0;
    // The pictures at 2 s are the span's pictures of that second again: replaced, not doubled.
    EXPECT_EQ(files, 14u);

    EXPECT_EQ(RunJpeg(root + event + "--kind event --at +1 --from +1 --to +2" + to).status, 2);
    EXPECT_EQ(RunJpeg(root + event + "--kind event --channels 5" + to).status, 2);
    EXPECT_EQ(RunJpeg(root + event + "--kind event --rate 31 --from +0 --to +2" + to).status, 2);
    EXPECT_EQ(RunJpeg(root + event + "--kind event --out '" + out.string() + "/missing'").status,
              1);
}
