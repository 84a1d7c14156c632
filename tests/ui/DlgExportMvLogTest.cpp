/*
 * Exercises the log export dialog through a fake viewer host. The fixture builds two synthetic
 * drive logs and a config rooted in a temporary folder, and hands that host to the dialog. Each
 * test sets widgets, then calls the dialog's start and browse handlers directly. The host records
 * messages, yes/no questions and opened files instead of showing them, and its answer and
 * chosenFolder fields script the user's replies. Export() pairs OnStartExport with WaitForExport,
 * so a test sees an export's result only after the dialog has handled it.
 */
#include "export/ui/DlgExportMvLog.h"

#include "app/ViewerConfig.h"
#include "export/ui/ColorComboEx.h"
#include "export/ui/LogExportHost.h"
#include "platform/MountTable.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempDir.h"
#include "tests/ui/ScreenGrab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace trevix {
namespace {

// 2024-05-16 10:00:00 UTC.
constexpr std::int64_t kStartMs = 1715853600LL * 1000;

// Builds a log of count one-second samples starting at startMs, each with a valid fix and latitude
// rising 1e-4 degree per sample at a fixed longitude. For count 40 the last sample is at startMs +
// 39000. m_nSampleCount is set separately from the vector and kept equal to its size.
CInfoLogFile Drive(const std::string& title, std::int64_t startMs, int count) {
    CInfoLogFile log;
    log.m_strPath = "/card/log/" + title + ".log";
    for (int i = 0; i < count; ++i) {
        LogSample sample;
        sample.llTime = startMs + i * 1000LL;
        sample.byGpsValid = 1;
        sample.dLat = 35.5 + i * 1e-4;
        sample.dLon = 139.7;
        log.m_pSamples.push_back(sample);
    }
    log.m_nSampleCount = count;
    return log;
}

// No mounts and nothing removable, so the dialog finds no card to offer.
class NoMounts final : public IMountTable {
public:
    std::vector<MountEntry> Mounts() const override { return {}; }
    bool IsRemovable(const MountEntry&) const override { return false; }
};

// The viewer as the dialog sees it: two log files, settings in a temporary folder, and the
// desktop's boxes, browser and opener caught.
class FakeExportHost final : public ILogExportHost {
public:
    // The config gets four folders under the temporary directory plus a callback returning 1, and
    // ReadAll loads settings only from those folders.
    explicit FakeExportHost(const test::TempDir& dir)
        : config_(UserFolders{dir.Path() / "start", dir.Path() / "config", dir.Path() / "docs",
                              dir.Path()},
                  [] { return 1; }) {
        config_.ReadAll();
        logs_.push_back(Drive("0000000001,2024_05_16_10_00_00", kStartMs, 40));
        // Starts 40000 ms after the first log, just after that log's last sample at +39000, so the
        // two logs run back to back.
        logs_.push_back(Drive("0000000002,2024_05_16_10_00_40", kStartMs + 40000, 20));
    }

    std::span<const CInfoLogFile> LogFiles() const override { return logs_; }
    std::vector<EventMarkEntry> EventMarks() const override { return {}; }
    ViewerConfig& Config() override { return config_; }
    const IMountTable& Mounts() const override { return mounts_; }
    QWidget* DialogParent() override { return nullptr; }
    // Stores caption and text joined by " | " instead of showing a box; the assertions compare
    // against that joined form.
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
        messages.push_back(caption + " | " + text);
    }
    // Logs the question so a test can count how often it was asked, then returns the scripted
    // answer, which starts as Yes.
    bool AskYesNo(QWidget*, const QString&, const QString& text) override {
        questions.push_back(text);
        return answer;
    }
    // Returns whatever the test stored, empty until a test sets a folder.
    std::optional<QString> ChooseFolder(QWidget*, const QString&, const QString&) override {
        return chosenFolder;
    }
    // Only records the path and reports success.
    bool OpenFile(const QString& path) override {
        opened.push_back(path);
        return true;
    }

    // Public so a test can replace the logs before exporting, as the full-folder test does.
    std::vector<CInfoLogFile> logs_;
    std::vector<QString> messages;
    std::vector<QString> questions;
    std::vector<QString> opened;
    std::optional<QString> chosenFolder;
    bool answer = true;

private:
    ViewerConfig config_;
    NoMounts mounts_;
};

