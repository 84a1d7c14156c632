// The check disk dialog: the card's drive, a progress bar with its percentage, Start, Cancel and
// Close. Start repairs the card on a worker (only the card's own removable device; any other is
// refused with a message); success is told and closes the dialog, a failure or a cancel is told
// and leaves it open for another start.
#pragma once

#include "card/CheckDisk.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace trevix {

class IMountTable;
class IUserMessages;

struct CheckDiskSetup {
    std::string root;
    std::string home; // the user's home folder, which the card's device must not carry
    const IMountTable* mounts = nullptr;
    ICardMounter* mounter = nullptr;
    IUserMessages* messages = nullptr;
    QString caption; // of the result messages: the application name
    // The repair program and its options before the device; empty for fsck.fat.
    std::vector<std::string> repairCommand;
};

class CDlgCheckDisk : public QDialog {
    Q_OBJECT
public:
    // Private messages, the numbers of the format dialog's: close with OK, show the result.
    static constexpr int kCloseMessage = 1944;
    static constexpr int kResultMessage = 1945;

    explicit CDlgCheckDisk(CheckDiskSetup setup, QWidget* parent = nullptr);
    ~CDlgCheckDisk() override;
    CDlgCheckDisk(const CDlgCheckDisk&) = delete;
    CDlgCheckDisk& operator=(const CDlgCheckDisk&) = delete;

    void OnStart();
    void OnCancel() { cancel_ = true; }
    void reject() override; // Close; not while checking

    bool Working() const { return worker_.joinable(); }
    const std::optional<CheckDiskOutcome>& Outcome() const { return outcome_; }

    QProgressBar* Progress() const { return progress_; }
    QLineEdit* PercentBox() const { return percent_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QPushButton* CloseButton() const { return close_; }

private:
    class ProgressReport;

    void ShowPercent(int percent);
    void SetWorking(bool working);
    void OnDone(const CheckDiskOutcome& outcome);
    void ShowMessage(std::string_view key, std::string_view englishDefault);

    CheckDiskSetup setup_;
    std::unique_ptr<ProgressReport> progressReport_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    std::optional<CheckDiskOutcome> outcome_;

    QProgressBar* progress_ = nullptr;
    QLineEdit* percent_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace trevix
