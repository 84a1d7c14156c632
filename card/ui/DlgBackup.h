// The backup dialog: the ticked recordings in four lists, "Backup All", the backup folder with
// its browse button, the size of what would be copied, and Start, Cancel and Close. Start makes
// its checks and runs the copy on a worker while the dialog shows the progress of the copy and of
// its verification; the end is told by one message, which names the files that were not copied.
#pragma once

#include "app/ui/FolderChoice.h"
#include "card/BackupPlan.h"
#include "card/BackupWorker.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace trevix {

class IMountTable;
class IUserMessages;

struct BackupSetup {
    std::string root; // the card (or backup folder) being copied
    // The ticked rows as the four lists show them (event, normal, memo, log), and their files.
    std::array<std::vector<std::string>, 4> rows;
    BackupSelection selection;
    bool backupAll = false; // "Backup All" ticked when the dialog opens
    std::string folder;     // the BackupFolder setting
    IUserMessages* messages = nullptr;
    const IMountTable* mounts = nullptr;
    FolderChooser chooseFolder;
    // Asks whether files of the backup folder newer or larger than the card's may be replaced.
    std::function<bool(const QString& text)> askReplace;
    // Keeps the folder as the BackupFolder setting when the dialog closes.
    std::function<void(const std::string& folder)> keepFolder;
};

// The first few names of failed files and how many there were, for the result message.
QString FailedFilesText(const std::vector<std::string>& failed, int planned);

class CDlgBackup : public QDialog {
    Q_OBJECT
public:
    // WM_USER + 940: the worker has ended (2 cancelled, 3 finished).
    static constexpr int kBackupResultMessage = 1964;
    // Names of failed files listed in the result message.
    static constexpr int kFailedNamesShown = 3;

    explicit CDlgBackup(BackupSetup setup, QWidget* parent = nullptr);
    ~CDlgBackup() override;
    CDlgBackup(const CDlgBackup&) = delete;
    CDlgBackup& operator=(const CDlgBackup&) = delete;

    void OnStart();
    void OnCancel();
    void OnBrowse();
    void OnSelectAll(bool ticked);
    void reject() override; // Close, or the window's close: keeps the folder

    bool Working() const { return worker_ != nullptr; }
    const std::optional<BackupOutcome>& Outcome() const { return outcome_; }

    // The controls, for the tests.
    QListWidget* List(int list) const { return lists_[static_cast<std::size_t>(list)]; }
    QCheckBox* SelectAllBox() const { return selectAll_; }
    QLineEdit* FolderEdit() const { return folder_; }
    QLabel* SizeLine() const { return size_; }
    QProgressBar* Progress() const { return progress_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* CloseButton() const { return close_; }

private:
    class ProgressReport;

    void Build();
    void ShowSize();
    void SetWorking(bool working);
    void ShowMessage(const QString& text);
    void OnBackupDone(const BackupOutcome& outcome);

    BackupSetup setup_;
    BackupPlan selectionPlan_;
    BackupPlan allPlan_;
    BackupPlan runPlan_; // what the running copy takes
    std::unique_ptr<ProgressReport> progressReport_;
    std::unique_ptr<CBackupWorker> worker_;
    std::optional<BackupOutcome> outcome_;

    std::array<QListWidget*, 4> lists_{};
    std::array<QLabel*, 4> titles_{};
    QCheckBox* selectAll_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLabel* size_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace trevix
