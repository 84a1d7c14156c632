/*
 * Runs trevix-tool's settings command on a generated card and checks the JSON it prints. It also
 * checks that --write-defaults writes a configuration only into a card's recorder folder, and the
 * exit status of refused input. Every call shares one private settings folder through
 * XDG_CONFIG_HOME, so a run never reads or changes the user's own viewer settings.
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

// The tool with viewer settings of its own, never the user's.
test::CommandResult RunSettings(const std::string& arguments) {
    // Static, so the one folder lives for the whole test program and each call sees what earlier
    // calls left in it.
    static const test::TempDir settings;
    const char* dir = std::getenv("TREVIX_BINARY_DIR");
    return test::RunCommand("XDG_CONFIG_HOME='" + settings.Str() + "' " +
                            std::string(dir != nullptr ? dir : TREVIX_BINARY_DIR) +
                            "/tools/trevix-tool/trevix-tool settings " + arguments +
                            " 2>/dev/null");
}

// Plain substring test on the tool's JSON text.
bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(TrevixToolSettings, PrintsTheLoadedValuesAndWritesDefaultsOnlyIntoRecorderFolders) {
    const test::TempDir card;
    mkcard::CardDesc desc;
    desc.autoLogs = false;
    ASSERT_EQ(mkcard::ApplyDescText("model 20\ncarpulse 4\n"
                                    "event pre=2 post=1 fps=5 size=360x240 channels=13\n",
                                    desc),
              "");
    ASSERT_TRUE(mkcard::WriteCard(desc, card.Path()).Ok());
    const std::string root = "'" + card.Str() + "'";

    // Without --write-defaults the values come from the card as written: the description's
    // carpulse 4 shows up as carPulseType 4, and no sdid.ini is mentioned.
    test::CommandResult result = RunSettings(root + " --model 20");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(Has(result.output, "\"family\":\"three-channel\"")) << result.output;
    EXPECT_TRUE(Has(result.output, "\"frameRate\":5,\"frameRates\":[1,5,10,15]")) << result.output;
    EXPECT_TRUE(Has(result.output, "\"carPulseType\":4")) << result.output;
    EXPECT_TRUE(Has(result.output, "\"maxEventCount\":1000,\"maxEventCounts\":[1000]"))
        << result.output;
    EXPECT_FALSE(Has(result.output, "sdid.ini")) << result.output;

    result = RunSettings(root + " --model 24 --write-defaults");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(Has(result.output, "\"carPulseType\":-1")) << result.output;
    EXPECT_TRUE(Has(result.output, "\"sdFormatFunction\":false")) << result.output;
    // The written set.ini uses CRLF line ends, which the expected text spells out.
    EXPECT_TRUE(Has(test::ReadFile(card.Path() / "config/set.ini"), "GCONF=1\r\n[SDINFO]\r\n"
                                                                    "VERSIONID=3\r\n"));

    const test::TempDir plain;
    // A folder without a recorder's layout is refused with status 1 and no config folder is
    // created in it; --model 25 is refused with status 2 instead.
    EXPECT_EQ(RunSettings("'" + plain.Str() + "' --model 21 --write-defaults").status, 1);
    EXPECT_FALSE(std::filesystem::exists(plain.Path() / "config"));
    EXPECT_EQ(RunSettings(root + " --model 25").status, 2);
}
