#include "card/BackupWorker.h"

namespace trevix {

CBackupWorker::CBackupWorker(const BackupPlan& plan, std::string root, std::filesystem::path target,
                             BackupOptions options, IBackupProgress* progress, Done done)
    : thread_([this, &plan, root = std::move(root), target = std::move(target), options, progress,
               done = std::move(done)] {
          done(RunBackup(plan, root, target, options, progress, cancel_));
      }) {}

CBackupWorker::~CBackupWorker() {
    Cancel();
    Wait();
}

void CBackupWorker::Wait() {
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
}

} // namespace trevix
