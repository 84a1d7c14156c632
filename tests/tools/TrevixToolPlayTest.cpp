/*
 * Runs trevix-tool play against generated normal recordings and checks its
 * one-JSON-object-per-line output. A shared card of one 20 s recording serves the play, step and
 * refusal tests, and a separate card checks playback across a time gap between the files of a
 * group. Each line carries a shown time, which the tests match against the card's start of
 * 09:30:00.
 */
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace trevix;

namespace {

// Runs trevix-tool with the shell-quoted arguments; stderr is dropped.
test::CommandResult RunTool(const std::string& arguments) {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand(std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool " + arguments + " 2>/dev/null");
}

// The tool prints one line per shown picture, so the newline count is the number of reports.
std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::ranges::count(text, '\n'));
}

class TrevixToolPlay : public ::testing::Test {
protected:
    // The card is written once for every test of the suite. The last .vdd listed in ch1/normal
    // becomes the recording under test.
    static void SetUpTestSuite() {
        card_ = std::make_unique<test::TempDir>();
        mkcard::CardDesc desc;
        ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n"
                                        "normal files=1 seconds=20 size=360x240 fps=5 "
                                        "channels=1\n",
                                        desc),
                  "");
        mkcard::WriteCard(desc, card_->Path());
        for (const auto& entry : std::filesystem::directory_iterator(card_->Path() / "ch1/normal"))
            if (entry.path().extension() == ".vdd")
                recording_ = entry.path().string();
        ASSERT_FALSE(recording_.empty());
    }
    // Removes the shared card when the suite ends.
    static void TearDownTestSuite() { card_.reset(); }

    // All options follow the card root, the recording and --kind normal.
    static std::string Args(const std::string& options) {
        return "play '" + card_->Str() + "' '" + recording_ + "' --kind normal " + options;
    }

    static std::unique_ptr<test::TempDir> card_;
    static std::string recording_;
};

// Definitions of the static members, which start empty until SetUpTestSuite fills them.
std::unique_ptr<test::TempDir> TrevixToolPlay::card_;
std::string TrevixToolPlay::recording_;

TEST_F(TrevixToolPlay, PlaysAndStepsWithinTheRecording) {
    // 1 s of play at a 100 ms tick gives 1000 / 100 = 10 reports.
    const test::CommandResult played = RunTool(Args("--state 3 --seconds 1 --tick 100"));
    ASSERT_EQ(played.status, 0);
    EXPECT_EQ(LineCount(played.output), 10u);
    EXPECT_NE(played.output.find("\"shown\":\"2024-05-17 09:30:00"), std::string::npos);

    const test::CommandResult stepped = RunTool(Args("--from 10 --step next --count 3"));
    ASSERT_EQ(stepped.status, 0);
    EXPECT_EQ(LineCount(stepped.output), 3u);
    // Five pictures a second: three steps from 10 s end 0.6 s later.
    EXPECT_NE(stepped.output.find("\"shown\":\"2024-05-17 09:30:10.600"), std::string::npos);
}

// A refused run must print nothing on stdout and exit with 2.
TEST_F(TrevixToolPlay, RefusesOptionsItCannotHonour) {
    // A time instead of seconds, a time past the end, a state that does not play, an unknown
    // step, a count that is not a number: each is refused, nothing is printed.
    for (const char* options :
         {"--from '2024-05-17 09:30:10' --step next", "--from 5000 --step next", "--from 1e300",
          "--from -1", "--state 1", "--state 3x", "--step back", "--step next --count many",
          "--tick 0.5", "--seconds"}) {
        const test::CommandResult run = RunTool(Args(options));
        EXPECT_EQ(run.status, 2) << options;
        EXPECT_EQ(run.output, "") << options;
    }
}

TEST(TrevixToolPlayGap, CrossesAGapBetweenTheFilesOfAGroupBothWays) {
    // Two files, then 5 s without pictures, then the group's last file.
    test::TempDir card;
    mkcard::CardDesc desc;
    ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n"
                                    "normal start=0 files=2 seconds=4 fps=5 channels=1\n"
                                    "normal start=13 files=1 seconds=4 fps=5 channels=1\n",
                                    desc),
              "");
    mkcard::WriteCard(desc, card.Path());
    std::string first;
    for (const auto& entry : std::filesystem::directory_iterator(card.Path() / "ch1/normal"))
        if (entry.path().extension() == ".vdd" && (first.empty() || entry.path().string() < first))
            first = entry.path().string();
    const std::string args = "play '" + card.Str() + "' '" + first + "' --kind normal ";

    // Playing 4 s from 6 s must reach 09:30:14, past the gap from 8 s to 13 s.
    const test::CommandResult forward = RunTool(args + "--state 3 --from 6 --seconds 4 --tick 100");
    ASSERT_EQ(forward.status, 0);
    EXPECT_NE(forward.output.find("\"shown\":\"2024-05-17 09:30:14"), std::string::npos);

    // State 9 from 14 s must reach a picture at 09:30:07.800, inside the files before the gap.
    const test::CommandResult back = RunTool(args + "--state 9 --from 14 --seconds 4 --tick 100");
    ASSERT_EQ(back.status, 0);
    EXPECT_NE(back.output.find("\"shown\":\"2024-05-17 09:30:07.800"), std::string::npos);
}

} // namespace
