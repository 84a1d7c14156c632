// The print preview with the pages of a generated four-camera event: its buttons' enabling as
// the user pages and switches to four pictures a page, its look on the screen, the print job
// through the print dialog (to a printer that is not there and to a file), the page setup's
// landscape refusal and paper size, and Save as PDF to a folder that cannot be written; and the
// Print command of the viewer from the JPEG dialog in print mode to the preview.
#include "app/ui/ZVButton.h"
#include "catalogue/ui/ListEvent.h"
#include "catalogue/ui/WndSearch.h"
#include "export/ui/DlgPrintPreview.h"
#include "export/ui/DlgPrintTitle.h"
#include "export/ui/DlgSaveJpeg.h"
#include "recorder/DriveRecInfo.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"
#include "tests/ui/MainFrameFakes.h"
#include "tests/ui/MainPanelInFrame.h"
#include "tests/ui/ScreenGrab.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace trevix;
using namespace trevix::test;
using namespace trevix::wndsearch;

namespace {

// Runs act on the modal dialog of type Dialog once it shows.
template <typename Dialog>
void OnModal(QObject& owner, std::function<void(Dialog&)> act) {
    QTimer* timer = std::make_unique<QTimer>(&owner).release(); // owned by owner
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start(20);
}

class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        mkcard::CardDesc desc;
        ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\nmodel 21\nlogs none\n"
                                        "event start=0 pre=2 post=3 fps=5 size=360x240 "
                                        "channels=1234\n",
                                        desc),
                  "");
        card_ = mkcard::WriteCard(desc, dir_.Path() / "card");
        ASSERT_TRUE(card_.Ok()) << card_.error;
        ASSERT_TRUE(
            recording_.StartLoadEvent(card_.recordings[0].Channel(0)->data.string(), &loader_));
        recording_.WaitForLoad();
        for (const CDriveRecChannel& channel : recording_.Channels())
            files_[static_cast<std::size_t>(channel.m_nChannel)] = channel.m_arrFiles;
        job_.kind = PrintKind::Event;
        // Nine pictures: three seconds of cameras 1, 2 and 4.
        job_.frames =
            SelectPrintFrames(files_, 0x0B, recording_.BeginMs(), recording_.BeginMs() + 2999, 1);
        ASSERT_EQ(job_.frames.size(), 9u);
        job_.recorderId = "TRX0000001";
        pictures_.emplace(files_, JpegSaveSettings{}, PrintCardFacts{});
        document_.emplace(job_, *pictures_);
        setup_.messages = &messages_;
    }

    ScopedTimeZone zone_{"UTC"};
    TempDir dir_;
    mkcard::WrittenCard card_;
    CBasicLoadProgress loader_;
    CDriveRecInfo recording_;
    PrintChannelFiles files_;
    PrintJob job_;
    std::optional<CRecordingPrintPictures> pictures_;
    std::optional<CPrintDocument> document_;
    CaughtMessages messages_;
    PrintPreviewSetup setup_;
};

} // namespace

TEST_F(PrintPreviewTest, PagesFourAPageAndShowsThePageAsDrawn) {
    CDlgPrintPreview preview(*document_, setup_);
    preview.show();
    EXPECT_EQ(preview.PageCount(), 9);
    EXPECT_FALSE(preview.PreviousButton()->isEnabled());
    EXPECT_TRUE(preview.NextButton()->isEnabled());
    preview.NextButton()->click();
    EXPECT_EQ(preview.Page(), 2);
    EXPECT_TRUE(preview.PreviousButton()->isEnabled());

    preview.FourFrameButton()->click();
    EXPECT_EQ(preview.PageCount(), 3);
    EXPECT_EQ(preview.Page(), 1);
    preview.NextButton()->click();
    preview.NextButton()->click();
    EXPECT_EQ(preview.Page(), 3);
    EXPECT_FALSE(preview.NextButton()->isEnabled());

    // The title dialog's text goes on the page.
    OnModal<CDlgPrintTitle>(preview, [](CDlgPrintTitle& dialog) {
        dialog.TitleEdit()->setText("Incident");
        dialog.accept();
    });
    preview.TitleButton()->click();
    EXPECT_EQ(document_->Job().title, "Incident");

    ShotAsPainted(preview, "PrintPreview.png");
}

