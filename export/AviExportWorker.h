// An AVI export on a thread of its own, so that the dialog stays responsive: the job runs with
// the worker's cancel flag, and its outcome is handed to the done callback on the worker's
// thread. The destructor cancels and waits.
#pragma once

#include "export/AviExport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace trevix {

class CAviExportWorker {
public:
    using Job = std::function<AviExportOutcome(const std::atomic<bool>& cancel)>;
    using Done = std::function<void(AviExportOutcome)>;

    CAviExportWorker(Job job, Done done);
    ~CAviExportWorker();
    CAviExportWorker(const CAviExportWorker&) = delete;
    CAviExportWorker& operator=(const CAviExportWorker&) = delete;

    // The job stops before its next picture.
    void Cancel() { cancel_.store(true); }
    // Waits for the thread (not from the done callback).
    void Wait();

private:
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

} // namespace trevix
