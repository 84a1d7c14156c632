// The span conversion of one camera on a thread of its own: the pictures of the span are written
// one after the other while the caller stays responsive; Cancel is read before every picture.
// The worker reports progress and, last, its outcome through IJpegSpanReport (on its thread).
#pragma once

#include "export/JpegSnapshots.h"
#include "platform/CancellableThread.h"

#include <filesystem>

namespace trevix {

class IJpegSpanReport : public IJpegSpanProgress {
public:
    // The last report of the worker: what it wrote and how it ended.
    virtual void OnDone(const JpegSaveOutcome& outcome) = 0;
};

// Cancel stops before the next picture; the picture being written is finished or removed.
class CJpegSpanWorker : public CCancellableThread {
public:
    // Starts the conversion of channel's span into folder. channel and report must stay alive
    // until the worker has ended (the destructor cancels and waits for it).
    CJpegSpanWorker(const CDriveRecChannel& channel, JpegSpan span, std::filesystem::path folder,
                    JpegSaveSettings settings, IJpegSpanReport& report);
};

} // namespace trevix
