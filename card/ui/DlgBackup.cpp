/*
 * Backs up a card's recordings to a chosen folder, either the ticked rows or the whole card. The
 * dialog plans both backups when it is made, shows the size of the chosen one and checks the
 * target folder on Start before handing the plan to a CBackupWorker. The worker's progress and its
 * end come back as queued calls on the dialog's thread. The worker is joined and dropped before a
 * new run can start, and while it runs the controls that would change the run are disabled.
 */
#include "card/ui/DlgBackup.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "app/ui/FolderChoice.h"
#include "app/ui/UserMessages.h"
#include "platform/FolderChecks.h"
#include "platform/MountTable.h"
#include "recorder/CardLayout.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace trevix {

namespace {

QString Caption() {
    return LangText("GUI", "Backup", "Backup");
}

} // namespace

// Lists at most kFailedNamesShown file names, followed by "..." when more failed, so the message
// stays short however many copies fail; %1 is the count of failures and %2 the files planned.
QString FailedFilesText(const std::vector<std::string>& failed, int planned) {
    QStringList names;
    for (std::size_t file = 0;
         file < failed.size() && file < static_cast<std::size_t>(CDlgBackup::kFailedNamesShown);
         ++file)
        names << QString::fromStdString(std::string(NameOfPath(failed[file])));
    if (failed.size() > static_cast<std::size_t>(CDlgBackup::kFailedNamesShown))
        names << QStringLiteral("...");
    return LangText("Message", "BackupFail",
                    "Backup is not complete: %1 of %2 files could not be copied (%3).")
        .arg(failed.size())
        .arg(planned)
        .arg(names.join(QStringLiteral(", ")));
}

// The worker's progress, carried to the dialog's thread as queued calls.
class CDlgBackup::ProgressReport final : public IBackupProgress {
public:
    explicit ProgressReport(CDlgBackup& dialog) : dialog_(&dialog) {}

    void OnPhase(BackupPhase phase, int steps) override {
        CDlgBackup* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog,
            [dialog, phase, steps] {
                // A phase with zero steps still gets a range of 0 to 1, because a range of 0 to 0
                // makes QProgressBar show a busy indicator instead of a value.
                dialog->progress_->setRange(0, std::max(steps, 1));
                dialog->progress_->setValue(0);
                dialog->status_->setText(phase == BackupPhase::Copy
                                             ? LangText("GUI", "BackupCopying", "Copying ...")
                                             : LangText("GUI", "BackupVerifying", "Verifying ..."));
            },
            Qt::QueuedConnection);
    }
    void OnStep(int done) override {
        CDlgBackup* dialog = dialog_;
        // The dialog as context object runs the call on the dialog's thread, and Qt drops it if
        // the dialog is already destroyed.
        QMetaObject::invokeMethod(
            dialog, [dialog, done] { dialog->progress_->setValue(done); }, Qt::QueuedConnection);
    }

private:
    CDlgBackup* dialog_;
};

CDlgBackup::CDlgBackup(BackupSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)),
      selectionPlan_(PlanSelectedBackup(setup_.root, setup_.selection)),
      allPlan_(PlanFullBackup(setup_.root)),
      progressReport_(std::make_unique<ProgressReport>(*this)) {
    setObjectName(QStringLiteral("Backup"));
    setWindowTitle(Caption());
    Build();
    if (setup_.backupAll)
        selectAll_->setChecked(true);
    // Called directly because toggled is not emitted when the box keeps its state, so the lists'
    // enablement and the size line are set either way.
    OnSelectAll(selectAll_->isChecked());
}

CDlgBackup::~CDlgBackup() {
    worker_.reset(); // cancelled and joined before the progress report goes
}

