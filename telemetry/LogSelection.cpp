#include "telemetry/LogSelection.h"

#include "playback/MgrPlayControl.h"
#include "recorder/RecorderTime.h"

#include <algorithm>
#include <cmath>

namespace trevix {

const LogSample* LogRecordOfSecond(const CInfoLogFile& log, std::int64_t ms) {
    const std::int64_t second = WholeSecond(ms);
    for (int index = 0; index < log.m_nSampleCount; ++index) {
        const LogSample* record = log.GetSample(index);
        if (record != nullptr && WholeSecond(record->llTime) == second)
            return record;
    }
    return nullptr;
}

int FirstSampleOfSecond(std::span<const GSensorSample> samples, std::int64_t ms) {
    const std::int64_t second = WholeSecond(ms);
    const auto found = std::find_if(samples.begin(), samples.end(), [&](const GSensorSample& s) {
        return WholeSecond(s.timeMs) == second;
    });
    return found == samples.end() ? -1 : static_cast<int>(found - samples.begin());
}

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
    status.gps = FixFromDegrees(record.byGpsValid != 0, record.dLat, record.dLon);
    // The GPS speed travels as the fix's second speed value; a value no display can show
    // (negative, NaN or huge) is shown as 0.
    const float speed = record.fSpeed + 0.5f;
    status.gps.wGpsB = std::isfinite(speed) && speed >= 0.0f && speed < 65535.0f
                           ? static_cast<std::uint16_t>(speed)
                           : 0;
    return status;
}

} // namespace trevix
