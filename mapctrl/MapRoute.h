// The route of the current recording: one node per step over the key channel's key pictures
// that carry a fix. Event recordings step 1 s over the key channel's first file; normal
// recordings step 5 s plus 1 s per whole minute of the recording over all its files, so a long
// drive keeps a modest number of nodes.
#pragma once

#include "mapctrl/MapPoint.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace trevix {

inline constexpr std::int64_t kEventRouteStepMs = 1000;
inline constexpr std::int64_t kNormalRouteBaseStepMs = 5000;
inline constexpr std::int64_t kNormalRouteStepPerMinuteMs = 1000;

// The normal route's step for a recording from beginMs to endMs: whole minutes (of the times'
// whole seconds) x 1000 + 5000 ms. Not positive for an end far before the begin.
std::int64_t NormalRouteStepMs(std::int64_t beginMs, std::int64_t endMs);

std::vector<MapPoint> BuildEventRoute(int recordingIndex, const MapRecording& recording);
// stepMs not positive: only the first node.
std::vector<MapPoint> BuildNormalRoute(int recordingIndex, const MapRecording& recording,
                                       std::int64_t stepMs);

// The route for the loaded list kind (kLoadedEvent, kLoadedNormal); nothing for the other
// kinds, whose route keeps what it held.
std::optional<std::vector<MapPoint>> BuildRoute(int loadedKind, int recordingIndex,
                                                const MapRecording& recording);

} // namespace trevix
