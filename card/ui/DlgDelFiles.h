// The deletion of the recorded files: half a second after it opens, the dialog counts the files
// of the folders, deletes them on a worker with one progress step each, and closes itself. With
// nothing to delete it runs the bar to its end in two short steps, so the user sees it done.
#pragma once

#include <QDialog>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class QProgressBar;
class QTimer;

namespace trevix {

class CDlgDelFiles : public QDialog {
    Q_OBJECT
public:
    static constexpr int kStartTimerId = 999;
    static constexpr int kStartDelayMs = 500;
    static constexpr int kEmptyStepMs = 400;

    CDlgDelFiles(std::vector<std::string> folders, QWidget* parent = nullptr);
    ~CDlgDelFiles() override;
    CDlgDelFiles(const CDlgDelFiles&) = delete;
    CDlgDelFiles& operator=(const CDlgDelFiles&) = delete;

    int FileCount() const { return fileCount_; }
    int Failures() const { return failures_.load(); }
    QProgressBar* Progress() const { return progress_; }

    // The dialog closes itself when the deletion ends; the user cannot close it before.
    void reject() override {}

private:
    void Start();
    void Finish();

    std::vector<std::string> folders_;
    QProgressBar* progress_ = nullptr;
    int fileCount_ = 0;
    std::atomic<int> failures_{0};
    std::thread worker_;
};

} // namespace trevix
