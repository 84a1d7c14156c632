/*
 * Runs the job with the thread's cancel flag and hands its outcome to done.
 */
#include "export/AviExportWorker.h"

namespace trevix {

CAviExportWorker::CAviExportWorker(Job job, Done done)
    : CCancellableThread([job = std::move(job), done = std::move(done)](
                             const std::atomic<bool>& cancel) { done(job(cancel)); }) {}

} // namespace trevix
