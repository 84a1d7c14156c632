/*
 * Checks trevix-tool gsensor and logsearch against a generated card holding one single-camera
 * event and its log. The reported trigger time is compared with the card writer's trigger,
 * converted to the recorder's millisecond clock. Unreadable files must give exit status 1, and bad
 * options must give exit status 2.
 */
#include "recorder/Vocabulary.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"
#include "tools/mkcard/WallClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace trevix;

namespace {

// A shell command line: arguments must already be quoted, and stderr is discarded, so output is
// stdout only.
test::CommandResult RunTool(const std::string& arguments) {
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand(std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool " + arguments + " 2>/dev/null");
}

test::CommandResult RunGSensor(const std::string& arguments) {
    return RunTool("gsensor " + arguments);
}

// An event recording with its log: the tool reports the trigger, the selected sample and the
// log window, and refuses what it cannot load or read.
TEST(TrevixToolGSensor, ReportsTriggerSelectionAndWindowAndRefusesBadInput) {
    test::TempDir card;
    mkcard::CardDesc desc;
    ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n"
                                    "event pre=5 post=5 codec=jpeg fps=5 channels=1 audio=none\n",
                                    desc),
              "");
    const mkcard::WrittenCard written = mkcard::WriteCard(desc, card.Path());
    ASSERT_TRUE(written.Ok());
    const std::string root = "'" + card.Str() + "' ";
    const std::string event = "'" + written.recordings[0].Channel(0)->data.string() + "'";
    // The writer keeps the trigger as wall-clock milliseconds. It is converted to the recorder's
    // clock so it matches the number the tool prints.
    const std::int64_t trigger =
        ToRecorderMs(mkcard::ToSystemTime(written.recordings[0].triggerWallMs));

    // Asks for the sample nearest 6 s into the event. The count, trigger list and selected index
    // are matched as JSON fragments.
    const test::CommandResult shown = RunGSensor(root + event + " --kind event --at +6");
    ASSERT_EQ(shown.status, 0);
    EXPECT_NE(shown.output.find("\"count\":50,"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("\"triggers\":[" + std::to_string(trigger) + "]"),
              std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("\"selected\":30"), std::string::npos) << shown.output;

    const std::string log = "'" + written.logs.at(0).path.string() + "'";
    const test::CommandResult logged = RunGSensor(root + log + " --kind log --at +50");
    ASSERT_EQ(logged.status, 0);
    EXPECT_NE(logged.output.find("\"window\":{\"first\":"), std::string::npos) << logged.output;

    // A file that does not exist cannot be loaded: status 1.
    EXPECT_EQ(RunGSensor(root + "'" + card.Str() + "/none.vdd' --kind event").status, 1);
    // An unknown kind, a non-numeric offset and a negative offset are each refused with status 2.
    for (const char* options : {"--kind other", "--kind event --at soon", "--kind event --at +-1"})
        EXPECT_EQ(RunGSensor(root + event + " " + options).status, 2) << options;

    // The log search lists every second whose X is at least 0 g, and names the event's seconds
    // after the card's event recording.
    const test::CommandResult found = RunTool("logsearch " + log + " --gx 0");
    ASSERT_EQ(found.status, 0);
    // rfind at position 0 tests that the output starts with this text: the first row is numbered 1
    // and falls in the card's first minute.
    EXPECT_EQ(found.output.rfind("{\"rows\":[{\"no\":1,\"time\":\"2024/05/17 09:30:", 0), 0u)
        << found.output;
    EXPECT_NE(found.output.find("\"record\":\"" + EventName(1) + "\""), std::string::npos)
        << found.output;
    // A speed that is not a number is refused with 2. A missing log gives 1.
    EXPECT_EQ(RunTool("logsearch " + log + " --speed fast").status, 2);
    EXPECT_EQ(RunTool("logsearch '" + card.Str() + "/none.log'").status, 1);
}

} // namespace
