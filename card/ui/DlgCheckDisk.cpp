/*
 * Runs the card repair for the check disk dialog on a worker thread and brings every report back
 * to the GUI thread. Start first looks up the card's own device with FindCardDevice. The worker
 * then runs RunCardRepair with the shared cancel flag and the progress reporter, and posts its
 * outcome as a queued call to OnDone. OnDone joins the thread, tells the result, and either closes
 * the dialog or resets it for another start. While the thread exists, Start and Close are disabled
 * and reject does nothing.
 */
#include "card/ui/DlgCheckDisk.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "app/ui/UserMessages.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace trevix {

// The progress sink handed to the repair. OnPercent is called on the worker thread, so it only
// queues ShowPercent onto the dialog's thread and never touches the widgets itself.
class CDlgCheckDisk::ProgressReport final : public ICheckDiskProgress {
public:
    explicit ProgressReport(CDlgCheckDisk& dialog) : dialog_(&dialog) {}
    void OnPercent(int percent) override {
        CDlgCheckDisk* dialog = dialog_;
        // The queued connection runs the lambda in the dialog's event loop; a direct call would
        // change widgets from the worker thread.
        QMetaObject::invokeMethod(
            dialog, [dialog, percent] { dialog->ShowPercent(percent); }, Qt::QueuedConnection);
    }

private:
    CDlgCheckDisk* dialog_;
};

CDlgCheckDisk::CDlgCheckDisk(CheckDiskSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)),
      progressReport_(std::make_unique<ProgressReport>(*this)) {
    setObjectName(QStringLiteral("CheckDisk"));
    setWindowTitle(LangText("GUI", "CheckDisk", "Check Disk"));
    setFixedSize(360, 120);
    Child<QLabel>(this, "Drive", {10, 10, 340, 20},
                  QStringLiteral("%1 : %2").arg(LangText("GUI", "DiskDrive", "Drive"),
                                                QString::fromStdString(setup_.root)));
    progress_ = Child<QProgressBar>(this, "Progress", {10, 40, 280, 20});
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    percent_ = Child<QLineEdit>(this, "Percent", {300, 38, 50, 24});
    percent_->setReadOnly(true);
    start_ =
        Child<QPushButton>(this, "Start", {115, 82, 75, 26}, LangText("GUI", "Start", "Start"));
    cancelButton_ =
        Child<QPushButton>(this, "Cancel", {195, 82, 75, 26}, LangText("GUI", "Cancel", "Cancel"));
    close_ =
        Child<QPushButton>(this, "Close", {275, 82, 75, 26}, LangText("GUI", "Close", "Close"));
    connect(start_, &QPushButton::clicked, this, &CDlgCheckDisk::OnStart);
    connect(cancelButton_, &QPushButton::clicked, this, &CDlgCheckDisk::OnCancel);
    connect(close_, &QPushButton::clicked, this, &CDlgCheckDisk::reject);
    // The dialog opens idle, with Start and Close enabled and Cancel disabled.
    SetWorking(false);
}

CDlgCheckDisk::~CDlgCheckDisk() {
    // The flag is set before joining so a running repair is asked to stop through the flag it was
    // given; a plain join would wait for the whole repair.
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

void CDlgCheckDisk::ShowMessage(std::string_view key, std::string_view englishDefault) {
    // The message sink is optional; without one, results are not shown at all.
    if (setup_.messages != nullptr)
        setup_.messages->ShowMessage(this, setup_.caption,
                                     LangText("Message", key, englishDefault));
}

void CDlgCheckDisk::ShowPercent(int percent) {
    progress_->setValue(percent);
    percent_->setText(QString::asprintf("%d", percent));
}

void CDlgCheckDisk::SetWorking(bool working) {
    start_->setEnabled(!working);
    close_->setEnabled(!working);
    cancelButton_->setEnabled(working);
}

void CDlgCheckDisk::OnStart() {
    // A second Start while the thread runs does nothing, and so does a setup that lacks its mount
    // table or mounter.
    if (Working() || setup_.mounts == nullptr || setup_.mounter == nullptr)
        return;
    // Only the card's own removable device is ever repaired.
    const CardDeviceDecision decision = FindCardDevice(*setup_.mounts, setup_.root, setup_.home);
    if (!decision.device) {
        ShowMessage("CheckDiskNotCard",
                    "Check Disk works only on a removable card that holds nothing else.");
        return;
    }
    SetWorking(true);
    // The flag is reset so an earlier Cancel cannot stop this run, and the outcome is cleared so
    // Outcome() is empty until this run ends.
    cancel_ = false;
    outcome_.reset();
    // The device is copied into the lambda, but setup_ and progressReport_ are reached through
    // this, so the dialog must outlive the thread; the destructor's join keeps that true.
    worker_ = std::thread([this, card = *decision.device] {
        const CheckDiskOutcome outcome = RunCardRepair(card, *setup_.mounter, progressReport_.get(),
                                                       cancel_, setup_.repairCommand);
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnDone(outcome); }, Qt::QueuedConnection);
    });
}

void CDlgCheckDisk::reject() {
    // While the repair runs, Close and the window's close are ignored.
    if (!Working())
        QDialog::reject();
}

void CDlgCheckDisk::OnDone(const CheckDiskOutcome& outcome) {
    // Posting this call is the worker's last act, so the join returns once the thread ends, and it
    // makes Working() false again.
    if (worker_.joinable())
        worker_.join();
    outcome_ = outcome;
    switch (outcome.result) {
    case CheckDiskResult::Ok:
        // On success only Cancel is switched off; Start and Close stay disabled because
        // done(Accepted) closes the dialog right after the message.
        cancelButton_->setEnabled(false);
        ShowMessage("CheckDiskOK", "CheckDisk OK");
        done(QDialog::Accepted);
        return;
    case CheckDiskResult::Cancelled:
        ShowMessage("CheckDiskCancel", "CheckDisk Cancel");
        break;
    case CheckDiskResult::Fail:
        ShowMessage("CheckDiskFail", "CheckDisk Fail");
        break;
    }
    // After a cancel or a failure the dialog returns to idle and clears the bar and the
    // percentage, ready for another Start.
    SetWorking(false);
    progress_->setValue(0);
    percent_->clear();
}

} // namespace trevix
