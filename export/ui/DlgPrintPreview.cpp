/*
 * Previews, prints and saves as PDF the pages of a CPrintDocument. Each button handler changes
 * either the document's job or the current page number, then calls ShowPage. ShowPage renders the
 * page again at the view's size and sets which buttons are enabled. The printer dialog, page setup
 * dialog, PDF file choice and messages come from PrintPreviewSetup as callbacks, and an empty
 * callback ends its action early. The dialog owns one QPrinter, so page setup choices stay on it
 * for printing.
 */
#include "export/ui/DlgPrintPreview.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "export/ui/DlgPrintTitle.h"

#include <QApplication>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace trevix {

namespace {

// The view is at most 440 by 640. The button column starts at x 460, which leaves a 10-pixel gap
// after a full-width view placed at x 10.
constexpr int kViewWidth = 440;
constexpr int kViewMaxHeight = 640;
constexpr int kButtonX = 460;
constexpr int kButtonWidth = 120;

QString Caption() {
    return LangText("GUI", "PrintImage", "Print Images");
}

} // namespace

// Only vendor 1 gets the fixed name; every other value gets the translated text.
QString PrintJobName(int vendor) {
    return vendor == 1 ? QStringLiteral("RX-1")
                       : LangText("GUI", "DriveRecorder", "Drive Recorder");
}

// With setFullPage(false), painting starts at the printable area rather than the paper edge. This
// function never returns Cancelled.
PrintOutcome PrintDocument(CPrintDocument& document, QPrinter& printer, const QString& name) {
    printer.setDocName(name);
    printer.setFullPage(false);
    QPainter painter;
    if (!printer.isValid() || !painter.begin(&printer))
        return PrintOutcome::Failed;
    const bool pages = PrintPages(document, painter, printer);
    // end is called even when a page failed, so the painter does not stay active. Success needs
    // both the pages and the end to succeed.
    const bool ended = painter.end();
    return pages && ended ? PrintOutcome::Printed : PrintOutcome::Failed;
}

CDlgPrintPreview::CDlgPrintPreview(CPrintDocument& document, PrintPreviewSetup setup,
                                   QWidget* parent)
    : QDialog(parent), document_(document), setup_(std::move(setup)),
      printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(Caption());
    printer_->setPageOrientation(QPageLayout::Portrait);

    auto view = std::make_unique<QLabel>(this);
    view->setObjectName(QStringLiteral("Page"));
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    view->setStyleSheet(QStringLiteral("background: #808080"));

    // y is captured by reference, so each button lands 36 below the one before. Print is at 10,
    // Previous at 46, Next at 82, FourFrame at 118, Title at 154, Setup at 190 and Pdf at 226.
    // After the extra 20, Close is at 282.
    int y = 10;
    const auto button = [this, &y](std::string_view key, std::string_view text, const char* name) {
        auto made = std::make_unique<QPushButton>(LangText("GUI", key, text), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setGeometry(kButtonX, y, kButtonWidth, 28);
        y += 36;
        return made.release(); // owned by the dialog, its parent
    };
    print_ = button("Print", "Print", "Print");
    previous_ = button("Previous", "Previous", "Previous");
    next_ = button("Next", "Next", "Next");
    fourFrame_ = button("4FrameView", "4 Frame View", "FourFrame");
    fourFrame_->setCheckable(true);
    // Any perPage other than 4 leaves the button unchecked.
    fourFrame_->setChecked(document_.Job().perPage == 4);
    title_ = button("PrintTitle", "Print Title", "PrintTitle");
    pageSetup_ = button("Setup", "Setup", "Setup");
    pdf_ = button("SavePdf", "Save as PDF", "SavePdf");
    y += 20;
    close_ = button("Close", "Close", "Close");
    view_ = view.release();

    connect(print_, &QPushButton::clicked, this, &CDlgPrintPreview::OnPrint);
    connect(previous_, &QPushButton::clicked, this, &CDlgPrintPreview::OnPrevious);
    connect(next_, &QPushButton::clicked, this, &CDlgPrintPreview::OnNext);
    connect(fourFrame_, &QPushButton::clicked, this, &CDlgPrintPreview::OnFourFrame);
    connect(title_, &QPushButton::clicked, this, &CDlgPrintPreview::OnTitle);
    connect(pageSetup_, &QPushButton::clicked, this, &CDlgPrintPreview::OnSetup);
    connect(pdf_, &QPushButton::clicked, this, &CDlgPrintPreview::OnSavePdf);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // ShowPage enables buttons, so it must run after all of them exist.
    ShowPage();
}

CDlgPrintPreview::~CDlgPrintPreview() = default;

