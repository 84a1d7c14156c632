// Where the recording player gets its sound: the current recording hands out decoded seconds
// one at a time, each for the moment the output will start playing it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace trevix {

// What one FeedAudio call reports.
struct AudioFeedResult {
    // False when no recording is current: the output plays silence and keeps its format.
    bool hasRecording = false;
    // The format of the recording's sound, reported whether or not samples came.
    std::uint32_t rate = 8000;
    std::uint32_t channels = 1;
    std::size_t byteCount = 16000; // bytes per call (one second)
    // The decoded 16-bit samples (interleaved); empty when none came. Valid until the next call.
    std::span<const std::int16_t> samples;
    // Samples dropped from the head of this second: the output plays that much less of its
    // buffer.
    std::size_t droppedSamples = 0;

    bool HasData() const { return !samples.empty(); }
};

class IAudioFeed {
public:
    virtual ~IAudioFeed() = default;
    // The next second of sound for a sound output that starts playing it `lead` from now (what
    // is still queued before it plus the device's own delay). Called on the output's refill
    // thread.
    virtual AudioFeedResult FeedAudio(std::chrono::milliseconds lead) = 0;
};

} // namespace trevix