TEST_F(PrintPreviewTest, PrintReachesThePrintDialogAndEndsWithItsMessage) {
    int dialogs = 0;
    // The system's printer as it is: printing ends with "Print OK" or "Print Error".
    setup_.printDialog = [&](QPrinter&, QWidget*) {
        ++dialogs;
        return true;
    };
    CDlgPrintPreview preview(*document_, setup_);
    OnModal<CDlgPrintPage>(preview, [](CDlgPrintPage& dialog) {
        EXPECT_EQ(dialog.PageText(), "9 pages will be printed.");
        dialog.accept();
    });
    preview.PrintButton()->click();
    EXPECT_EQ(dialogs, 1);
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].first, "Print Images");
    EXPECT_TRUE(messages_.shown[0].second == "Print OK" ||
                messages_.shown[0].second == "Print Error")
        << messages_.shown[0].second;

    // Cancel in the confirmation: no dialog, no job.
    OnModal<CDlgPrintPage>(preview, [](CDlgPrintPage& dialog) { dialog.reject(); });
    preview.PrintButton()->click();
    EXPECT_EQ(dialogs, 1);

    // Printing to a file, as the print dialog offers: the job under its name, every page.
    const std::filesystem::path file = dir_.Path() / "printed.pdf";
    setup_.printDialog = [&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(file.string()));
        return true;
    };
    CDlgPrintPreview toFile(*document_, setup_);
    OnModal<CDlgPrintPage>(toFile, [](CDlgPrintPage& dialog) { dialog.accept(); });
    toFile.PrintButton()->click();
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[1].second, "Print OK");
    const std::string info = RunCommand("pdfinfo '" + file.string() + "'").output;
    EXPECT_NE(info.find("Pages:           9"), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Drive Recorder"), std::string::npos) << info;
}

TEST_F(PrintPreviewTest, SetupRefusesLandscapeAndSizesThePageAndAPdfFolderMustBeWritable) {
    setup_.pageSetupDialog = [](QPrinter& printer, QWidget*) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        return true;
    };
    const std::filesystem::path missing = dir_.Path() / "missing" / "pages.pdf";
    setup_.choosePdf = [&](const QString&, const QString&) {
        return std::optional<QString>(QString::fromStdString(missing.string()));
    };
    CDlgPrintPreview preview(*document_, setup_);
    const QSize a4 = preview.ShownPage().size();
    preview.SetupButton()->click();
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].second, "Landscape is not supported.");
    EXPECT_EQ(document_->Job().pageMm, QSizeF(148, 210));
    EXPECT_NE(preview.ShownPage().size(), a4);

    preview.PdfButton()->click();
    ASSERT_EQ(messages_.shown.size(), 2u);
    EXPECT_EQ(messages_.shown[1].second, "The PDF file could not be written.");
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    const std::filesystem::path saved = dir_.Path() / "pages.pdf";
    setup_.choosePdf = [&](const QString&, const QString&) {
        return std::optional<QString>(QString::fromStdString(saved.string()));
    };
    CDlgPrintPreview again(*document_, setup_);
    again.PdfButton()->click();
    EXPECT_EQ(messages_.shown.back().second, "Save PDF OK");
    EXPECT_NE(RunCommand("pdfinfo '" + saved.string() + "'").output.find("Pages:           9"),
              std::string::npos);
}

namespace {
class PrintCommandTest : public MainPanelInFrameTest {};
} // namespace

TEST_F(PrintCommandTest, PrintsTheChosenSpanOfTheLoadedEventInThePreview) {
    frame_->show();
    TempDir card;
    WriteTestCard(card, "start 2024-05-17 09:30:00\n"
                        "event pre=1 post=2 codec=mpeg4 size=360x240 fps=5 channels=1234\n");
    OpenCard(card);
    ASSERT_TRUE(WaitUntil([&] { return !Window().LoadingWindow().isVisible(); }, 6000));
    CListEvent& list = Window().List(SearchList::Event);
    ASSERT_EQ(list.RowCount(), 1);
    Click(*list.viewport(), list.visualRect(list.model()->index(0, 1)).center());
    Click(*Window().Button(kLoad));

    QString caption;
    OnModal<CDlgSaveJpeg>(*frame_, [&](CDlgSaveJpeg& dialog) {
        caption = dialog.windowTitle();
        dialog.SelectedButton()->setChecked(true);
        dialog.CameraBox(3)->setChecked(false);
        dialog.OnOk();
    });
    int pages = 0;
    OnModal<CDlgPrintPreview>(*frame_, [&](CDlgPrintPreview& preview) {
        pages = preview.PageCount();
        EXPECT_FALSE(preview.ShownPage().isNull());
        preview.CloseButton()->click();
    });
    Click(*panel_->Button(cmd::kPrintImage));
    EXPECT_EQ(caption, "Print");
    // One picture a second of three cameras over the recording's three seconds.
    EXPECT_EQ(pages, 9);
    EXPECT_TRUE(Messages().empty());
}
