/*
 * Formats a mounted card on a worker thread and reports through queued calls to the GUI thread.
 * When the device size cannot be read, Start first asks the card type. It then runs
 * FormatMountedCard with the quick choice, the optional large flag, the progress reporter and the
 * shared cancel flag. The worker posts only the result to OnDone, which joins the thread and tells
 * the result under the "Setting" caption. OnDone then either accepts the dialog, recording the
 * backup box, or resets the dialog for another try.
 */
#include "card/ui/DlgFormatSD.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "app/ui/UserMessages.h"
#include "card/ui/DlgSelectSDType.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace trevix {

// Called on the worker thread, so it only queues ShowPercent and widgets change on the dialog's
// thread alone.
class CDlgFormatSD::ProgressReport final : public IFormatProgress {
public:
    explicit ProgressReport(CDlgFormatSD& dialog) : dialog_(&dialog) {}
    void OnPercent(int percent) override {
        CDlgFormatSD* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog, [dialog, percent] { dialog->ShowPercent(percent); }, Qt::QueuedConnection);
    }

private:
    CDlgFormatSD* dialog_;
};

CDlgFormatSD::CDlgFormatSD(FormatSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)),
      progressReport_(std::make_unique<ProgressReport>(*this)) {
    setObjectName(QStringLiteral("FormatSDCard"));
    setWindowTitle(LangText("GUI", "FormatSDCard", "Format SD Card"));
    setFixedSize(360, 180);
    Child<QLabel>(this, "Drive", {10, 10, 340, 20},
                  QStringLiteral("%1 : %2").arg(LangText("GUI", "DiskDrive", "Drive"),
                                                QString::fromStdString(setup_.card.mountPoint)));
    Child<QLabel>(this, "FileSystem", {10, 34, 340, 20},
                  LangText("GUI", "FileSystem", "File System : FAT32"));
    quick_ = Child<QCheckBox>(this, "QuickFormat", {10, 58, 340, 20},
                              LangText("GUI", "QuickFormat", "Quick Format"));
    backup_ = Child<QCheckBox>(this, "BackupConfigFile", {10, 82, 340, 20},
                               LangText("GUI", "BackupConfigFile", "Backup configuration file"));
    backup_->setChecked(setup_.backupDefault);
    // With backupDefault false the box starts unticked and disabled, and stays disabled, because
    // SetWorking also requires backupDefault to enable it.
    backup_->setEnabled(setup_.backupDefault);
    progress_ = Child<QProgressBar>(this, "Progress", {10, 110, 280, 20});
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    percent_ = Child<QLineEdit>(this, "Percent", {300, 108, 50, 24});
    percent_->setReadOnly(true);
    start_ =
        Child<QPushButton>(this, "Start", {115, 144, 75, 26}, LangText("GUI", "Start", "Start"));
    cancelButton_ =
        Child<QPushButton>(this, "Cancel", {195, 144, 75, 26}, LangText("GUI", "Cancel", "Cancel"));
    close_ =
        Child<QPushButton>(this, "Close", {275, 144, 75, 26}, LangText("GUI", "Close", "Close"));
    connect(start_, &QPushButton::clicked, this, &CDlgFormatSD::OnStart);
    connect(cancelButton_, &QPushButton::clicked, this, &CDlgFormatSD::OnCancel);
    connect(close_, &QPushButton::clicked, this, &CDlgFormatSD::reject);
    // Only Cancel needs disabling here; the other controls start enabled, which matches the idle
    // state of SetWorking(false).
    cancelButton_->setEnabled(false);
}

CDlgFormatSD::~CDlgFormatSD() {
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void CDlgFormatSD::SetWorking(bool working) {
    start_->setEnabled(!working);
    quick_->setEnabled(!working);
    backup_->setEnabled(!working && setup_.backupDefault);
    close_->setEnabled(!working);
    // A quick format runs to its end.
    cancelButton_->setEnabled(working && !quick_->isChecked());
}

void CDlgFormatSD::ShowPercent(int percent) {
    progress_->setValue(percent);
    percent_->setText(QString::asprintf("%d", percent));
}

void CDlgFormatSD::OnStart() {
    if (Working() || setup_.mounter == nullptr)
        return;
    // A card whose size cannot be read is formatted as the type the user names, or not at all.
    std::optional<bool> large;
    // large stays empty when the size can be read and is passed on empty. Choosing "Other Type" or
    // closing the question rejects the whole format dialog instead of leaving it open.
    if (!DeviceBytes(setup_.card.device)) {
        large = AskLargeCard(this);
        if (!large) {
            done(QDialog::Rejected);
            return;
        }
    }
    SetWorking(true);
    cancel_ = false;
    // The quick choice is read on the GUI thread and copied into the lambda, so the worker never
    // reads the checkbox.
    const bool quick = quick_->isChecked();
    worker_ = std::thread([this, quick, large] {
        const CardFormatOutcome outcome =
            FormatMountedCard(setup_.card, *setup_.mounter, setup_.modelCode, quick, large,
                              progressReport_.get(), cancel_);
        QMetaObject::invokeMethod(
            this, [this, result = outcome.result] { OnDone(result); }, Qt::QueuedConnection);
    });
}

void CDlgFormatSD::reject() {
    if (!Working())
        QDialog::reject();
}

void CDlgFormatSD::OnDone(FormatResult result) {
    if (worker_.joinable())
        worker_.join();
    const QString caption = LangText("GUI", "Setting", "Setting");
    const auto show = [&](const char* key, const char* text) {
        if (setup_.messages != nullptr)
            setup_.messages->ShowMessage(this, caption, LangText("Message", key, text));
    };
    if (result == FormatResult::Ok) {
        show("FormatOK", "Format OK");
        // The backup choice is recorded only on success; after a failure or a cancel
        // BackupChosen() keeps its initial false.
        backupChosen_ = backup_->isChecked();
        done(QDialog::Accepted);
        return;
    }
    if (result == FormatResult::Cancelled)
        show("FormatCancel", "Format Cancel");
    else
        show("FormatFail", "Format Fail");
    // A failure or a cancel returns the controls to idle and clears the bar and the percentage for
    // another Start.
    SetWorking(false);
    progress_->setValue(0);
    percent_->clear();
}

} // namespace trevix
