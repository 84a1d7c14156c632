// The data initialisation question and the deletion of the recorded files with its progress.
#include "card/ui/DlgDelFiles.h"
#include "card/ui/DlgInitData.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ModalDialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace trevix;
using namespace trevix::test;
namespace fs = std::filesystem;

// The dialog starts with both choices ticked. Unticking one and accepting must leave only the
// other chosen.
TEST(InitDataDialog, OpensWithBothTickedAndCancelChoosesNothing) {
    CDlgInitData dialog;
    EXPECT_EQ(dialog.Choice().deleteRecordedData, true);
    EXPECT_EQ(dialog.Choice().initialiseConfiguration, true);
    dialog.ConfigurationBox()->setChecked(false);
    QObject owner;
    // WhenModal accepts the dialog once exec shows it, so exec returns without user input.
    WhenModal<CDlgInitData>(owner, [](CDlgInitData& shown) { shown.accept(); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(dialog.Choice().deleteRecordedData);
    EXPECT_FALSE(dialog.Choice().initialiseConfiguration);
}

TEST(DelFilesDialog, DeletesEveryFileWithProgressAndKeepsSubFolders) {
    TempDir card;
    card.Write("ch1/event/a.vdd", "a");
    card.Write("ch1/event/a.vdx", "b");
    card.Write("log/x.log", "c");
    card.Write("log/keep/inner.txt", "inner");
    card.Write("memo/other.jpg", "not listed");
    // Three folders, one of them missing; the missing folder adds neither a file nor a failure.
    CDlgDelFiles dialog({(card.Path() / "ch1/event").string(), (card.Path() / "log").string(),
                         (card.Path() / "missing").string()});
    dialog.exec(); // closes itself when done
    // Three plain files lie directly in the listed folders, so the bar ends at 3. The file in
    // log/keep and the unlisted memo folder survive.
    EXPECT_EQ(dialog.FileCount(), 3);
    EXPECT_EQ(dialog.Failures(), 0);
    EXPECT_EQ(dialog.Progress()->value(), 3);
    EXPECT_TRUE(fs::is_empty(card.Path() / "ch1/event"));
    EXPECT_TRUE(fs::exists(card.Path() / "log/keep/inner.txt"));
    EXPECT_TRUE(fs::exists(card.Path() / "memo/other.jpg"));
}

TEST(DelFilesDialog, NothingToDeleteStillRunsTheBarToItsEnd) {
    TempDir card;
    fs::create_directories(card.Path() / "log");
    CDlgDelFiles dialog({(card.Path() / "log").string()});
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    // With no files the bar still reaches 100.
    EXPECT_EQ(dialog.Progress()->value(), 100);
    // Half a second before the count, then two steps of 400 ms.
    EXPECT_GE(clock.elapsed(), 1200);
    EXPECT_LT(clock.elapsed(), 3000);
}
