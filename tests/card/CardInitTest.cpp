// The card initialisation around the format: the configuration kept aside and restored, or the
// model's defaults when it is not; the installer and system.ini.
#include "card/CardInit.h"
#include "card/SettingsFiles.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace trevix;
using test::ReadFile;
using test::TempDir;
namespace fs = std::filesystem;

// Tests the configuration kept aside before a format and restored after it, first with the kept
// copies and then without them.
TEST(CardInit, ConfigurationIsKeptAsideAndRestoredOrReplacedByDefaults) {
    TempDir dir;
    dir.Write("card/config/set.ini", "[SDINFO]\r\nVERSIONID=1\r\n[SET]\r\nRECMINUTE=77\r\n");
    dir.Write("card/config/sdid.ini", "[SDID]\r\nID=AB12\r\n");
    dir.Write("start/trevix-install.sh", "#!/bin/sh\n");
    const std::string root = (dir.Path() / "card").string();
    // The copies go to a folder outside the card, so they survive the card being emptied.
    const ConfigurationCopies copies = KeepConfigurationCopies(root, dir.Path() / "docs", true);
    EXPECT_EQ(copies.versionId, "1");
    EXPECT_EQ(std::to_string(ExpectedVersionId(22)), copies.versionId);
    ASSERT_FALSE(copies.setIni.empty());
    ASSERT_FALSE(copies.sdidIni.empty());

    // The format empties the card.
    fs::remove_all(dir.Path() / "card");
    fs::create_directories(dir.Path() / "card");
    CardInitContext context;
    context.root = root;
    context.modelCode = 22;
    context.startDirectory = dir.Path() / "start";
    // With vendor 2 a `system.ini` is written; 9 × 3600 seconds is written as `timezone=540`, in
    // minutes.
    context.vendor = 2;
    context.utcOffsetSeconds = 9 * 3600;
    EXPECT_TRUE(CompleteCardInitialisation(context, copies, true));
    EXPECT_NE(ReadFile(dir.Path() / "card/config/set.ini").find("RECMINUTE=77"), std::string::npos);
    EXPECT_NE(ReadFile(dir.Path() / "card/config/sdid.ini").find("AB12"), std::string::npos);
    // The set.ini copy is deleted once it has been put back.
    EXPECT_FALSE(fs::exists(copies.setIni));
    // The installer is taken from the start folder and copied into the card's `pcsw` folder.
    EXPECT_TRUE(fs::exists(dir.Path() / "card/pcsw/trevix-install.sh"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "card/memoaudio"));
    EXPECT_NE(ReadFile(dir.Path() / "card/config/system.ini").find("timezone=540"),
              std::string::npos);

    // Without the backup, the model's defaults.
    fs::remove_all(dir.Path() / "card");
    fs::create_directories(dir.Path() / "card");
    context.vendor = 1;
    // With vendor 1, empty copies and false, the call returns false and writes the model's default
    // `set.ini`, without the old RECMINUTE and without `system.ini`.
    EXPECT_FALSE(CompleteCardInitialisation(context, {}, false));
    const std::string defaults = ReadFile(dir.Path() / "card/config/set.ini");
    EXPECT_EQ(defaults.find("RECMINUTE=77"), std::string::npos);
    EXPECT_NE(defaults.find("VERSIONID"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.Path() / "card/config/system.ini"));
}
