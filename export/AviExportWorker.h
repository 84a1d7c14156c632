// An AVI export on a thread of its own, so that the dialog stays responsive: the job runs with
// the worker's cancel flag, and its outcome is handed to the done callback on the worker's
// thread. The destructor cancels and waits.
#pragma once

#include "export/AviExport.h"
#include "platform/CancellableThread.h"

#include <functional>

namespace trevix {

class CAviExportWorker : public CCancellableThread {
public:
    using Job = std::function<AviExportOutcome(const std::atomic<bool>& cancel)>;
    using Done = std::function<void(AviExportOutcome)>;

    // The job stops before its next picture once cancelled.
    CAviExportWorker(Job job, Done done);
};

} // namespace trevix
