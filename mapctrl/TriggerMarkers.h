// The trigger markers of the loaded list: one entry per recording, at most 100 entries, each
// with the point where the recording's fix is first known. Lists of more than 100 recordings
// spread them over the 100 entries, a later recording taking the entry of an earlier one.
#pragma once

#include "mapctrl/MapPoint.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace trevix {

inline constexpr int kMaxTriggerMarkers = 100;

// One entry of the marker list: no point when the recording has no fix to show.
struct CInfoMapObject {
    std::optional<MapPoint> point;

    friend bool operator==(const CInfoMapObject&, const CInfoMapObject&) = default;
};

// The entry recording `recording` of `count` is written to.
int MarkerEntryOf(int recording, int count);

// Event recording: the first picture of the key channel's first file from the trigger on
// (phase 3) that has a fix.
std::optional<MapPoint> EventMarker(int recordingIndex, const MapRecording& recording);
// Normal recording: the first picture with a fix over channels 0-3, their files and pictures
// in order.
std::optional<MapPoint> NormalMarker(int recordingIndex, const MapRecording& recording);

// The marker list of the loaded list kind: event and normal lists as above, a memo list none,
// a log list one entry without a point; nothing for no list.
std::vector<CInfoMapObject> BuildTriggerMarkers(int loadedKind,
                                                std::span<const MapRecording> recordings);

} // namespace trevix
