// The unit of the map's markers and route, and what the map reads of a loaded recording: the
// files of its four channels, its key channel and its time span. A point carries the two indices
// the play control's map seek takes for the loaded list kind, so a click hands them back as they
// are.
#pragma once

#include "recorder/FrameInfo.h"
#include "recorder/InfoVdxFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace trevix {

class CDriveRecInfo;

// evtType of a point.
inline constexpr std::uint8_t kMapPointNone = 0;
inline constexpr std::uint8_t kMapPointNormal = 1;
inline constexpr std::uint8_t kMapPointEvent = 2;

struct MapPoint {
    // Event list: the recording index. Normal list: (recording << 16) | channel.
    int evtLgIdx = 0;
    // Event list: the frame in the key channel's first file. Normal list: (file << 16) | frame.
    int frmIdx = 0;
    double latitude = 0.0; // degrees, negative south
    double longitude = 0.0;
    std::uint8_t evtType = kMapPointNone;
    std::uint16_t speedKmh = 0; // GPS speed of the fix, for a route coloured by speed

    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

// A loaded recording as the map reads it; the spans point into the recording, which must
// outlive this view.
struct MapRecording {
    std::array<std::span<const CInfoVdxFile>, 4> channels{};
    int keyChannel = 0;
    std::int64_t beginMs = 0; // recorder milliseconds of the key channel's first and last picture
    std::int64_t endMs = 0;

    // The key channel's files; none when the key channel lies outside 0-3.
    std::span<const CInfoVdxFile> KeyFiles() const;
};

MapRecording MapRecordingOf(const CDriveRecInfo& recording);

// A picture has a fix when its GPS block says the position is valid.
constexpr bool HasFix(const FRAMEINFOVIDEO& frame) {
    return frame.gps.byGpsValid != 0;
}

// The point of a picture's fix with the given indices.
MapPoint PointOfFix(const GPSINFO& fix, int evtLgIdx, int frmIdx, std::uint8_t evtType);

// The packed indices of a normal recording's point; nothing when an index does not fit its 16
// bits (the seek could not find the picture again).
std::optional<int> PackedNormalIndex(int high, int low);

} // namespace trevix
