// One export of the log list on a thread of its own: started by the dialog, cancelled through a
// flag read before each log file, and reported once at its end. The job is joined when it is
// destroyed, so it never outlives the log files it reads.
#pragma once

#include "export/LogExport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace trevix {

class CLogExportJob final : private ILogExportProgress {
public:
    // What the job reports, from its own thread.
    struct Reports {
        std::function<void(int number, int count, int sampleCount)> fileStarted;
        std::function<void(int done)> samplesDone;
        // Once, as the job's last call.
        std::function<void(const LogExportOutcome&)> finished;
    };

    CLogExportJob() = default;
    ~CLogExportJob() { Wait(); }
    CLogExportJob(const CLogExportJob&) = delete;
    CLogExportJob& operator=(const CLogExportJob&) = delete;

    // Starts the export; the request's logs and marks must stay until the job has finished.
    void Start(LogExportRequest request, Reports reports);
    void Cancel() { cancel_ = true; }
    void Wait();
    bool Running() const { return running_; }

private:
    void FileStarted(int number, int count, int sampleCount) override;
    void SamplesDone(int done) override;
    bool CancelRequested() const override { return cancel_; }

    Reports reports_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace trevix
