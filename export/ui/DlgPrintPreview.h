// The print preview: the pages of a print job one at a time, with Print, Previous, Next, one or
// four pictures a page, the title and comment, the printer's page setup, Save as PDF and Close.
// The page shown is drawn by the same routine as the printed and the PDF pages.
#pragma once

#include "export/PrintPage.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;

namespace trevix {

class IUserMessages;

struct PrintPreviewSetup {
    IUserMessages* messages = nullptr;
    int vendor = 0; // Vender: 1 names the print job "RX-1"
    // The printer dialogs; true on OK.
    std::function<bool(QPrinter&, QWidget*)> printDialog;
    std::function<bool(QPrinter&, QWidget*)> pageSetupDialog;
    // The PDF file to save to; nothing when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& start)> choosePdf;
    QString pdfFolder; // where the file choice starts
};

// The result of a print job.
enum class PrintOutcome { Printed, Cancelled, Failed };

// The job's name: "RX-1" for vendor 1, else the "DriveRecorder" text.
QString PrintJobName(int vendor);

// Prints every page of document on printer, named name; Failed when the printer cannot start
// the document or a page.
PrintOutcome PrintDocument(CPrintDocument& document, QPrinter& printer, const QString& name);

class CDlgPrintPreview : public QDialog {
    Q_OBJECT
public:
    CDlgPrintPreview(CPrintDocument& document, PrintPreviewSetup setup, QWidget* parent = nullptr);
    ~CDlgPrintPreview() override;

    int Page() const { return page_; }
    int PageCount() const { return document_.PageCount(); }
    const QImage& ShownPage() const { return shown_; }

    QPushButton* PrintButton() const { return print_; }
    QPushButton* PreviousButton() const { return previous_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* FourFrameButton() const { return fourFrame_; }
    QPushButton* TitleButton() const { return title_; }
    QPushButton* SetupButton() const { return pageSetup_; }
    QPushButton* PdfButton() const { return pdf_; }
    QPushButton* CloseButton() const { return close_; }

    void OnPrint();
    void OnPrevious();
    void OnNext();
    void OnFourFrame();
    void OnTitle();
    void OnSetup();
    void OnSavePdf();

private:
    void ShowPage();
    void ShowMessage(std::string_view key, std::string_view englishDefault);

    CPrintDocument& document_;
    PrintPreviewSetup setup_;
    std::unique_ptr<QPrinter> printer_;
    int page_ = 1;
    QImage shown_;
    QLabel* view_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* fourFrame_ = nullptr;
    QPushButton* title_ = nullptr;
    QPushButton* pageSetup_ = nullptr;
    QPushButton* pdf_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace trevix
