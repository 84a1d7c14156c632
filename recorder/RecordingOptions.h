// The decoder settings of a recording, set by its owner (the viewer passes its configuration,
// tests their own).
#pragma once

#include "codec/CodecMpeg4.h"

#include <array>
#include <string>

namespace trevix {

class ViewerConfig;

struct RecordingOptions {
    bool deblock = false;
    int deinterlace = 99;
    std::array<int, 4> camFlip{};
    int mapType = 4;
    std::string mpeg4Library = kXvidLibraryFile;

    // Deblock, DeInterlace, CamFlip1..4 and MapType of the viewer's configuration.
    static RecordingOptions FromConfig();
    static RecordingOptions FromConfig(const ViewerConfig& config);
};

} // namespace trevix
