// When the G-sensor graph's commands apply: the rule the menus gray by and the graph commands
// check before they run.
#pragma once

namespace trevix {

// Zoom in, zoom out and the default scale need recordings or log files loaded.
inline bool GraphZoomApplies(int recordingCount, int logFileCount) {
    return recordingCount > 0 || logFileCount > 0;
}

} // namespace trevix
