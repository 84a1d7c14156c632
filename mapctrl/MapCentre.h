// Where the map starts when a recording becomes current or a log list is loaded: whether there
// is any fix to show, and which fix the map centres on when the picture shown has none.
#pragma once

#include "mapctrl/MapPoint.h"
#include "recorder/InfoLogFile.h"

#include <optional>
#include <span>

namespace trevix {

struct SelectionFix {
    bool hasGps = false;           // the map shows a route rather than the no-position picture
    std::optional<GPSINFO> centre; // the fix to show and centre on, when the shown one has none
};

// Normal recording: any picture of the key channel with a fix; the centre is the channel's first
// fix (files and pictures in order).
SelectionFix NormalSelectionFix(const MapRecording& recording, bool shownHasFix);
// Event recording: any picture of the key channel's first file with a fix; the centre is the
// nearest key picture with a fix from currentFrame backwards, else from it forwards.
SelectionFix EventSelectionFix(const MapRecording& recording, int currentFrame, bool shownHasFix);

// The first sample with a valid fix of the log files in order; null when none has one.
const LogSample* FirstLogFix(std::span<const CInfoLogFile> logs);

} // namespace trevix
