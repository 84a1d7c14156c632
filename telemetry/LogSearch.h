// The log search: which samples of the loaded log list meet the speed and G-sensor conditions,
// the texts of a result row, and the line the loaded-log list shows for a log file.
#pragma once

#include "recorder/InfoLogFile.h"
#include "telemetry/GSensorSample.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trevix {

// What an empty threshold edit is filled with before a search.
inline constexpr std::string_view kEmptySpeedThreshold = "0";
inline constexpr std::string_view kEmptyGThreshold = "0.00";

// A threshold edit's text read like atof, independent of the locale: leading blanks, the
// longest decimal prefix; no number (and NaN or infinity) reads as 0.
double ReadThreshold(std::string_view text);

struct LogSearchConditions {
    bool speed = true; // GPS speed at or over speedKmh
    bool gSensor = false;
    bool x = false; // with gSensor: the axes that must reach their thresholds
    bool y = false;
    bool z = false; // measured from 1 g
    double speedKmh = 60.0;
    double xG = 0.40;
    double yG = 0.40;
    double zG = 0.40;
};

struct LogSearchHit {
    int file = 0;   // index in the loaded log list
    int sample = 0; // index in that file's samples

    bool operator==(const LogSearchHit&) const = default;
};

// The samples that meet the conditions, file by file in order:
// - G condition: every ticked axis reaches its threshold (|x|, |y|, |z - 1| rounded to two
//   decimals); false when no axis is ticked.
// - speed and G-sensor: every sample with a fix whose speed reaches the threshold (equals it
//   when the threshold is 0 or below) and that meets the G condition.
// - speed alone: samples with a fix; threshold > 0 means at or over it, 0 means stopped, below
//   0 nothing. Only the first sample of each run that meets it (per file) is listed; samples
//   without a fix are passed over and do not end a run.
// - G-sensor alone: every sample that meets the G condition, fix or not.
std::vector<LogSearchHit> SearchLogs(std::span<const CInfoLogFile> logs,
                                     const LogSearchConditions& conditions);

// The recording a log second falls into, from the log list's G-sensor samples: the first sample
// of the same whole second with a phase decides; phase 1 names the normal event, phases 2 and 3
// the sample's event code; anything else (or no such sample) gives an empty name.
std::string RecordingNameFor(std::span<const GSensorSample> listSamples, std::int64_t timeMs);

// The same lookup for many rows: the deciding sample of every second, found once.
class RecordingNames {
public:
    explicit RecordingNames(std::span<const GSensorSample> listSamples);
    std::string For(std::int64_t timeMs) const;

private:
    // (whole second, sample index) of the first sample with a phase in each second, by second.
    std::vector<std::pair<std::int64_t, std::size_t>> firsts_;
    std::span<const GSensorSample> samples_;
};

// The texts of one result row: running number, local date and time of the whole second,
// sample index in its file, recording name.
struct LogSearchRowTexts {
    std::string number;
    std::string dateTime;
    std::string sampleIndex;
    std::string recordName;
};
LogSearchRowTexts RowTexts(int resultNumber, const LogSample& sample, int sampleIndex,
                           const RecordingNames& names);

// The loaded-log list's line of a log file: list number of its title, local time of its first
// sample and the log list's duration text; empty for a log without samples.
std::string LoadedLogLine(const CInfoLogFile& log);

} // namespace trevix
