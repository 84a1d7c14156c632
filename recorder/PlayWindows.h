// How far from the shown time a channel's picture may stand and still belong to it: the windows
// of the play steps and of the decoding pass, by play state.
#pragma once

#include "recorder/FrameInfo.h"
#include "recorder/PlayState.h"
#include "recorder/RecorderTime.h"

#include <cstdint>

namespace trevix {

inline constexpr std::int64_t kForwardWindowMs = 1950;
inline constexpr std::int64_t kBackwardWindowMs = 3950;

// Forward window of a play state (the fast states reach further).
inline std::int64_t ForwardWindow(PlayState playState) {
    switch (playState) {
    case kPlayFast4:
        return 2950;
    case kPlayFast8:
        return 4950;
    case kPlayFast16:
        return 8950;
    default:
        return kForwardWindowMs;
    }
}

inline std::int64_t FrameMs(const FRAMEINFOVIDEO& frame) {
    return ToRecorderMs(frame.stTime);
}

inline std::int64_t AbsDiff(std::int64_t a, std::int64_t b) {
    return a > b ? a - b : b - a;
}

} // namespace trevix
