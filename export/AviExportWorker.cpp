#include "export/AviExportWorker.h"

namespace trevix {

CAviExportWorker::CAviExportWorker(Job job, Done done)
    : thread_([this, job = std::move(job), done = std::move(done)] { done(job(cancel_)); }) {}

CAviExportWorker::~CAviExportWorker() {
    Cancel();
    Wait();
}

void CAviExportWorker::Wait() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace trevix
