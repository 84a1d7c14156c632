// What the AVI export reaches of the viewer beyond what the JPEG export does: the time of the
// picture shown, the cameras the card's recorder records, and for a log list the preview video
// of the log layout's camera with the log's times. The main panel implements it.
#pragma once

#include "export/ui/JpegExportHost.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace trevix {

class CInfoVdxFile;

// The log list's preview video: the key pictures of the preview camera's files, and the times
// of the log's first and last sample.
struct LogPreviewVideo {
    std::span<const CInfoVdxFile> files;
    int channel = 0;
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
};

class IAviExportHost : public IJpegExportHost {
public:
    // Recorder milliseconds of the picture shown.
    virtual std::int64_t ShownTimeMs() const = 0;
    // Channels 0-3 the recorder settings of the card enable.
    virtual std::array<bool, 4> RecordedCameras() const = 0;
    // Nothing without a loaded log or a preview.
    virtual std::optional<LogPreviewVideo> PreviewVideo() const = 0;
    // Whether the loaded log has a sample for the second at ms.
    virtual bool LogCovers(std::int64_t ms) const = 0;
};

} // namespace trevix
