// A backup on a thread of its own, so that the dialog stays responsive: the plan is copied with
// the worker's cancel flag and the outcome handed to the done callback on the worker's thread.
// The destructor cancels and waits.
#pragma once

#include "card/BackupCopy.h"

#include <atomic>
#include <functional>
#include <thread>

namespace trevix {

class CBackupWorker {
public:
    using Done = std::function<void(BackupOutcome)>;

    // plan and progress must outlive the worker.
    CBackupWorker(const BackupPlan& plan, std::string root, std::filesystem::path target,
                  BackupOptions options, IBackupProgress* progress, Done done);
    ~CBackupWorker();
    CBackupWorker(const CBackupWorker&) = delete;
    CBackupWorker& operator=(const CBackupWorker&) = delete;

    void Cancel() { cancel_.store(true); }
    // Waits for the thread (not from the done callback).
    void Wait();

private:
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

} // namespace trevix
