// One point of the G-sensor graph: the three axes of a picture or of a log sample, with the
// time, the phase it falls into and the segment that decides which points are joined.
#pragma once

#include <cstdint>

namespace trevix {

struct GSensorSample {
    // Samples of one segment are joined by lines: 0 for video recordings, the index of the log
    // file in the loaded log list for log lists (a full int: a list may hold more than 255).
    int segment = 0;
    float gX = 0.0f; // acceleration in g
    float gY = 0.0f;
    float gZ = 0.0f;
    std::int64_t timeMs = 0; // recorder milliseconds
    // 1 normal, 2 before the event, 3 from the trigger on; for log samples taken from the log
    // preview video, 0 where none covers the sample.
    std::uint8_t phase = 0;
    // For log samples: the event code of the matching preview picture.
    std::uint8_t eventCode = 0;
    std::uint8_t channel = 0; // the camera channel the sample came from
};

} // namespace trevix
