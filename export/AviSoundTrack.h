// A recording's sound read a second at a time for an export: each second starts exactly at the
// time asked for (to the sample, not to the 100 ms block), and a part of it without sound stays
// A-law silence. The track is a copy of the recording's, so that playback's cursor is not moved.
#pragma once

#include "recorder/DriveRecAudio.h"

#include <array>
#include <cstdint>
#include <span>

namespace trevix {

class CAviSoundTrack {
public:
    explicit CAviSoundTrack(const CDriveRecAudio& recordingTrack);

    bool HasSound() const { return !track_.m_arrFiles.empty(); }

    // The 8000 A-law samples of the second starting at startMs (recorder milliseconds), valid
    // until the next call. Seconds asked for one after the other are read on from where the
    // previous one ended; another start seeks. hadSound tells whether any sample was found.
    std::span<const std::uint8_t> Second(std::int64_t startMs, bool* hadSound = nullptr);

private:
    bool Seek(std::int64_t startMs);

    CDriveRecAudio track_;
    std::array<std::uint8_t, kAudioSecondBytes> second_{};
    std::int64_t nextMs_ = 0;
    bool placed_ = false;
};

} // namespace trevix
