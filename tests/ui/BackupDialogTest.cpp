// The backup dialog with a generated card: "Backup All" copies the card and says OK; a file that
// cannot be copied is counted and named and there is no OK; Start's checks in their order; the
// size line follows "Backup All"; Close keeps the folder.
#include "card/ui/DlgBackup.h"
#include "tests/support/TempDir.h"
#include "tests/ui/MainFrameFakes.h"
#include "tests/ui/ScreenGrab.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace trevix;
using namespace trevix::test;
namespace fs = std::filesystem;

namespace {

// Fixture that builds a card with one event recording under the test folder, plus an empty backup
// folder beside it. It records the messages the dialog shows and the folder the dialog hands back
// on close.
class BackupDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkcard::CardDesc desc;
        ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\n"
                                        "event pre=2 post=1 codec=jpeg size=360x240 fps=2 "
                                        "channels=12 audio=tone\n",
                                        desc),
                  "");
        // Card and backup are sibling folders, so the backup folder is not on the card and passes
        // Start's checks.
        card_ = mkcard::WriteCard(desc, dir_.Path() / "card");
        ASSERT_TRUE(card_.Ok()) << card_.error;
        fs::create_directories(dir_.Path() / "backup");
    }

    // all sets Backup All; rows and selection keep their defaults for each test to fill.
    BackupSetup Setup(bool all) {
        BackupSetup setup;
        setup.root = card_.root.string();
        setup.backupAll = all;
        setup.folder = (dir_.Path() / "backup").string();
        setup.messages = &messages_;
        // Close reports the folder through this callback, and the fixture stores it in kept_ for
        // the tests to compare.
        setup.keepFolder = [this](const std::string& folder) { kept_ = folder; };
        return setup;
    }
    void StartAndWait(CDlgBackup& dialog) {
        dialog.StartButton()->click();
        // Waits up to 30000 ms for the dialog to report an outcome after Start.
        ASSERT_TRUE(WaitUntil([&] { return dialog.Outcome().has_value(); }, 30000));
    }
    std::string LastMessage() const {
        // Text of the newest shown message, or empty when none was shown.
        return messages_.shown.empty() ? std::string() : messages_.shown.back().second;
    }

    TempDir dir_;
    mkcard::WrittenCard card_;
    CaughtMessages messages_;
    std::string kept_;
};

} // namespace

TEST_F(BackupDialogTest, BackupAllCopiesTheCardAndSaysOk) {
    CDlgBackup dialog(Setup(true));
    dialog.show();
    EXPECT_TRUE(dialog.SelectAllBox()->isChecked());
    // With Backup All ticked the selection lists are disabled, and Cancel stays off while nothing
    // is running.
    EXPECT_FALSE(dialog.List(0)->isEnabled());
    EXPECT_FALSE(dialog.CancelButton()->isEnabled());
    EXPECT_TRUE(dialog.SizeLine()->text().startsWith("Backup Data Size : "));

    QApplication::processEvents();
    // The first painted image fixes the expected size; ShotWhenShown saves BackupDialog.png from a
    // grab of that size.
    const QImage painted = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ShotWhenShown(
        dialog, [&](const QImage& shot) { return shot.size() == painted.size(); },
        "BackupDialog.png");

    StartAndWait(dialog);
    EXPECT_TRUE(dialog.Outcome()->Whole());
    EXPECT_EQ(LastMessage(), "Backup OK");
    EXPECT_EQ(messages_.shown.back().first, "Backup");
    EXPECT_TRUE(dialog.StartButton()->isEnabled());
    const mkcard::WrittenChannel& channel = card_.recordings.front().channels.front();
    // The copy keeps the file's path relative to the card root, placed under the backup folder.
    EXPECT_EQ(ReadFile(dir_.Path() / "backup" / fs::relative(channel.data, card_.root)),
              ReadFile(channel.data));
}