void CDlgPrintPreview::ShowPage() {
    const int pages = document_.PageCount();
    // With zero pages the upper bound is still 1, so page 1 is rendered and Print is disabled.
    page_ = std::clamp(page_, 1, std::max(pages, 1));
    // The view takes the page's proportions.
    const QSizeF pageMm = document_.Job().pageMm;
    int width = kViewWidth;
    // For a 210×297 mm page, 440×297/210 gives 622, which fits. For a 210×330 mm page the height
    // would be 691, so it is capped at 640 and the width becomes 640×210/330, which is 407.
    int height = static_cast<int>(width * pageMm.height() / pageMm.width());
    if (height > kViewMaxHeight) {
        height = kViewMaxHeight;
        width = static_cast<int>(height * pageMm.width() / pageMm.height());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = CPrintPage::Render(document_.Page(page_), pageMm, width);
    QApplication::restoreOverrideCursor();
    view_->setGeometry(10, 10, width, height);
    view_->setPixmap(QPixmap::fromImage(shown_));
    // The minimum height of 380 keeps the button column, which ends at 310, inside a short page's
    // dialog.
    setFixedSize(kButtonX + kButtonWidth + 10, std::max(height + 20, 380));

    print_->setEnabled(pages > 0);
    previous_->setEnabled(page_ > 1);
    // Next needs more than one page and a later page to go to.
    next_->setEnabled(pages > 1 && page_ < pages);
}

// Without a message sink the call shows nothing.
void CDlgPrintPreview::ShowMessage(std::string_view key, std::string_view englishDefault) {
    if (setup_.messages != nullptr)
        setup_.messages->ShowMessage(this, Caption(), LangText("Message", key, englishDefault));
}

void CDlgPrintPreview::OnPrevious() {
    if (page_ > 1) {
        --page_;
        ShowPage();
    }
}

void CDlgPrintPreview::OnNext() {
    if (page_ < document_.PageCount()) {
        ++page_;
        ShowPage();
    }
}

void CDlgPrintPreview::OnFourFrame() {
    // The value toggles between 1 and 4, and any other perPage becomes 4. The page count changes
    // with it, so the view returns to page 1.
    document_.Job().perPage = document_.Job().perPage == 4 ? 1 : 4;
    fourFrame_->setChecked(document_.Job().perPage == 4);
    page_ = 1;
    ShowPage();
}

void CDlgPrintPreview::OnTitle() {
    PrintJob& job = document_.Job();
    CDlgPrintTitle dialog(QString::fromStdString(job.title),
                          QString::fromStdString(job.report.comment), this);
    // Cancel leaves the job's title and comment unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return;
    job.title = dialog.Title().toStdString();
    job.report.comment = dialog.Comment().toStdString();
    ShowPage();
}

void CDlgPrintPreview::OnSetup() {
    // A missing page setup callback, or a cancelled setup, changes nothing.
    if (!setup_.pageSetupDialog || !setup_.pageSetupDialog(*printer_, this))
        return;
    if (printer_->pageLayout().orientation() != QPageLayout::Portrait) {
        ShowMessage("NotSupportLandscape", "Landscape is not supported.");
        // Landscape is reported and then turned back to portrait, so the preview and print stay
        // portrait.
        printer_->setPageOrientation(QPageLayout::Portrait);
    }
    // The job's page size follows the paper chosen on the printer, so the next ShowPage uses the
    // new proportions.
    document_.Job().pageMm = PaperSizeMm(printer_->pageLayout().pageSize().windowsId());
    ShowPage();
}

// The page-count confirmation comes first and the printer dialog second. Cancelling either ends
// without a message.
void CDlgPrintPreview::OnPrint() {
    const int pages = document_.PageCount();
    CDlgPrintPage confirm(pages, this);
    if (confirm.exec() != QDialog::Accepted)
        return;
    if (!setup_.printDialog || !setup_.printDialog(*printer_, this))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const PrintOutcome outcome = PrintDocument(document_, *printer_, PrintJobName(setup_.vendor));
    QApplication::restoreOverrideCursor();
    if (outcome == PrintOutcome::Printed)
        ShowMessage("PrintOK", "Print OK");
    else
        ShowMessage("PrintError", "Print Error");
}

void CDlgPrintPreview::OnSavePdf() {
    if (!setup_.choosePdf)
        return;
    const std::optional<QString> chosen =
        setup_.choosePdf(LangText("GUI", "SavePdf", "Save as PDF"), setup_.pdfFolder);
    if (!chosen || chosen->isEmpty())
        return;
    QString file = *chosen;
    // For example, "report" becomes "report.pdf", while "Report.PDF" stays as it is because the
    // check ignores case.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<int> written =
        WritePrintPdf(document_, std::filesystem::path(file.toStdString()));
    QApplication::restoreOverrideCursor();
    // Only whether a value came back decides which message is shown.
    if (written)
        ShowMessage("SavePdfOK", "Save PDF OK");
    else
        ShowMessage("SavePdfError", "The PDF file could not be written.");
}

} // namespace trevix
