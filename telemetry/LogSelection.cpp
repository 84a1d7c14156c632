/*
 * Links log records, G-sensor graph samples and the frame status a selection reports, matching
 * records and samples by whole recorder seconds. Both lookups scan linearly and return the first
 * match, so several entries of one second resolve to the earliest.
 */
#include "telemetry/LogSelection.h"

#include "playback/MgrPlayControl.h"
#include "recorder/RecorderTime.h"

#include <algorithm>

namespace trevix {

const LogSample* LogRecordOfSecond(const CInfoLogFile& log, std::int64_t ms) {
    const std::span<const LogSample> records = SamplesOf(log);
    const auto found = std::find_if(records.begin(), records.end(), [&](const LogSample& record) {
        return WholeSecond(record.llTime) == WholeSecond(ms);
    });
    return found == records.end() ? nullptr : &*found;
}

int FirstSampleOfSecond(std::span<const GSensorSample> samples, std::int64_t ms) {
    const std::int64_t second = WholeSecond(ms);
    const auto found = std::find_if(samples.begin(), samples.end(), [&](const GSensorSample& s) {
        return WholeSecond(s.timeMs) == second;
    });
    return found == samples.end() ? -1 : static_cast<int>(found - samples.begin());
}

// The status time keeps the record's milliseconds, unlike the whole-second texts of the log views.
FrameStatus LogRecordStatus(const LogSample& record) {
    FrameStatus status;
    status.channel = 0;
    status.gX = record.fGx;
    status.gY = record.fGy;
    status.gZ = record.fGz;
    status.carSignal = record.byCarSignal;
    status.speedRaw = record.wSpeedRaw;
    status.useReference = true;
    status.time = FromRecorderMs(record.llTime);
    // The position conversion receives the valid flag. The GPS speed is then clamped to 0..65535
    // so that it fits the 16-bit field: a rounded speed of -3 becomes 0.
    status.gps = FixFromDegrees(record.byGpsValid != 0, record.dLat, record.dLon);
    // The GPS speed travels as the fix's second speed value.
    status.gps.wGpsB = static_cast<std::uint16_t>(std::clamp(GpsSpeedKmh(record.fSpeed), 0, 65535));
    return status;
}

} // namespace trevix