TEST_F(BackupDialogTest, FailedCopiesAreCountedAndNamedWithoutOk) {
    BackupSetup setup = Setup(false);
    const mkcard::WrittenRecording& event = card_.recordings.front();
    // Selects one event row, the channel's data file; its index file is removed below so one copy
    // fails.
    setup.rows[0] = {event.channels.front().data.string()};
    setup.selection.event = setup.rows[0];
    CDlgBackup dialog(std::move(setup));
    dialog.show();
    EXPECT_EQ(dialog.List(0)->count(), 1);
    // The card loses a file between the dialog's listing and the copy.
    fs::remove(event.channels.front().index);

    StartAndWait(dialog);
    const std::string message = LastMessage();
    EXPECT_NE(message, "Backup OK");
    const int planned = dialog.Outcome()->planned;
    // The message gives the failure count against the planned total and names the file that was
    // lost.
    EXPECT_NE(message.find("1 of " + std::to_string(planned) + " files"), std::string::npos)
        << message;
    EXPECT_NE(message.find(event.channels.front().index.filename().string()), std::string::npos)
        << message;
}

TEST_F(BackupDialogTest, StartChecksSelectionFolderAndCardInTurn) {
    CDlgBackup dialog(Setup(false));
    dialog.show();
    // OnStart is called directly, and each change below passes one check and reaches the next. The
    // checks run in this order: selection, folder existence, folder on the card.
    dialog.OnStart();
    EXPECT_EQ(LastMessage(), "No selected Event/Normal/Memo/Log");

    dialog.SelectAllBox()->setChecked(true);
    dialog.FolderEdit()->setText(QString::fromStdString((dir_.Path() / "missing").string()));
    dialog.OnStart();
    EXPECT_EQ(LastMessage(), "Folder does not exist, Please select folder again.");

    // A folder inside the card is refused even though it exists.
    dialog.FolderEdit()->setText(QString::fromStdString((card_.root / "log").string()));
    dialog.OnStart();
    EXPECT_EQ(LastMessage(), "The backup folder lies on the card. Please select another folder.");
    EXPECT_FALSE(dialog.Working());
}

TEST_F(BackupDialogTest, SizeLineFollowsBackupAllAndCloseKeepsTheFolder) {
    BackupSetup setup = Setup(false);
    // Row 3 holds log files, so the size line covers only this one log.
    setup.rows[3] = {card_.logs.front().path.string()};
    setup.selection.log = setup.rows[3];
    const std::uint64_t logBytes = fs::file_size(card_.logs.front().path);
    CDlgBackup dialog(std::move(setup));
    dialog.show();
    EXPECT_EQ(dialog.SizeLine()->text().toStdString(),
              BackupSizeLine("Backup Data Size", logBytes));
    dialog.SelectAllBox()->setChecked(true);
    // Ticking Backup All recomputes the size for the whole card, which differs from the single
    // log.
    EXPECT_NE(dialog.SizeLine()->text().toStdString(),
              BackupSizeLine("Backup Data Size", logBytes));
    dialog.SelectAllBox()->setChecked(false);
    EXPECT_TRUE(dialog.List(3)->isEnabled());

    // Close hands back the edit's text as typed; it need not exist.
    dialog.FolderEdit()->setText("/elsewhere");
    dialog.CloseButton()->click();
    EXPECT_EQ(kept_, "/elsewhere");
}

TEST_F(BackupDialogTest, NewerFileInTheBackupIsReplacedOnlyWhenTheUserAgrees) {
    const fs::path log = card_.logs.front().path;
    const fs::path copy = dir_.Path() / "backup" / fs::relative(log, card_.root);
    // The backup copy gets extra text appended, so it differs from the log on the card.
    dir_.Write(fs::relative(copy, dir_.Path()).string(), ReadFile(log) + "written later");
    // The refusing run comes first so the copy still differs when the agreeing run starts; a
    // refusal still ends in Backup OK.
    for (const bool agree : {false, true}) {
        BackupSetup setup = Setup(false);
        setup.rows[3] = {log.string()};
        setup.selection.log = setup.rows[3];
        int asked = 0;
        setup.askReplace = [&](const QString&) {
            ++asked;
            return agree;
        };
        CDlgBackup dialog(std::move(setup));
        dialog.show();
        StartAndWait(dialog);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(LastMessage(), "Backup OK");
        // The copy matches the log only after the user agreed.
        EXPECT_EQ(ReadFile(copy) == ReadFile(log), agree);
    }
}
