// The format dialog on a FAT image mounted through FUSE: a quick format cannot be cancelled, is
// told with "Format OK" and closes the dialog with the backup box's state; a card of another
// model's version opens with the backup box cleared and disabled.
#include "card/ui/DlgFormatSD.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tests/ui/MainFrameFakes.h"
#include "tests/ui/WndSearchTestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace trevix;
using namespace trevix::test;
namespace fs = std::filesystem;

TEST(FormatDialog, QuickFormatRunsToItsEndAndClosesWithOk) {
    if (RunCommand("command -v fusefat && command -v mkfs.fat && test -w /dev/fuse").status != 0)
        GTEST_SKIP() << "needs fusefat, mkfs.fat and /dev/fuse";
    TempDir dir;
    const fs::path image = dir.Path() / "card.img";
    fs::create_directories(dir.Path() / "mnt");
    ASSERT_EQ(RunCommand("mkfs.fat -C '" + image.string() + "' 204800").status, 0);
    CSystemCardMounter mounter;
    FormatSetup setup;
    setup.card = {image.string(), (dir.Path() / "mnt").string(), "fuse.fusefat", true};
    setup.mounter = &mounter;
    CaughtMessages messages;
    setup.messages = &messages;
    ASSERT_TRUE(mounter.Mount(setup.card));

    CDlgFormatSD dialog(setup);
    EXPECT_TRUE(dialog.BackupBox()->isChecked());
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    dialog.QuickBox()->setChecked(true);
    bool cancelEnabled = true;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.OnStart();
        cancelEnabled = dialog.CancelButton()->isEnabled();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_FALSE(cancelEnabled);
    EXPECT_TRUE(dialog.BackupChosen());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], (std::pair<std::string, std::string>{"Setting", "Format OK"}));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "mnt/ch4/event"));
    ASSERT_TRUE(mounter.Unmount(setup.card));
    EXPECT_EQ(RunCommand("fatlabel '" + image.string() + "'").output, "DRIVEREC4\n");

    setup.backupDefault = false;
    CDlgFormatSD other(setup);
    EXPECT_FALSE(other.BackupBox()->isChecked());
    EXPECT_FALSE(other.BackupBox()->isEnabled());
}
