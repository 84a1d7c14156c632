// A backup on a thread of its own, so that the dialog stays responsive: the plan is copied with
// the worker's cancel flag and the outcome handed to the done callback on the worker's thread.
// The destructor cancels and waits.
#pragma once

#include "card/BackupCopy.h"
#include "platform/CancellableThread.h"

#include <functional>

namespace trevix {

class CBackupWorker : public CCancellableThread {
public:
    using Done = std::function<void(BackupOutcome)>;

    // plan and progress must outlive the worker.
    CBackupWorker(const BackupPlan& plan, std::string root, std::filesystem::path target,
                  BackupOptions options, IBackupProgress* progress, Done done);
};

} // namespace trevix
