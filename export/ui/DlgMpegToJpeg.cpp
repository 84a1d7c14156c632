/*
 * Shows the progress of turning one camera's span into JPEG pictures and collects the outcome.
 * Convert builds the dialog on the stack and runs it modally. The first showEvent starts a
 * CJpegSpanWorker, which reports through Report. Report posts queued calls, so the progress bar
 * and OnWorkerDone run on the dialog's thread. Cancel and Esc only ask the worker to stop. The
 * dialog accepts once OnWorkerDone arrives, and Convert returns whatever outcome_ holds at that
 * point.
 */
#include "export/ui/DlgMpegToJpeg.h"

#include "app/ui/CommandHandler.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/Vocabulary.h"

#include <QProgressBar>
#include <QPushButton>

namespace trevix {

// The worker's reports, carried to the dialog's thread as queued calls.
class CDlgMpegToJpeg::Report final : public IJpegSpanReport {
public:
    explicit Report(CDlgMpegToJpeg& dialog) : dialog_(&dialog) {}

    // Called on the worker's thread. Widgets may only be touched on their own thread, so the
    // percent is captured by value and setValue runs later in the dialog's event loop.
    void OnProgress(int percent) override {
        CDlgMpegToJpeg* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog, [dialog, percent] { dialog->progress_->setValue(percent); },
            Qt::QueuedConnection);
    }
    // The outcome is copied into the lambda because the reference passed in lives only for the
    // worker's call.
    void OnDone(const JpegSaveOutcome& outcome) override {
        CDlgMpegToJpeg* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog, [dialog, outcome] { dialog->OnWorkerDone(outcome); }, Qt::QueuedConnection);
    }

private:
    CDlgMpegToJpeg* dialog_;
};

CDlgMpegToJpeg::CDlgMpegToJpeg(const CDriveRecChannel& channel, JpegSpan span,
                               std::filesystem::path folder, JpegSaveSettings settings,
                               QWidget* parent)
    : QDialog(parent), channel_(channel), span_(span), folder_(std::move(folder)),
      settings_(std::move(settings)), report_(std::make_unique<Report>(*this)) {
    setObjectName(QStringLiteral("MpegToJpeg"));
    setFixedSize(330, 80);
    setWindowTitle(
        QStringLiteral("%1 [%2]").arg(LangText("GUI", "SaveJpegIng", "Save images as Jpeg"),
                                      QString::fromStdString(CameraName(channel.m_nChannel))));
    auto progress = std::make_unique<QProgressBar>(this);
    progress->setObjectName(QStringLiteral("Progress"));
    progress->setGeometry(10, 14, 220, 24);
    progress->setRange(0, 100);
    progress->setValue(0);
    auto cancel = std::make_unique<QPushButton>(LangText("GUI", "Cancel", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(244, 14, 75, 24);
    // The children are owned by the dialog, their parent.
    progress_ = progress.release();
    cancel_ = cancel.release();
    connect(cancel_, &QPushButton::clicked, this, &CDlgMpegToJpeg::OnCancel);
}

CDlgMpegToJpeg::~CDlgMpegToJpeg() {
    worker_.reset(); // cancelled and joined before the report goes
}

JpegSaveOutcome CDlgMpegToJpeg::Convert(const CDriveRecChannel& channel, const JpegSpan& span,
                                        const std::filesystem::path& folder,
                                        const JpegSaveSettings& settings, QWidget* parent) {
    // The outcome is copied out before the dialog goes out of scope. Its destructor therefore runs
    // only after Convert has its result.
    CDlgMpegToJpeg dialog(channel, span, folder, settings, parent);
    dialog.exec();
    return dialog.Outcome();
}

void CDlgMpegToJpeg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show event finds worker_ already set and leaves the running worker alone, so the
    // conversion starts only once.
    if (!worker_)
        worker_ = std::make_unique<CJpegSpanWorker>(channel_, span_, folder_, settings_, *report_);
}

// Disabling the button stops a second click. Without a worker there is nothing to stop, so the
// outcome itself is marked cancelled.
void CDlgMpegToJpeg::OnCancel() {
    cancel_->setEnabled(false);
    if (worker_)
        worker_->Cancel();
    else
        outcome_.cancelled = true;
}

void CDlgMpegToJpeg::reject() {
    // The dialog stays open until the worker has ended; a dialog whose worker never started
    // closes at once.
    OnCancel();
    if (!worker_)
        QDialog::reject();
}

// Reached only through the queued call from Report::OnDone, so it runs on the dialog's thread.
void CDlgMpegToJpeg::OnWorkerDone(JpegSaveOutcome outcome) {
    if (worker_)
        worker_->Wait(); // its last action was the report that brought us here
    outcome_ = std::move(outcome);
    // A hidden dialog only stores the outcome, and exec is not ended from here.
    if (isVisible())
        accept(); // message 1143
}

} // namespace trevix
