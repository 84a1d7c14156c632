// The format dialog: the card's drive and file system, "Quick Format", "Backup configuration
// file", a progress bar with its percentage, Start, Cancel (full format only) and Close. Start
// formats the card on a worker; success is told and closes the dialog with OK, a failure or a
// cancel is told and leaves it open.
#pragma once

#include "card/CardFormat.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace trevix {

class IUserMessages;

struct FormatSetup {
    CardDevice card;
    ICardMounter* mounter = nullptr;
    IUserMessages* messages = nullptr;
    int modelCode = 21;
    bool backupDefault = true; // false clears and disables the backup box
};

class CDlgFormatSD : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFinishedMessage = 1944;
    static constexpr int kResultMessage = 1945;
    static constexpr int kAbortedMessage = 1946;

    explicit CDlgFormatSD(FormatSetup setup, QWidget* parent = nullptr);
    ~CDlgFormatSD() override;
    CDlgFormatSD(const CDlgFormatSD&) = delete;
    CDlgFormatSD& operator=(const CDlgFormatSD&) = delete;

    void OnStart();
    void OnCancel() { cancel_ = true; }
    void reject() override; // Close; not while formatting

    // The backup box when the format succeeded.
    bool BackupChosen() const { return backupChosen_; }
    bool Working() const { return worker_.joinable(); }

    QCheckBox* QuickBox() const { return quick_; }
    QCheckBox* BackupBox() const { return backup_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    QProgressBar* Progress() const { return progress_; }

private:
    class ProgressReport;

    void SetWorking(bool working);
    void ShowPercent(int percent);
    void OnDone(FormatResult result);

    FormatSetup setup_;
    std::unique_ptr<ProgressReport> progressReport_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
    bool backupChosen_ = false;

    QProgressBar* progress_ = nullptr;
    QLineEdit* percent_ = nullptr;
    QCheckBox* quick_ = nullptr;
    QCheckBox* backup_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace trevix