void CDlgBackup::Build() {
    setFixedSize(520, 420);
    const std::array<std::pair<const char*, const char*>, 4> titles{
        {{"SelectedEvent", "Selected Event"},
         {"SelectedNormal", "Selected Normal"},
         {"SelectedMemo", "Selected Memo"},
         {"SelectedLog", "Selected Log"}}};
    for (std::size_t list = 0; list < lists_.size(); ++list) {
        // Lays the four lists out two by two: list 0 at (10, 10), 1 at (265, 10), 2 at (10, 140)
        // and 3 at (265, 140), each list 22 below its title.
        const int x = 10 + static_cast<int>(list % 2) * 255;
        const int y = 10 + static_cast<int>(list / 2) * 130;
        const auto [key, text] = titles[list];
        titles_[list] = Child<QLabel>(this, key, {x, y, 245, 20}, LangText("GUI", key, text));
        lists_[list] = Child<QListWidget>(this, "List", QRect{x, y + 22, 245, 100});
        lists_[list]->setObjectName(QStringLiteral("%1List").arg(QLatin1String(key)));
        for (const std::string& path : setup_.rows[list])
            lists_[list]->addItem(QString::fromStdString(std::string(TitleOfPath(path))));
    }
    selectAll_ = Child<QCheckBox>(this, "SelectedAll", {10, 272, 200, 22},
                                  LangText("GUI", "BackupAll", "Backup All"));
    connect(selectAll_, &QCheckBox::toggled, this, &CDlgBackup::OnSelectAll);
    size_ = Child<QLabel>(this, "Size", {220, 272, 290, 22});
    Child<QLabel>(this, "FolderLabel", {10, 302, 110, 22},
                  LangText("GUI", "BackupFolder", "Backup Folder"));
    folder_ = Child<QLineEdit>(this, "Folder", {120, 302, 330, 24},
                               QString::fromStdString(setup_.folder));
    browse_ =
        Child<QPushButton>(this, "Browse", {455, 302, 55, 24}, LangText("GUI", "Browse", "..."));
    connect(browse_, &QPushButton::clicked, this, &CDlgBackup::OnBrowse);
    progress_ = Child<QProgressBar>(this, "Progress", {10, 336, 500, 20});
    progress_->setValue(0);
    status_ = Child<QLabel>(this, "Status", {10, 358, 500, 20});
    start_ =
        Child<QPushButton>(this, "Start", {270, 386, 75, 26}, LangText("GUI", "Start", "Start"));
    cancel_ =
        Child<QPushButton>(this, "Cancel", {352, 386, 75, 26}, LangText("GUI", "Cancel", "Cancel"));
    close_ =
        Child<QPushButton>(this, "Close", {435, 386, 75, 26}, LangText("GUI", "Close", "Close"));
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &CDlgBackup::OnStart);
    connect(cancel_, &QPushButton::clicked, this, &CDlgBackup::OnCancel);
    connect(close_, &QPushButton::clicked, this, &CDlgBackup::reject);
    SetWorking(false);
}

void CDlgBackup::ShowSize() {
    const BackupPlan& plan = selectAll_->isChecked() ? allPlan_ : selectionPlan_;
    const std::string label = LangText("GUI", "BackupSize", "Backup Data Size").toStdString();
    size_->setText(QString::fromStdString(BackupSizeLine(label, plan.totalBytes)));
}

void CDlgBackup::OnSelectAll(bool ticked) {
    // Ticking Backup All greys out the four lists, since their selection no longer counts.
    for (std::size_t list = 0; list < lists_.size(); ++list) {
        lists_[list]->setEnabled(!ticked);
        titles_[list]->setEnabled(!ticked);
    }
    ShowSize();
}

void CDlgBackup::OnBrowse() {
    if (const auto chosen = ChooseUsableFolder(setup_.chooseFolder, setup_.mounts, folder_->text()))
        folder_->setText(*chosen);
}

void CDlgBackup::ShowMessage(const QString& text) {
    if (setup_.messages != nullptr)
        setup_.messages->ShowMessage(this, Caption(), text);
}

