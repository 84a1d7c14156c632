/*
 * Runs RunBackup on a CCancellableThread with the thread's cancel flag and passes the outcome to
 * done there; plan is held by reference.
 */
#include "card/BackupWorker.h"

namespace trevix {

CBackupWorker::CBackupWorker(const BackupPlan& plan, std::string root, std::filesystem::path target,
                             BackupOptions options, IBackupProgress* progress, Done done)
    : CCancellableThread([&plan, root = std::move(root), target = std::move(target), options,
                          progress, done = std::move(done)](const std::atomic<bool>& cancel) {
          done(RunBackup(plan, root, target, options, progress, cancel));
      }) {}

} // namespace trevix
