// Values the log views read from log samples the same way: the shown GPS speed, G values rounded
// to two decimals, whole seconds, and the samples a loaded log file holds. Samples come from the
// card, so NaN and huge values are expected and give defined results.
#pragma once

#include "recorder/FrameInfo.h"
#include "recorder/InfoLogFile.h"

#include <cstdint>
#include <span>
#include <string>

namespace trevix {

// fSpeed + 0.5 truncated to an integer; NaN gives 0 and values beyond int are clamped.
int GpsSpeedKmh(float speed);

// The value printed with "%.2f" and read back; NaN and infinities stay as they are.
double RoundToHundredths(double value);

// The whole second of recorder milliseconds (truncated towards zero, like ms / 1000).
constexpr std::int64_t WholeSecond(std::int64_t ms) {
    return ms / 1000;
}

// The samples a log file loaded (its count, limited to the array it holds).
std::span<const LogSample> SamplesOf(const CInfoLogFile& log);

// The log file's title: its file name without folder and extension.
std::string LogFileTitle(const CInfoLogFile& log);

} // namespace trevix
