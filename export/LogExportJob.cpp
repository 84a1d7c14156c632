/*
 * Runs ExportLogFiles on a worker thread with the job itself as the progress sink. The progress
 * overrides forward to whichever Reports callbacks are set and skip any that are empty.
 */
#include "export/LogExportJob.h"

namespace trevix {

void CLogExportJob::Start(LogExportRequest request, Reports reports) {
    // Joins a previous export before reports_ is replaced, because that export's thread still
    // reads it.
    Wait();
    reports_ = std::move(reports);
    cancel_ = false;
    running_ = true;
    thread_ = std::thread([this, request = std::move(request)] {
        const LogExportOutcome outcome = ExportLogFiles(request, this);
        running_ = false;
        if (reports_.finished)
            reports_.finished(outcome);
    });
}

void CLogExportJob::Wait() {
    if (thread_.joinable())
        thread_.join();
}

void CLogExportJob::FileStarted(int number, int count, int sampleCount) {
    if (reports_.fileStarted)
        reports_.fileStarted(number, count, sampleCount);
}

void CLogExportJob::SamplesDone(int done) {
    if (reports_.samplesDone)
        reports_.samplesDone(done);
}

} // namespace trevix
