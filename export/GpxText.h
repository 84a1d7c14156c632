// GPX 1.1 text of the GPS log: the events as waypoints, then one track with one segment per log
// file, each point with its elevation, time (UTC), and speed (m/s) and course in the common
// track-point extension. Plain text building, like the KML writer.
#pragma once

#include "recorder/FrameInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trevix {

class CGpxWriter {
public:
    // Declaration and gpx start tag, metadata with name and the time of t0 (recorder ms).
    static void AppendHead(std::string& out, std::string_view name, std::int64_t t0Ms);
    // A waypoint at the sample's position, at the given time, named after the event.
    static void AppendWaypoint(std::string& out, const LogSample& position, std::int64_t timeMs,
                               std::string_view name);
    static void AppendTrackStart(std::string& out, std::string_view name);
    static void AppendSegmentStart(std::string& out);
    // The sample must have a usable fix.
    static void AppendTrackPoint(std::string& out, const LogSample& sample);
    static void AppendSegmentEnd(std::string& out);
    // Ends the track (when one was started) and the document.
    static void AppendTail(std::string& out, bool trackStarted);
};

// "YYYY-MM-DDThh:mm:ssZ" of recorder milliseconds; empty when the year lies outside 0-9999.
std::string IsoUtcTime(std::int64_t ms);

} // namespace trevix
