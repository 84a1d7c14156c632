/*
 * Runs the built trevix-tool's route command against a card generated by mkcard and checks its
 * JSON output and exit status. RunRoute builds the shell command and Count tallies matches in the
 * output. The test compares route nodes and markers with the frames mkcard wrote. It then gives
 * the tool a missing option, a recording of the wrong kind and a card folder that does not exist.
 */
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace trevix;

namespace {

test::CommandResult RunRoute(const std::string& arguments) {
    // The TREVIX_BINARY_DIR environment variable, when set, overrides the build-time path. Stderr
    // is dropped, so output holds only what the tool prints on stdout; arguments go into the shell
    // command as they are, so callers single-quote paths.
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand(std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool route " + arguments + " 2>/dev/null");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // Each search resumes one character past the last match, so overlapping matches count:
    // Count("aaa", "aa") gives 2.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Two event recordings and a two-minute normal recording of JPEG pictures (every picture a key
// picture) with fixes throughout: a node a second for the event, one every 6 s for the normal
// recording; a marker per recording at its trigger or first fix.
TEST(TrevixToolRoute, PrintsRouteAndMarkersOfTheListAndRefusesBadInput) {
    test::TempDir card;
    mkcard::CardDesc desc;
    ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n"
                                    "event pre=3 post=2 codec=jpeg fps=5 channels=1 audio=none\n"
                                    "event pre=4 post=2 codec=jpeg fps=5 channels=1 audio=none\n"
                                    "normal files=2 codec=jpeg fps=2 channels=1 audio=none\n",
                                    desc),
              "");
    const mkcard::WrittenCard written = mkcard::WriteCard(desc, card.Path());
    ASSERT_TRUE(written.Ok());
    const std::string root = "'" + card.Str() + "' ";
    auto quoted = [](const std::filesystem::path& path) { return "'" + path.string() + "'"; };
    // Index of the first frame mkcard wrote from the trigger on, as text so it can be spliced into
    // the expected JSON; "none" makes the search fail when no such frame exists.
    auto triggerFrame = [&](int recording) {
        const auto& frames =
            written.recordings[static_cast<std::size_t>(recording)].Channel(0)->frames;
        for (std::size_t i = 0; i < frames.size(); ++i)
            if (frames[i].fields.phase == mkcard::Phase::FromTrigger)
                return std::to_string(i);
        return std::string("none");
    };

    const test::CommandResult event =
        RunRoute(root + quoted(written.recordings[1].Channel(0)->data) + " --kind event");
    ASSERT_EQ(event.status, 0);
    // rfind from position 0 is a starts-with test: the route must begin with the chosen recording,
    // the second event (index 1), at its first frame.
    EXPECT_EQ(event.output.rfind("{\"route\":[{\"evtLgIdx\":1,\"frmIdx\":0,\"lat\":", 0), 0u)
        << event.output;
    const std::size_t markers = event.output.find("\"markers\":");
    // Only the text before "markers" is counted, so marker entries add nothing; recording 1 has
    // pre=4 and post=2, six seconds at one fix a second, giving six route nodes.
    EXPECT_EQ(Count(event.output.substr(0, markers), "\"evtType\":2"), 6u) << event.output;
    EXPECT_NE(event.output.find("\"markers\":[{\"evtLgIdx\":0,\"frmIdx\":" + triggerFrame(0)),
              std::string::npos)
        << event.output;
    EXPECT_NE(event.output.find("},{\"evtLgIdx\":1,\"frmIdx\":" + triggerFrame(1)),
              std::string::npos)
        << event.output;

    const test::CommandResult normal =
        RunRoute(root + quoted(written.recordings[2].Channel(0)->data) + " --kind normal");
    ASSERT_EQ(normal.status, 0);
    // Two minutes at one fix every 6 s give 20 route nodes, and the recording's single marker adds
    // one more.
    EXPECT_EQ(Count(normal.output, "\"evtType\":1"), 20u + 1u) << normal.output;
    // The second route node falls 6 s in, which at fps=2 is frame 12 of the first file.
    EXPECT_NE(normal.output.find("},{\"evtLgIdx\":0,\"frmIdx\":12,"), std::string::npos)
        << normal.output;

    // Leaving out --kind gives status 2, while a recording of the wrong kind and a card folder
    // that does not exist give status 1.
    EXPECT_EQ(RunRoute(root + quoted(written.recordings[2].Channel(0)->data)).status, 2);
    EXPECT_EQ(
        RunRoute(root + quoted(written.recordings[0].Channel(0)->data) + " --kind normal").status,
        1);
    EXPECT_EQ(RunRoute("'" + card.Str() + "/nowhere' x.vdd --kind event").status, 1);
}

} // namespace