class DlgExportMvLogTest : public ::testing::Test {
protected:
    // The docs folder exists and the save folder is set before the dialog is built, because the
    // first test expects the folder edit to show it at once.
    void SetUp() override {
        std::filesystem::create_directories(dir_.Path() / "docs");
        host_ = std::make_unique<FakeExportHost>(dir_);
        host_->Config().SetSaveLogFolder((dir_.Path() / "docs").string());
        dialog_ = std::make_unique<CDlgExportMvLog>(*host_);
    }
    // Start, then the worker's end handled.
    void Export() {
        dialog_->OnStartExport();
        dialog_->WaitForExport();
    }
    // An empty string when nothing was shown, so an expectation fails instead of reading an empty
    // vector.
    QString LastMessage() const {
        return host_->messages.empty() ? QString() : host_->messages.back();
    }

    // Declared first, so it is built before and destroyed after the dialog. With UTC set, the
    // expected default name's digits match kStartMs.
    test::ScopedTimeZone zone_{"UTC"};
    test::TempDir dir_;
    std::unique_ptr<FakeExportHost> host_;
    std::unique_ptr<CDlgExportMvLog> dialog_;
};

TEST_F(DlgExportMvLogTest, StartsWithTheSettingsAndFollowsTheEnablingRules) {
    CDlgExportMvLog& d = *dialog_;
    EXPECT_EQ(d.windowTitle(), "Save to NMEA-0183 File");
    EXPECT_EQ(d.NameEdit()->text(), "MV_20240516_100000");
    EXPECT_EQ(d.FolderEdit()->text().toStdString(), (dir_.Path() / "docs").string());
    EXPECT_EQ(d.IntervalEdit()->text(), "10");
    EXPECT_EQ(d.WidthEdit()->text(), "5");
    EXPECT_EQ(d.OpacityEdit()->text(), "100");
    EXPECT_EQ(d.ColorBox()->SelectedColor(), 0x0000FFu);
    EXPECT_EQ(d.FormatBox()->currentText(), "KML");
    EXPECT_FALSE(d.CancelButton()->isEnabled());

    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QImage painted = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    test::ShotWhenShown(
        d, [&](const QImage& shot) { return shot.size() == painted.size(); },
        "export_log_dialog.png");

    // The point box starts ticked, so this click clears it and disables the interval; the route is
    // still ticked, so Start stays on.
    d.PointBox()->click();
    EXPECT_FALSE(d.IntervalEdit()->isEnabled());
    EXPECT_TRUE(d.StartButton()->isEnabled());
    // With both parts cleared there is nothing to write, so the colour and Start are disabled.
    d.RouteBox()->click();
    EXPECT_FALSE(d.ColorBox()->isEnabled());
    EXPECT_FALSE(d.StartButton()->isEnabled());
    // GPX and CSV write every fix: the KML choices do not apply and Start is open.
    d.FormatBox()->setCurrentIndex(1);
    EXPECT_TRUE(d.StartButton()->isEnabled());
    EXPECT_FALSE(d.PointBox()->isEnabled());
}

// Each failed check shows one message and selects the offending field's text. An interval of 31
// fails here, while 30 passes in the export test.
TEST_F(DlgExportMvLogTest, ChecksRunInOrderAndOnlyOnTheChosenParts) {
    CDlgExportMvLog& d = *dialog_;
    d.IntervalEdit()->setText("31");
    d.OnStartExport();
    EXPECT_EQ(LastMessage(), "Save to NMEA Log File | Invalid value.");
    EXPECT_EQ(d.IntervalEdit()->selectedText(), "31");
    // A cleared point box leaves the interval unchecked; the width is next.
    d.PointBox()->setChecked(false);
    d.WidthEdit()->setText("0");
    d.OnStartExport();
    // A second message came from the width check, reached only because the interval was skipped.
    EXPECT_EQ(host_->messages.size(), 2u);
    EXPECT_EQ(d.WidthEdit()->selectedText(), "0");
    d.RouteBox()->setChecked(false);
    d.PointBox()->setChecked(true);
    d.IntervalEdit()->setText("5");
    // A name made only of spaces counts as empty.
    d.NameEdit()->setText("   ");
    d.OnStartExport();
    EXPECT_EQ(LastMessage(), "Save to NMEA Log File | Please enter the file name.");

    // This folder is never created, so after browsing the existence check fails; Working() stays
    // false because no export began.
    host_->chosenFolder = QString::fromStdString((dir_.Path() / "gone").string());
    d.OnBrowse();
    d.NameEdit()->setText("trip");
    d.OnStartExport();
    EXPECT_EQ(LastMessage(),
              "Save to NMEA Log File | Folder does not exist, Please select folder again.");
    EXPECT_FALSE(d.Working());
}

