/*
 * Works out the map's GPS state for a selected recording or loaded log list by scanning key-file
 * frame records or log samples for fixes. Normal recordings centre on the first fix anywhere in
 * the key files. Event recordings look only at the first key file and search outward from the
 * current frame.
 */
#include "mapctrl/MapCentre.h"

#include <algorithm>

namespace trevix {

namespace {

const FRAMEINFOVIDEO* FirstFix(std::span<const CInfoVdxFile> files) {
    for (const CInfoVdxFile& file : files)
        for (const FRAMEINFOVIDEO& frame : file.Records())
            if (HasFix(frame))
                return &frame;
    return nullptr;
}

bool IsKeyFix(const FRAMEINFOVIDEO& frame) {
    return IsKeyFrameType(frame.byType) && HasFix(frame);
}

} // namespace

SelectionFix NormalSelectionFix(const MapRecording& recording, bool shownHasFix) {
    const FRAMEINFOVIDEO* first = FirstFix(recording.KeyFiles());
    SelectionFix result;
    result.hasGps = first != nullptr;
    // hasGps reflects any fix, but the centre is set only when the shown picture has none.
    if (first != nullptr && !shownHasFix)
        result.centre = first->gps;
    return result;
}

SelectionFix EventSelectionFix(const MapRecording& recording, int currentFrame, bool shownHasFix) {
    const std::span<const CInfoVdxFile> files = recording.KeyFiles();
    SelectionFix result;
    if (files.empty())
        return result;
    const std::span<const FRAMEINFOVIDEO> frames = files.front().Records();
    // Only the first file is checked, so fixes in later key files do not set hasGps.
    result.hasGps = FirstFix(files.first(1)) != nullptr;
    if (!result.hasGps || shownHasFix)
        return result;
    const auto count = static_cast<std::int64_t>(frames.size());
    // The start is clamped to the last index: currentFrame 10 with 5 frames starts at 4. A
    // negative currentFrame skips this loop, and the next one starts at 0. If only non-key frames
    // have fixes, hasGps stays true with no centre.
    for (std::int64_t i = std::min<std::int64_t>(currentFrame, count - 1); i >= 0; --i)
        if (IsKeyFix(frames[static_cast<std::size_t>(i)])) {
            result.centre = frames[static_cast<std::size_t>(i)].gps;
            return result;
        }
    for (std::int64_t i = std::max(currentFrame, 0); i < count; ++i)
        if (IsKeyFix(frames[static_cast<std::size_t>(i)])) {
            result.centre = frames[static_cast<std::size_t>(i)].gps;
            return result;
        }
    return result;
}

const LogSample* FirstLogFix(std::span<const CInfoLogFile> logs) {
    for (const CInfoLogFile& log : logs) {
        // The count and the array agree on at most the shorter.
        const std::size_t count = std::min(
            log.m_pSamples.size(), static_cast<std::size_t>(std::max(log.m_nSampleCount, 0)));
        // A non-zero byGpsValid counts as a fix; the search takes the first one found across the
        // logs in list order.
        for (std::size_t i = 0; i < count; ++i)
            if (log.m_pSamples[i].byGpsValid != 0)
                return &log.m_pSamples[i];
    }
    return nullptr;
}

} // namespace trevix
