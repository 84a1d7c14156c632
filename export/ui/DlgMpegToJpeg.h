// The progress of one camera's span conversion: caption "<SaveJpegIng> [<camera>]", a progress
// bar and Cancel. The conversion runs on its worker from the moment the dialog is shown; the
// dialog closes when the worker has ended (message 1143), after a Cancel too.
#pragma once

#include "export/JpegSpanWorker.h"

#include <QDialog>

#include <filesystem>
#include <memory>

class QProgressBar;
class QPushButton;

namespace trevix {

class CDlgMpegToJpeg : public QDialog {
    Q_OBJECT
public:
    // WM_USER + 119: the worker has ended.
    static constexpr int kWorkerDoneMessage = 1143;

    CDlgMpegToJpeg(const CDriveRecChannel& channel, JpegSpan span, std::filesystem::path folder,
                   JpegSaveSettings settings, QWidget* parent = nullptr);
    ~CDlgMpegToJpeg() override;
    CDlgMpegToJpeg(const CDlgMpegToJpeg&) = delete;
    CDlgMpegToJpeg& operator=(const CDlgMpegToJpeg&) = delete;

    // Runs the conversion modally; its outcome.
    static JpegSaveOutcome Convert(const CDriveRecChannel& channel, const JpegSpan& span,
                                   const std::filesystem::path& folder,
                                   const JpegSaveSettings& settings, QWidget* parent = nullptr);

    const JpegSaveOutcome& Outcome() const { return outcome_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QPushButton* CancelButton() const { return cancel_; }

    // Cancel (also Esc): the worker stops before its next picture; the dialog closes when it
    // has ended.
    void OnCancel();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    class Report;
    void OnWorkerDone(JpegSaveOutcome outcome);

    const CDriveRecChannel& channel_;
    JpegSpan span_;
    std::filesystem::path folder_;
    JpegSaveSettings settings_;
    JpegSaveOutcome outcome_;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::unique_ptr<Report> report_;
    // Declared last: destroyed (cancelled and joined) before the report it calls.
    std::unique_ptr<CJpegSpanWorker> worker_;
};

} // namespace trevix
