// What the log search panel reads and whom it tells: the loaded log list with the G-sensor
// samples built from it, and the owner that selects a chosen result everywhere.
#pragma once

#include "recorder/InfoLogFile.h"
#include "telemetry/GSensorSample.h"

#include <span>

namespace trevix {

class ILogSearchSource {
public:
    virtual ~ILogSearchSource() = default;
    // The loaded log list, in load order.
    virtual std::span<const CInfoLogFile> LogFiles() const = 0;
    // The log list's G-sensor samples (the pane panel's G-sensor control holds them).
    virtual std::span<const GSensorSample> ListSamples() const = 0;
};

class ILogSearchListener {
public:
    virtual ~ILogSearchListener() = default;
    // A result row became selected: sample sampleIndex of log file fileIndex.
    virtual void OnLogResultSelected(int fileIndex, int sampleIndex) = 0;
};

} // namespace trevix
