#include "export/AviSoundTrack.h"

#include "recorder/RecorderTime.h"

#include <algorithm>

namespace trevix {

namespace {

constexpr std::int64_t kSamplesPerMs = 8;
constexpr std::int64_t kSecondMs = 1000;

} // namespace

CAviSoundTrack::CAviSoundTrack(const CDriveRecAudio& recordingTrack) {
    track_.m_arrFiles = recordingTrack.m_arrFiles;
    for (CInfoAdxFile& file : track_.m_arrFiles)
        file.m_nCurFrame = -1;
}

bool CAviSoundTrack::Seek(std::int64_t startMs) {
    // The block holding the start, or the track's first block when the start lies before it.
    return track_.SeekTo(startMs) || track_.SeekToFirstBlock();
}

std::span<const std::uint8_t> CAviSoundTrack::Second(std::int64_t startMs, bool* hadSound) {
    second_.fill(kALawSilence);
    bool found = false;
    if ((placed_ && startMs == nextMs_) || Seek(startMs)) {
        const std::int64_t endMs = startMs + kSecondMs;
        // Every block is placed by its own time, so a gap in the recording stays silent and
        // the seconds never drift from the recording's clock.
        for (const FRAMEINFOAUDIO* block = track_.CurrentBlock(); block != nullptr;
             block = track_.CurrentBlock()) {
            const std::int64_t blockMs = ToRecorderMs(block->stTime);
            if (blockMs >= endMs)
                break; // belongs to a later second
            const std::span<const std::uint8_t> samples = track_.ReadCurrentBlock();
            const std::int64_t offset = (blockMs - startMs) * kSamplesPerMs;
            for (std::size_t i = 0; i < samples.size(); ++i) {
                const std::int64_t at = offset + static_cast<std::int64_t>(i);
                if (at >= 0 && at < static_cast<std::int64_t>(second_.size())) {
                    second_[static_cast<std::size_t>(at)] = samples[i];
                    found = true;
                }
            }
            const std::int64_t blockEndMs =
                blockMs + static_cast<std::int64_t>(samples.size()) / kSamplesPerMs;
            if (blockEndMs > endMs)
                break; // the rest of this block starts the next second
            if (!track_.NextBlock())
                break;
        }
    }
    placed_ = true;
    nextMs_ = startMs + kSecondMs;
    if (hadSound != nullptr)
        *hadSound = found;
    return second_;
}

} // namespace trevix
