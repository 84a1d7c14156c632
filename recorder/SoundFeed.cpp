#include "recorder/SoundFeed.h"

#include "codec/G711.h"
#include "platform/TraceLog.h"
#include "recorder/PlayWindows.h"

#include <algorithm>

namespace trevix {

namespace {

constexpr std::int64_t kSamplesPerMs = 8;
constexpr auto kSecondSamples = static_cast<std::int64_t>(kAudioSecondBytes);
// The sound is placed anew when the play clock says it should stand further than this from
// where the seconds handed out so far have brought it.
constexpr std::int64_t kDriftSamples = 30 * kSamplesPerMs;
// A block whose time lies within this of the end of the block before it follows on from there,
// so that the recorder's time stamps, which are kept in whole milliseconds, cause no clicks.
constexpr std::int64_t kBlockJitterSamples = 30 * kSamplesPerMs;

std::int64_t BlockSamples(const FRAMEINFOAUDIO& block) {
    return std::min<std::int64_t>(block.dwSize, kAudioBlockSamples);
}

} // namespace

void CSoundFeed::Clear() {
    const std::lock_guard lock(m_mutex);
    m_track.Clear();
    m_cursor = {};
    m_lastFedMs.reset();
}

void CSoundFeed::Load(const std::function<void(CDriveRecAudio&)>& load) {
    const std::lock_guard lock(m_mutex);
    load(m_track);
}

bool CSoundFeed::Seek(std::int64_t timeMs) {
    const std::lock_guard lock(m_mutex);
    m_cursor.placed = false;
    // Before the first block: the sound starts later and waits for the pictures there.
    return m_track.SeekTo(timeMs) || m_track.SeekToFirstBlock();
}

std::optional<std::int64_t> CSoundFeed::LastFedTime() const {
    const std::lock_guard lock(m_mutex);
    return m_lastFedMs;
}

void CSoundFeed::PlaceAt(std::int64_t at) {
    m_cursor = {true, at, 0};
    const std::int64_t atMs = at / kSamplesPerMs;
    if (!m_track.SeekTo(atMs))
        m_track.SeekToFirstBlock();
    if (const FRAMEINFOAUDIO* block = m_track.CurrentBlock())
        m_cursor.blockStart = ToRecorderMs(block->stTime) * kSamplesPerMs;
}

void CSoundFeed::NextBlock(std::int64_t blockEnd) {
    if (!m_track.NextBlock())
        return;
    const FRAMEINFOAUDIO* next = m_track.CurrentBlock();
    if (next == nullptr)
        return;
    const std::int64_t stamped = ToRecorderMs(next->stTime) * kSamplesPerMs;
    m_cursor.blockStart = AbsDiff(stamped, blockEnd) <= kBlockJitterSamples ? blockEnd : stamped;
}

bool CSoundFeed::FillSecond() {
    m_out.fill(0);
    const std::int64_t begin = m_cursor.next;
    const std::int64_t end = begin + kSecondSamples;
    std::int64_t at = begin;
    bool any = false;
    while (at < end) {
        const FRAMEINFOAUDIO* block = m_track.CurrentBlock();
        if (block == nullptr)
            break; // the sound has ended: the rest is silence
        const std::int64_t blockStart = m_cursor.blockStart;
        const std::int64_t blockEnd = blockStart + BlockSamples(*block);
        if (blockEnd <= at) {
            NextBlock(blockEnd);
            continue;
        }
        if (blockStart >= end)
            break;                     // the next sound starts after this second
        at = std::max(at, blockStart); // silence up to the block
        const auto alaw = m_track.ReadCurrentBlock();
        if (alaw.empty()) {
            // An unreadable block stays silent; the sound goes on after it.
            at = std::min(end, blockEnd);
            NextBlock(blockEnd);
            continue;
        }
        const std::int64_t upTo =
            std::min(end, blockStart + static_cast<std::int64_t>(alaw.size()));
        const auto from = static_cast<std::size_t>(at - blockStart);
        const auto count = static_cast<std::size_t>(upTo - at);
        DecodeALawInto(alaw.subspan(from, count),
                       std::span(m_out).subspan(static_cast<std::size_t>(at - begin), count));
        if (!any)
            m_lastFedMs = ToRecorderMs(block->stTime);
        any = true;
        at = upTo;
        if (at == blockEnd)
            NextBlock(blockEnd);
    }
    m_cursor.next = end;
    return any;
}

std::span<const std::int16_t> CSoundFeed::NextSecond(std::chrono::milliseconds lead) {
    const std::lock_guard lock(m_mutex);
    if (m_track.m_arrFiles.empty()) {
        TRACE("No Audio Data");
        return {};
    }
    // The sample the play clock will stand at when the output starts this second.
    const std::int64_t asked = (m_clock.ClockPosition() + lead.count()) * kSamplesPerMs;
    bool place = !m_cursor.placed;
    if (!place) {
        // Within the allowed drift the seconds follow on, so nothing is skipped or repeated.
        const std::int64_t drift = asked - m_cursor.next;
        if (drift > kDriftSamples)
            TRACE("Audio late Gap : %d", static_cast<int>(drift / kSamplesPerMs));
        else if (drift < -kDriftSamples)
            TRACE("Audio fast Gap : %d", static_cast<int>(drift / kSamplesPerMs));
        place = AbsDiff(drift, 0) > kDriftSamples;
    }
    if (place)
        PlaceAt(asked);
    if (!FillSecond())
        return {};
    return m_out;
}

} // namespace trevix
