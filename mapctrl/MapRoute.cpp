/*
 * Builds the current recording's route nodes from its key channel's picture records. RouteStepper
 * thins the key pictures by recorder time. BuildEventRoute runs it over the first key file with a
 * 1 s step, and BuildNormalRoute runs it over every key file with the step from NormalRouteStepMs.
 * Both keep only the taken pictures that have a fix, and BuildRoute picks between them by the
 * loaded list kind.
 */
#include "mapctrl/MapRoute.h"

#include "app/RecordingKind.h"
#include "recorder/RecorderTime.h"

namespace trevix {

namespace {

// Walks key pictures in order and takes one every stepMs of recorder time, counted from the
// first picture's time: a picture at or after the mark moves the mark on by exactly one step.
class RouteStepper {
public:
    explicit RouteStepper(std::int64_t stepMs) : stepMs_(stepMs) {}

    // Non-key pictures return false and leave the mark alone. With stepMs 1000 started at 0, key
    // pictures at 0, 400, 1200, 3500 and 3600 are taken, skipped, taken (mark 2000), taken (mark
    // 3000) and taken (mark 4000): the mark moves one step per taken picture, never to the
    // picture's time.
    bool Takes(const FRAMEINFOVIDEO& frame) {
        if (!IsKeyFrameType(frame.byType))
            return false;
        const std::int64_t ms = times_.ToMs(frame.stTime);
        if (ms < markMs_)
            return false;
        markMs_ += stepMs_;
        return true;
    }

    // Sets the mark to the first picture's own time, so that picture is taken by the next Takes
    // when it is a key picture.
    void StartAt(const FRAMEINFOVIDEO& first) { markMs_ = times_.ToMs(first.stTime); }

private:
    RecorderTimeCache times_;
    std::int64_t stepMs_;
    std::int64_t markMs_ = 0;
};

// Floor division, so that times before 1970 fall into their own second.
std::int64_t WholeSeconds(std::int64_t ms) {
    // For example, -1500 ms gives -((1500 + 999) / 1000) = -2, where plain division would give -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace

std::int64_t NormalRouteStepMs(std::int64_t beginMs, std::int64_t endMs) {
    // For example, begin 0 and end 125000 ms give 125 s, so 2 whole minutes and a step of 2 x 1000
    // + 5000 = 7000 ms.
    const std::int64_t minutes = (WholeSeconds(endMs) - WholeSeconds(beginMs)) / 60;
    return minutes * kNormalRouteStepPerMinuteMs + kNormalRouteBaseStepMs;
}

std::vector<MapPoint> BuildEventRoute(int recordingIndex, const MapRecording& recording) {
    std::vector<MapPoint> route;
    const std::span<const CInfoVdxFile> files = recording.KeyFiles();
    if (files.empty())
        return route;
    // Only the first key file is walked, and a node's frame index is the picture's position within
    // that file.
    const std::span<const FRAMEINFOVIDEO> frames = files.front().Records();
    if (frames.empty())
        return route;
    RouteStepper stepper(kEventRouteStepMs);
    stepper.StartAt(frames.front());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const FRAMEINFOVIDEO& frame = frames[i];
        if (stepper.Takes(frame) && HasFix(frame))
            route.push_back(
                PointOfFix(frame.gps, recordingIndex, static_cast<int>(i), kMapPointEvent));
    }
    return route;
}

std::vector<MapPoint> BuildNormalRoute(int recordingIndex, const MapRecording& recording,
                                       std::int64_t stepMs) {
    std::vector<MapPoint> route;
    const std::span<const CInfoVdxFile> files = recording.KeyFiles();
    // The recording index and key channel are packed into each node's drive index; when they
    // cannot be packed, the route stays empty.
    const std::optional<int> drive = PackedNormalIndex(recordingIndex, recording.keyChannel);
    if (!drive)
        return route;
    RouteStepper stepper(stepMs);
    bool started = false;
    for (std::size_t file = 0; file < files.size(); ++file) {
        const std::span<const FRAMEINFOVIDEO> frames = files[file].Records();
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const FRAMEINFOVIDEO& frame = frames[i];
            // The mark starts at the very first record of the first file, even when that record is
            // not a key picture or has no fix.
            if (!started) {
                stepper.StartAt(frame);
                started = true;
            }
            if (!stepper.Takes(frame) || !HasFix(frame))
                continue;
            // File and position are packed into the node's frame index. A picture that cannot be
            // packed is passed over, although the stepper has already moved its mark for it.
            const std::optional<int> packed =
                PackedNormalIndex(static_cast<int>(file), static_cast<int>(i));
            if (!packed)
                continue;
            route.push_back(PointOfFix(frame.gps, *drive, *packed, kMapPointNormal));
            // A step that is not positive would take every later key picture.
            if (stepMs <= 0)
                return route;
        }
    }
    return route;
}

std::optional<std::vector<MapPoint>> BuildRoute(int loadedKind, int recordingIndex,
                                                const MapRecording& recording) {
    // Other kinds give nothing, and the caller then keeps its previous route.
    if (loadedKind == kLoadedEvent)
        return BuildEventRoute(recordingIndex, recording);
    if (loadedKind == kLoadedNormal)
        return BuildNormalRoute(recordingIndex, recording,
                                NormalRouteStepMs(recording.beginMs, recording.endMs));
    return std::nullopt;
}

} // namespace trevix
