// The log search over a 24-hour log list: 24 one-hour logs of 3600 samples each, from the card
// generator's drive model (with a shock every ten minutes), searched with every condition
// ticked, with the speed alone, and with the rows of every hit formed as the result list shows
// them.
#include "recorder/RecorderTime.h"
#include "telemetry/LogSearch.h"
#include "telemetry/LogValues.h"
#include "tools/mkcard/DriveModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace trevix;

// 24 × 3600 = 86,400 samples, one a second over a full day.
constexpr int kLogs = 24;
constexpr int kSamplesPerLog = 3600;

class DayOfLogs {
public:
    DayOfLogs() {
        const std::int64_t start = ToRecorderMs(SYSTEMTIME{2024, 5, 0, 19, 0, 0, 0, 0});
        // Events are placed every 600,000 ms, each 301,000 ms into its ten-minute slot. That gives
        // 144 over the day, the first at start + 301,000.
        mkcard::DriveModel drive(11, start);
        for (std::int64_t ms = start; ms < start + 86'400'000; ms += 600'000)
            drive.AddEvent(ms + 301'000, 1, 0);
        for (int file = 0; file < kLogs; ++file) {
            CInfoLogFile log;
            log.m_strPath = "/card/log/" + std::to_string(file + 1) + ",day.log";
            for (int s = 0; s < kSamplesPerLog; ++s) {
                // Time runs on across files: file 1, s = 0 falls at start + 3,600,000.
                const std::int64_t ms = start + (std::int64_t{file} * kSamplesPerLog + s) * 1000;
                const mkcard::DriveState state = drive.At(ms);
                LogSample sample;
                sample.llTime = ms;
                // The fix comes from the drive model, so some samples may have none.
                sample.byGpsValid = state.gpsValid ? 1 : 0;
                sample.dLat = state.latitude;
                sample.dLon = state.longitude;
                sample.fSpeed = static_cast<float>(state.speedKmh);
                sample.fGx = static_cast<float>(state.gx);
                sample.fGy = static_cast<float>(state.gy);
                sample.fGz = static_cast<float>(state.gz);
                log.m_pSamples.push_back(sample);
                // One entry per log sample, with its file index as segment. RecordingNames reads
                // these when the row texts are formed.
                GSensorSample point;
                point.segment = file;
                point.timeMs = ms;
                point.phase = 1;
                listSamples.push_back(point);
            }
            log.m_nSampleCount = kSamplesPerLog;
            logs.push_back(std::move(log));
        }
    }

    std::vector<CInfoLogFile> logs;
    std::vector<GSensorSample> listSamples;
};

// Built once on first use and shared by all three benchmarks, so its cost is never timed.
const DayOfLogs& Day() {
    static const DayOfLogs day;
    return day;
}

// Ticks all five conditions, with a speed threshold of 30 and 0.05 for each axis.
LogSearchConditions EveryConditionTicked() {
    LogSearchConditions conditions;
    conditions.speed = conditions.gSensor = true;
    conditions.x = conditions.y = conditions.z = true;
    conditions.speedKmh = 30;
    conditions.xG = conditions.yG = conditions.zG = 0.05;
    return conditions;
}

// The hit count reported is that of the last iteration. DoNotOptimize on the result's data keeps
// the search from being dropped.
void Run(benchmark::State& state, const LogSearchConditions& conditions) {
    const DayOfLogs& day = Day();
    std::size_t hits = 0;
    for (auto _ : state) {
        const std::vector<LogSearchHit> found = SearchLogs(day.logs, conditions);
        hits = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["samples"] = kLogs * kSamplesPerLog;
}

void BM_LogSearchEveryCondition(benchmark::State& state) {
    Run(state, EveryConditionTicked());
}
BENCHMARK(BM_LogSearchEveryCondition)->Unit(benchmark::kMillisecond);

void BM_LogSearchSpeedEdges(benchmark::State& state) {
    // Only the speed threshold is set; every flag keeps the default of LogSearchConditions.
    LogSearchConditions speedOnly;
    speedOnly.speedKmh = 30;
    Run(state, speedOnly);
}
BENCHMARK(BM_LogSearchSpeedEdges)->Unit(benchmark::kMillisecond);

// The search and the texts of every row it lists, as the search button fills the result list.
void BM_LogSearchWithRowTexts(benchmark::State& state) {
    const DayOfLogs& day = Day();
    const LogSearchConditions conditions = EveryConditionTicked();
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<LogSearchHit> found = SearchLogs(day.logs, conditions);
        // Built inside the timed loop, so its cost counts toward each pass.
        const RecordingNames names(day.listSamples);
        // Pre-incremented before each use, so rows are numbered from 1.
        int number = 0;
        for (const LogSearchHit& hit : found) {
            // hit.file indexes the log list, and hit.sample indexes the samples of that log.
            const LogSample& sample = SamplesOf(
                day.logs[static_cast<std::size_t>(hit.file)])[static_cast<std::size_t>(hit.sample)];
            benchmark::DoNotOptimize(RowTexts(++number, sample, hit.sample, names));
        }
        rows = found.size();
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LogSearchWithRowTexts)->Unit(benchmark::kMillisecond);

} // namespace