// Start writes the file and reports 1983 with "done"; an existing file is replaced only after
// Yes; the ticked box opens the file; Close stores the choices.
TEST_F(DlgExportMvLogTest, ExportsOpensTheFileAndStoresTheSettings) {
    CDlgExportMvLog& d = *dialog_;
    const std::filesystem::path target = dir_.Path() / "docs" / "MV_20240516_100000.kml";
    // Pre-creates the target with the text "old", so the overwrite question is asked; answering No
    // must leave that text in place.
    std::filesystem::copy_file(dir_.Write("old.kml", "old"), target);
    host_->answer = false;
    Export();
    EXPECT_EQ(host_->questions.size(), 1u);
    EXPECT_EQ(test::ReadFile(target), "old");

    host_->answer = true;
    d.IntervalEdit()->setText("30");
    d.ColorBox()->SelectColor(0xFFFFFF);
    // With opacity 0 and white, the file holds 00FFFFFF: the leading 00 follows the opacity and
    // FFFFFF the colour.
    d.OpacityEdit()->setText("0");
    Export();
    EXPECT_EQ(LastMessage(), "Save to NMEA Log File | Save log file OK.");
    const std::string kml = test::ReadFile(target);
    EXPECT_NE(kml.find("<color>00FFFFFF</color>"), std::string::npos);
    ASSERT_EQ(host_->opened.size(), 1u);
    EXPECT_EQ(host_->opened[0].toStdString(), target.string());
    EXPECT_FALSE(d.CancelButton()->isEnabled());
    EXPECT_TRUE(d.CounterEdit()->text().isEmpty());

    // Index 2 writes a CSV beside the KML with the same stem. With the open box cleared, the
    // opened list stays at one entry.
    d.FormatBox()->setCurrentIndex(2);
    d.RunBox()->setChecked(false);
    Export();
    EXPECT_TRUE(std::filesystem::exists(target.parent_path() / "MV_20240516_100000.csv"));
    EXPECT_EQ(host_->opened.size(), 1u);

    // The config is checked only after Close, and it holds the values typed before the exports.
    // RunGoogleEarth is 0 because the open box was cleared.
    d.CloseButton()->click();
    const ViewerConfig& config = host_->Config();
    EXPECT_EQ(config.PointerInterval(), 30);
    EXPECT_EQ(config.LineOpacity(), 0);
    EXPECT_EQ(config.LineColor(), 0xFFFFFF);
    EXPECT_EQ(config.RunGoogleEarth(), 0);
}

TEST_F(DlgExportMvLogTest, FullFolderGivesTheFailureAndNoFile) {
    const std::filesystem::path small = dir_.Path() / "small";
    const test::SmallDisk disk(small);
    // Skips where no tmpfs can be mounted.
    if (!disk.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not possible here";
    host_->logs_.clear();
    host_->logs_.push_back(Drive("0000000001,2024_05_16_10_00_00", kStartMs, 3600));
    // The second log begins 3600000 ms after the first, right after that log's 3600 samples. At
    // interval 1 the test expects this to exceed the small disk.
    host_->logs_.push_back(Drive("0000000002,2024_05_16_11_00_00", kStartMs + 3600000, 3600));
    host_->chosenFolder = QString::fromStdString(small.string());
    dialog_->OnBrowse();
    dialog_->IntervalEdit()->setText("1");
    Export();
    EXPECT_EQ(LastMessage(), "Save to NMEA Log File | Save log file Fail.");
    EXPECT_TRUE(std::filesystem::is_empty(small));
    EXPECT_TRUE(host_->opened.empty());
}

} // namespace
} // namespace trevix
