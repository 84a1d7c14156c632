#include "export/JpegSpanWorker.h"

namespace trevix {

CJpegSpanWorker::CJpegSpanWorker(const CDriveRecChannel& channel, JpegSpan span,
                                 std::filesystem::path folder, JpegSaveSettings settings,
                                 IJpegSpanReport& report) {
    thread_ = std::thread([this, &channel, span, folder = std::move(folder),
                           settings = std::move(settings), &report]() mutable {
        CJpegPictureWriter writer(std::move(settings));
        const JpegSaveOutcome outcome =
            ConvertSpan(channel, span, folder, writer, cancel_, &report);
        report.OnDone(outcome);
    });
}

CJpegSpanWorker::~CJpegSpanWorker() {
    Cancel();
    Wait();
}

void CJpegSpanWorker::Wait() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace trevix
