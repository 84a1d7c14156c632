/*
 * Runs one span conversion as the thread body: the lambda keeps its own copies of span, folder and
 * settings, but only references to channel and report.
 */
#include "export/JpegSpanWorker.h"

namespace trevix {

CJpegSpanWorker::CJpegSpanWorker(const CDriveRecChannel& channel, JpegSpan span,
                                 std::filesystem::path folder, JpegSaveSettings settings,
                                 IJpegSpanReport& report)
    : CCancellableThread([&channel, span, folder = std::move(folder),
                          settings = std::move(settings),
                          &report](const std::atomic<bool>& cancel) mutable {
          // The lambda is mutable so the captured settings can be moved into a writer built on the
          // worker's own thread.
          CJpegPictureWriter writer(std::move(settings));
          report.OnDone(ConvertSpan(channel, span, folder, writer, cancel, &report));
      }) {}

} // namespace trevix
