/*
 * Chooses one map marker per recording of the loaded list, at the recording's first usable fix,
 * and fits them into at most kMaxTriggerMarkers entries. BuildTriggerMarkers maps each recording
 * to an entry with MarkerEntryOf and fills it with EventMarker or NormalMarker, depending on the
 * list kind. Memo and unknown kinds give no entries, and a log list gives one empty entry.
 */
#include "mapctrl/TriggerMarkers.h"

#include "app/RecordingKind.h"

#include <algorithm>

namespace trevix {

int MarkerEntryOf(int recording, int count) {
    // Above the limit, recordings are spread over the entries. With count N greater than
    // kMaxTriggerMarkers M, recording 0 lands in entry 0 and recording N - 1 in entry M - 1; the
    // product is taken in 64 bits so it cannot overflow int.
    if (count <= kMaxTriggerMarkers)
        return recording;
    return static_cast<int>(static_cast<std::int64_t>(recording) * (kMaxTriggerMarkers - 1) /
                            (count - 1));
}

std::optional<MapPoint> EventMarker(int recordingIndex, const MapRecording& recording) {
    const std::span<const CInfoVdxFile> files = recording.KeyFiles();
    if (files.empty())
        return std::nullopt;
    const std::span<const FRAMEINFOVIDEO> frames = files.front().Records();
    // Only the first key file is searched, for the first picture whose byPhase is 3 and that has a
    // fix; the marker's frame index is its position in that file.
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].byPhase == 3 && HasFix(frames[i]))
            return PointOfFix(frames[i].gps, recordingIndex, static_cast<int>(i), kMapPointEvent);
    return std::nullopt;
}

std::optional<MapPoint> NormalMarker(int recordingIndex, const MapRecording& recording) {
    // Channels are tried in order, then files and pictures, and the first picture with a fix that
    // can be packed wins.
    for (std::size_t channel = 0; channel < recording.channels.size(); ++channel) {
        const std::optional<int> drive =
            PackedNormalIndex(recordingIndex, static_cast<int>(channel));
        // A recording and channel that cannot be packed end the search for the whole recording.
        if (!drive)
            return std::nullopt;
        const std::span<const CInfoVdxFile> files = recording.channels[channel];
        for (std::size_t file = 0; file < files.size(); ++file) {
            const std::span<const FRAMEINFOVIDEO> frames = files[file].Records();
            for (std::size_t i = 0; i < frames.size(); ++i) {
                if (!HasFix(frames[i]))
                    continue;
                // A picture the seek could not address is passed over.
                if (const std::optional<int> frame =
                        PackedNormalIndex(static_cast<int>(file), static_cast<int>(i)))
                    return PointOfFix(frames[i].gps, *drive, *frame, kMapPointNormal);
            }
        }
    }
    return std::nullopt;
}

std::vector<CInfoMapObject> BuildTriggerMarkers(int loadedKind,
                                                std::span<const MapRecording> recordings) {
    if (loadedKind == kLoadedMemo)
        return {};
    if (loadedKind == kLoadedLog)
        return {CInfoMapObject{}};
    if (loadedKind != kLoadedEvent && loadedKind != kLoadedNormal)
        return {};
    const int count = static_cast<int>(recordings.size());
    std::vector<CInfoMapObject> entries(
        static_cast<std::size_t>(std::min(count, kMaxTriggerMarkers)));
    for (int i = 0; i < count; ++i) {
        const MapRecording& recording = recordings[static_cast<std::size_t>(i)];
        // Several recordings can share an entry, and the last one assigned decides its point.
        entries[static_cast<std::size_t>(MarkerEntryOf(i, count))].point =
            loadedKind == kLoadedEvent ? EventMarker(i, recording) : NormalMarker(i, recording);
    }
    return entries;
}

} // namespace trevix