void CDlgBackup::OnStart() {
    // A second Start while a worker exists is ignored; worker_ is cleared only in OnBackupDone.
    if (worker_)
        return;
    const bool all = selectAll_->isChecked();
    // Something must be ticked only without Backup All; the ticks come from the setup's rows, not
    // from the lists' own selection.
    const bool nothingTicked = std::all_of(setup_.rows.begin(), setup_.rows.end(),
                                           [](const auto& rows) { return rows.empty(); });
    if (!all && nothingTicked) {
        ShowMessage(LangText("Message", "NoSelected", "No selected Event/Normal/Memo/Log"));
        return;
    }
    const std::filesystem::path target = FolderPath(folder_->text());
    // Blank text is refused before the path itself is checked.
    if (folder_->text().trimmed().isEmpty() || !FolderExists(target)) {
        ShowMessage(LangText("Message", "FolderNotExist",
                             "Folder does not exist, Please select folder again."));
        folder_->setFocus();
        return;
    }
    if (!FolderWritable(target)) {
        ShowMessage(
            LangText("Message", "FolderNotAuthority", "You don't have access to this folder."));
        folder_->setFocus();
        return;
    }
    // A backup never writes on the card it copies.
    std::error_code error;
    // Both paths are made canonical so that a link or a relative spelling of a folder on the card
    // is still seen under the root; for example a target of root/backup is refused.
    const std::string canonicalTarget = std::filesystem::weakly_canonical(target, error).string();
    const std::string canonicalRoot =
        std::filesystem::weakly_canonical(std::filesystem::path(setup_.root), error).string();
    if (PathIsUnder(canonicalTarget, canonicalRoot)) {
        ShowMessage(LangText("Message", "BackupOnCard",
                             "The backup folder lies on the card. Please select another folder."));
        folder_->setFocus();
        return;
    }
    // Files of the backup folder newer or larger than the card's are replaced only when the
    // user agrees; otherwise they are left out of this copy.
    runPlan_ = all ? allPlan_ : selectionPlan_;
    const std::vector<std::size_t> newer = ItemsNewerInBackup(runPlan_, target);
    if (!newer.empty()) {
        const QString question =
            LangText("Message", "BackupReplaceNewer",
                     "%1 files in the backup folder are newer or larger than on the card. "
                     "Replace them?")
                .arg(newer.size());
        // With no askReplace callback the answer counts as no.
        if (!setup_.askReplace || !setup_.askReplace(question))
            runPlan_ = PlanWithout(runPlan_, newer);
    }
    SetWorking(true);
    // Cleared so that outcome_ holds only the result of a finished run.
    outcome_.reset();
    worker_ = std::make_unique<CBackupWorker>(
        runPlan_, setup_.root, target, BackupOptions{}, progressReport_.get(),
        [this](BackupOutcome outcome) {
            // The end callback runs on the worker's side; it only posts OnBackupDone to the
            // dialog, copying the outcome into the queued call.
            QMetaObject::invokeMethod(
                this, [this, outcome] { OnBackupDone(outcome); }, Qt::QueuedConnection);
        });
}

void CDlgBackup::OnCancel() {
    // Cancel only asks the worker to stop; the dialog stays busy until OnBackupDone arrives.
    if (worker_)
        worker_->Cancel();
}

void CDlgBackup::reject() {
    if (worker_) {
        // Closing while copying cancels; the file being copied is removed.
        worker_->Cancel();
        worker_->Wait();
        return; // the result message and the idle state follow from the worker's end
    }
    // The folder text, trimmed of spaces, is kept for next time only when the dialog closes idle.
    if (setup_.keepFolder)
        setup_.keepFolder(folder_->text().trimmed().toStdString());
    QDialog::reject();
}

void CDlgBackup::SetWorking(bool working) {
    // The plan and the target cannot change while a copy runs, and Cancel is usable only then.
    for (QWidget* control : std::initializer_list<QWidget*>{start_, browse_, close_, selectAll_})
        control->setEnabled(!working);
    folder_->setReadOnly(working);
    cancel_->setEnabled(working);
}

void CDlgBackup::OnBackupDone(const BackupOutcome& outcome) {
    // Joining and dropping the worker here is what lets OnStart begin a new run.
    if (worker_) {
        worker_->Wait();
        worker_.reset();
    }
    outcome_ = outcome;
    SetWorking(false);
    progress_->setValue(0);
    // The time is clamped to 1 ms so an instant copy never divides by zero; for example 52428800
    // bytes in 5 s show 52428800 / 1048576 / 5 = 10.0 MB/s.
    const double seconds = std::max(outcome.copySeconds, 1e-3);
    status_->setText(LangText("GUI", "BackupCopied", "%1 of %2 files copied, %3 MB/s")
                         .arg(outcome.copied)
                         .arg(outcome.planned)
                         .arg(static_cast<double>(outcome.bytes) / (1 << 20) / seconds, 0, 'f', 1));
    // A backup is OK only when every file is there and equal to its source.
    if (outcome.cancelled)
        ShowMessage(LangText("Message", "BackupCancel", "Backup Cancel"));
    else if (!outcome.Whole())
        ShowMessage(FailedFilesText(outcome.failed, outcome.planned));
    else
        ShowMessage(LangText("Message", "BackupOK", "Backup OK"));
}

} // namespace trevix
