// What a load puts together: the four camera channels of a recording and where it lies on the
// time line. The loader writes it, the steps move the channels' cursors, and the owner hands it
// out read-only.
#pragma once

#include "recorder/DriveRecChannel.h"
#include "recorder/FrameInfo.h"

#include <array>
#include <cstdint>
#include <string>

namespace trevix {

inline constexpr int kRecordingModeEvent = 1;
inline constexpr int kRecordingModeNormal = 2;

inline constexpr int kVideoKindJpeg = 1;
inline constexpr int kVideoKindMpeg4 = 2;

// Window around the title time of an event marker (.edx) whose normal pictures are loaded.
inline constexpr std::int64_t kMarkerWindowBeforeMs = 15000;
inline constexpr std::int64_t kMarkerWindowAfterMs = 5000;

struct RecordingContent {
    SYSTEMTIME begin{};
    SYSTEMTIME end{};
    std::int64_t beginMs = 0;
    std::int64_t endMs = 0;
    // Titles of the key channel's first and last file (normal recordings).
    std::string firstTitle;
    std::string lastTitle;
    int videoKind = kVideoKindJpeg;
    int mode = kRecordingModeEvent;
    int keyChannel = 0;
    std::array<CDriveRecChannel, 4> channels{CDriveRecChannel(0), CDriveRecChannel(1),
                                             CDriveRecChannel(2), CDriveRecChannel(3)};
    // The path the recording was loaded from.
    std::string path;

    CDriveRecChannel& Channel(int channel) { return channels[static_cast<std::size_t>(channel)]; }
    const CDriveRecChannel& Channel(int channel) const {
        return channels[static_cast<std::size_t>(channel)];
    }
    CDriveRecChannel& Key() { return Channel(keyChannel); }
};

} // namespace trevix
