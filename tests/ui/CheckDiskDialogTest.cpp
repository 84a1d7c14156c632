// The check disk dialog: a folder that is not the card is refused without touching anything; a
// repair that fails is told and the dialog stays for another start; one that succeeds is told
// and closes the dialog.
#include "card/ui/DlgCheckDisk.h"
#include "tests/ui/MainFrameFakes.h"
#include "tests/ui/ScreenGrab.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace trevix;
using namespace trevix::test;

namespace {

// Counts calls and reports every unmount and mount as successful, so the tests see how often the
// dialog released and reattached the card.
class CountingMounter final : public ICardMounter {
public:
    bool Unmount(const CardDevice&) override { return ++unmounts > 0; }
    bool Mount(const CardDevice&) override { return ++mounts > 0; }
    int unmounts = 0, mounts = 0;
};

class CheckDiskDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The card (a removable FAT device) and a fixed disk with the system.
        table_.Set(kRootMountLine + "30 1 8:17 / /media/card rw - vfat /dev/sdb1 rw\n"
                                    "31 1 8:33 / /media/data rw - ext4 /dev/sdc1 rw\n");
    }
    // repair is the argument list of the command the dialog runs. The tests use true for success
    // and a shell exiting with 4 for failure.
    CheckDiskSetup Setup(std::string root, std::vector<std::string> repair) {
        CheckDiskSetup setup;
        setup.root = std::move(root);
        setup.home = "/home/user";
        setup.mounts = &table_;
        setup.mounter = &mounter_;
        setup.messages = &messages_;
        setup.caption = QStringLiteral("Trevix");
        setup.repairCommand = std::move(repair);
        return setup;
    }
    std::string LastMessage() const {
        return messages_.shown.empty() ? std::string() : messages_.shown.back().second;
    }

    TextMountTable table_;
    CountingMounter mounter_;
    CaughtMessages messages_;
};

} // namespace

TEST_F(CheckDiskDialogTest, FolderThatIsNotTheCardIsRefusedUntouched) {
    // /media/data is the ext4 fixed disk in the table, so the dialog refuses before any unmount.
    CDlgCheckDisk dialog(Setup("/media/data", {"true"}));
    dialog.show();
    dialog.OnStart();
    EXPECT_EQ(LastMessage(), "Check Disk works only on a removable card that holds nothing else.");
    EXPECT_EQ(mounter_.unmounts, 0);
    EXPECT_FALSE(dialog.Working());
}

TEST_F(CheckDiskDialogTest, FailedRepairIsToldAndTheDialogStaysForAnotherStart) {
    // sh -c runs the script "exit 4", a failed repair; the trailing word becomes the script's $0.
    CDlgCheckDisk dialog(Setup("/media/card", {"sh", "-c", "exit 4", "repair"}));
    dialog.show();
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    QApplication::processEvents();
    const QImage painted = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ShotWhenShown(
        dialog, [&](const QImage& shot) { return shot.size() == painted.size(); },
        "CheckDiskDialog.png");

    dialog.StartButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return dialog.Outcome().has_value(); }));
    EXPECT_EQ(LastMessage(), "CheckDisk Fail");
    // The card is unmounted for the repair and mounted again after the repair fails.
    EXPECT_EQ(mounter_.unmounts, 1);
    EXPECT_EQ(mounter_.mounts, 1);
    EXPECT_TRUE(dialog.StartButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    // Progress and percent are cleared so the next start begins from empty.
    EXPECT_EQ(dialog.Progress()->value(), 0);
    EXPECT_TRUE(dialog.PercentBox()->text().isEmpty());
}

TEST_F(CheckDiskDialogTest, SuccessfulRepairIsToldAndClosesTheDialog) {
    CDlgCheckDisk dialog(Setup("/media/card", {"true"}));
    // Queued to run once exec's event loop starts; the successful repair accepts the dialog and
    // ends exec.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.OnStart(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(LastMessage(), "CheckDisk OK");
}
