// What selecting a log sample looks up: the log record of a graph sample's second, the first
// graph sample of a second, and the frame status a log record reports.
#pragma once

#include "recorder/InfoLogFile.h"
#include "recorder/RecordingViews.h"
#include "telemetry/GSensorSample.h"
#include "telemetry/LogValues.h"

#include <cstdint>
#include <span>

namespace trevix {

// The first record of log whose whole second is that of ms; null when none is.
const LogSample* LogRecordOfSecond(const CInfoLogFile& log, std::int64_t ms);

// The first sample whose whole second is that of ms; -1 when none is.
int FirstSampleOfSecond(std::span<const GSensorSample> samples, std::int64_t ms);

// The shown-frame status of a log record: its local time, G values, car signals, raw speed and
// the fix built from its position and GPS speed; it stands for the reference picture.
FrameStatus LogRecordStatus(const LogSample& record);

} // namespace trevix
