// The format dialog on a FAT image mounted through FUSE: a quick format cannot be cancelled, is
// told with "Format OK" and closes the dialog with the backup box's state; a card of another
// model's version opens with the backup box cleared and disabled; a card whose size cannot be
// read asks its type and is left alone when the answer is "Other Type".
#include "card/ui/DlgFormatSD.h"
#include "card/ui/DlgSelectSDType.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tests/ui/MainFrameFakes.h"
#include "tests/ui/ModalDialog.h"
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

// Counts what the format asks of the mount, and refuses to unmount so nothing is written.
class RefusingMounter final : public ICardMounter {
public:
    bool Unmount(const CardDevice&) override { return ++unmounts, false; }
    bool Mount(const CardDevice&) override { return true; }
    int unmounts = 0;
};

TEST(FormatDialog, CardOfUnreadableSizeIsFormattedOnlyAsTheTypeTheUserNames) {
    TempDir dir;
    RefusingMounter mounter;
    CaughtMessages messages;
    FormatSetup setup;
    // A character device has no size to read.
    setup.card = {"/dev/null", dir.Path().string(), "vfat", true};
    setup.mounter = &mounter;
    setup.messages = &messages;

    CDlgFormatSD dialog(setup);
    WhenModal<CDlgSelectSDType>(
        dialog, [](CDlgSelectSDType& question) { question.OtherButton()->click(); });
    QTimer::singleShot(0, &dialog, [&] { dialog.StartButton()->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(mounter.unmounts, 0);
    EXPECT_TRUE(messages.shown.empty());

    CDlgFormatSD answered(setup);
    WhenModal<CDlgSelectSDType>(answered,
                                [](CDlgSelectSDType& question) { question.SdhcButton()->click(); });
    QTimer::singleShot(0, &answered, [&] { answered.StartButton()->click(); });
    // The format goes on to the card's unmount, which refuses; the failure is told and the
    // dialog stays open for another try.
    QTimer told;
    QObject::connect(&told, &QTimer::timeout, &answered, [&] {
        if (!messages.shown.empty())
            answered.reject();
    });
    told.start(20);
    EXPECT_EQ(answered.exec(), QDialog::Rejected);
    EXPECT_EQ(mounter.unmounts, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].second, "Format Fail");
}
