// The recording's sound track handed out a second at a time, placed by the play clock: the
// seconds follow on from each other and are placed anew only after a seek or when they drifted
// from the clock. The sound output's thread feeds, the stepping thread seeks and the loader
// fills the track; one lock keeps them apart.
#pragma once

#include "recorder/DriveRecAudio.h"
#include "recorder/PlayStatusLink.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>

namespace trevix {

class CSoundFeed {
public:
    explicit CSoundFeed(const CPlayStatusLink& clock) : m_clock(clock) {}

    // One second of sound (8000 16-bit samples) for an output that starts playing it `lead`
    // from now; valid until the next call. Empty when the recording has no sound for it.
    std::span<const std::int16_t> NextSecond(std::chrono::milliseconds lead);
    // Makes current the block that holds timeMs; the next second is placed anew.
    bool Seek(std::int64_t timeMs);
    // Time of the first block of the last second handed out.
    std::optional<std::int64_t> LastFedTime() const;

    // Empties the track and forgets where it stood.
    void Clear();
    // Fills the track under the lock (the loader's thread).
    void Load(const std::function<void(CDriveRecAudio&)>& load);
    const CDriveRecAudio& Track() const { return m_track; }

private:
    // Where the sound handed out stands, in samples of recorder time (8 per millisecond).
    struct Cursor {
        bool placed = false;         // false after a seek: the next second is placed anew
        std::int64_t next = 0;       // the next sample to hand out
        std::int64_t blockStart = 0; // where the track's current block is played
    };
    // Puts the track on the block that holds the sample at `at` (or the first one after it).
    void PlaceAt(std::int64_t at);
    // Moves the track to its next block, which follows on from the end of this one unless its
    // own time lies too far from there (a gap or an overlap in the recording).
    void NextBlock(std::int64_t blockEnd);
    // Fills m_out with the second from m_cursor.next on; false when no block had a sample for
    // it.
    bool FillSecond();

    const CPlayStatusLink& m_clock;
    mutable std::mutex m_mutex;
    CDriveRecAudio m_track;
    Cursor m_cursor;
    std::array<std::int16_t, kAudioSecondBytes> m_out{};
    std::optional<std::int64_t> m_lastFedMs;
};

} // namespace trevix
