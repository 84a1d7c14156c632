/*
 * Deletes the files of the given folders on a worker thread while a progress bar counts them. A
 * single-shot timer calls Start after kStartDelayMs, and Start counts the files. The worker posts
 * one queued bar step per deleted file, then a queued Finish, which joins the thread, traces any
 * failures and accepts the dialog.
 */
#include "card/ui/DlgDelFiles.h"

#include "app/ui/CommandHandler.h"
#include "card/RecordedData.h"
#include "platform/TraceLog.h"

#include <QProgressBar>
#include <QTimer>

#include <memory>

namespace trevix {

CDlgDelFiles::CDlgDelFiles(std::vector<std::string> folders, QWidget* parent)
    : QDialog(parent), folders_(std::move(folders)) {
    setObjectName(QStringLiteral("DelFiles"));
    setWindowTitle(LangText("GUI", "DelFiles", "Delete Files ..."));
    setFixedSize(320, 60);
    auto progress = std::make_unique<QProgressBar>();
    progress->setParent(this);
    progress->setGeometry(10, 20, 300, 20);
    progress->setValue(0);
    // The bar already has the dialog as its Qt parent, so release only ends the unique_ptr's
    // ownership, which covered the time before the parent was set.
    progress_ = progress.release(); // owned by the dialog
    QTimer::singleShot(kStartDelayMs, this, &CDlgDelFiles::Start);
}

CDlgDelFiles::~CDlgDelFiles() {
    if (worker_.joinable())
        worker_.join();
}

void CDlgDelFiles::Start() {
    fileCount_ = CountFilesIn(folders_);
    if (fileCount_ == 0) {
        // Nothing to delete: the bar runs to its end in two steps.
        progress_->setRange(0, 100);
        progress_->setValue(50);
        QTimer::singleShot(kEmptyStepMs, this, [this] {
            progress_->setValue(100);
            QTimer::singleShot(kEmptyStepMs, this, &CDlgDelFiles::Finish);
        });
        return;
    }
    progress_->setRange(0, fileCount_);
    progress_->setValue(0);
    worker_ = std::thread([this] {
        int done = 0;
        // The counter done lives on the worker's stack and is only changed there. Each step copies
        // its value into the queued lambda, so with 3 files the bar is set to 1, 2 and 3 in turn.
        failures_ = DeleteFilesIn(folders_, [this, &done] {
            const int step = ++done;
            QMetaObject::invokeMethod(
                this, [this, step] { progress_->setValue(step); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, &CDlgDelFiles::Finish, Qt::QueuedConnection);
    });
}

void CDlgDelFiles::Finish() {
    if (worker_.joinable())
        worker_.join();
    if (failures_ > 0)
        TRACE("%d recorded files could not be deleted", failures_.load());
    done(QDialog::Accepted);
}

} // namespace trevix
