/*
 * Builds decoder settings from a viewer configuration: without an argument it reads the
 * application's configuration, and mpeg4Library keeps its default.
 */
#include "recorder/RecordingOptions.h"

#include "app/ViewerConfig.h"

namespace trevix {

RecordingOptions RecordingOptions::FromConfig() {
    return FromConfig(AppConfig());
}

RecordingOptions RecordingOptions::FromConfig(const ViewerConfig& config) {
    RecordingOptions options;
    // Any nonzero Deblock value turns deblocking on.
    options.deblock = config.Deblock() != 0;
    options.deinterlace = config.DeInterlace();
    for (int channel = 0; channel < 4; ++channel)
        options.camFlip[static_cast<std::size_t>(channel)] = config.CamFlip(channel);
    options.mapType = config.MapType();
    return options;
}

} // namespace trevix
