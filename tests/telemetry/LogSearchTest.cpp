// The log search's rules on hand-made log lists: the speed edge per file, the G condition with
// its two-decimal rounding and z from 1 g, both conditions together, thresholds at and below
// zero, untrusted sample values, and the row and loaded-log texts.
#include "telemetry/LogSearch.h"

#include "recorder/RecorderTime.h"
#include "telemetry/LogValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace trevix {
namespace {

// Turns a local wall time on 2024-05-19 into milliseconds through LocalFieldsToSeconds. A failed
// conversion fails the current test through EXPECT_TRUE, and the helper still returns a value.
std::int64_t LocalMs(int hour, int minute, int second) {
    std::int64_t seconds = 0;
    EXPECT_TRUE(LocalFieldsToSeconds(2024, 5, 19, hour, minute, second, seconds));
    return seconds * 1000;
}

// By default a sample has a fix and lies level: x and y at 0 and z at 1 g. The log search measures
// z from that 1 g. Log fills in llTime.
LogSample Sample(float speed, float gx = 0.0f, float gy = 0.0f, float gz = 1.0f, bool fix = true) {
    LogSample sample;
    sample.byGpsValid = fix ? 1 : 0;
    sample.fSpeed = speed;
    sample.fGx = gx;
    sample.fGy = gy;
    sample.fGz = gz;
    return sample;
}

// Sample i is stamped 13:00:00 plus i seconds, so hit {file, i} maps to one second. m_nSampleCount
// must be taken from the vector before the move empties it.
CInfoLogFile Log(std::vector<LogSample> samples, std::string path = "/card/log/1,a.log") {
    CInfoLogFile log;
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i].llTime = LocalMs(13, 0, 0) + static_cast<std::int64_t>(i) * 1000;
    log.m_nSampleCount = static_cast<int>(samples.size());
    log.m_pSamples = std::move(samples);
    log.m_strPath = std::move(path);
    return log;
}

std::vector<LogSearchHit> Search(const std::vector<CInfoLogFile>& logs,
                                 const LogSearchConditions& conditions) {
    return SearchLogs(logs, conditions);
}

// Relies on the defaults of LogSearchConditions ticking speed alone. Only the threshold is set.
LogSearchConditions SpeedOnly(double threshold) {
    LogSearchConditions conditions;
    conditions.speedKmh = threshold;
    return conditions;
}

// Turns speed off and the G condition on, with one threshold for all three axes. Callers change a
// single axis afterwards, as yAlso does with yG.
LogSearchConditions GOnly(bool x, bool y, bool z, double threshold) {
    LogSearchConditions conditions;
    conditions.speed = false;
    conditions.gSensor = true;
    conditions.x = x;
    conditions.y = y;
    conditions.z = z;
    conditions.xG = conditions.yG = conditions.zG = threshold;
    return conditions;
}

// File 0 at 60: 65 starts a run (hit 0), 70 continues it, 55 ends it, 62 starts a new run (hit 3).
// In file 1, 61 is a hit at index 0, and 64 continues that run past the no-fix sample. 59.4 ends
// the run, while 59.5 counts as reaching 60 (hit 4).
TEST(LogSearchTest, SpeedAloneListsWhereEachRunStartsInEveryFile) {
    std::vector<CInfoLogFile> logs;
    logs.push_back(Log({Sample(65), Sample(70), Sample(55), Sample(62)}));
    // A second file starts a run of its own even though the first one ended above 60; a sample
    // without a fix neither starts nor ends a run.
    logs.push_back(
        Log({Sample(61), Sample(0, 0, 0, 1, false), Sample(64), Sample(59.4f), Sample(59.5f)}));
    EXPECT_EQ(Search(logs, SpeedOnly(60)),
              (std::vector<LogSearchHit>{{0, 0}, {0, 3}, {1, 0}, {1, 4}}));
}

// At threshold 0, 0.4 already counts as stopped (hit 0). The next 0 continues that stop, 12 ends
// it, and -3 starts a new stop (hit 3) that the last 0 continues.
TEST(LogSearchTest, SpeedThresholdsAtAndBelowZero) {
    std::vector<CInfoLogFile> logs;
    logs.push_back(Log({Sample(0.4f), Sample(0), Sample(12), Sample(-3), Sample(0)}));
    // 0 means stopped (v <= 0), each stop listed once; a negative threshold lists nothing.
    EXPECT_EQ(Search(logs, SpeedOnly(0)), (std::vector<LogSearchHit>{{0, 0}, {0, 3}}));
    EXPECT_TRUE(Search(logs, SpeedOnly(-1)).empty());
    // With the G-sensor as well, a threshold of 0 or below asks for exactly that speed.
    LogSearchConditions both = GOnly(true, false, false, 0.0);
    both.speed = true;
    both.speedKmh = 0;
    // Combined with G, each matching second is listed rather than each run start. Speeds 0.4, 0
    // and 0 match 0, while 12 and -3 do not.
    EXPECT_EQ(Search(logs, both), (std::vector<LogSearchHit>{{0, 0}, {0, 1}, {0, 4}}));
    both.speedKmh = -2; // -3 km/h reads as -2: truncation goes towards zero
    EXPECT_EQ(Search(logs, both), (std::vector<LogSearchHit>{{0, 3}}));
}

// Only x is ticked here, so |x| after rounding is compared. -0.404 rounds to 0.40 and passes,
// -0.394 rounds to 0.39 and fails, 0.405f rounds to 0.41 and passes. For z the deviation from 1 g
// counts: 1.45 and 0.55 both give 0.45, and 1.44 gives only 0.44.
TEST(LogSearchTest, GValuesAreRoundedToTwoDecimalsAndZCountsFromOneG) {
    std::vector<CInfoLogFile> logs;
    logs.push_back(Log({Sample(0, -0.404f), Sample(0, -0.394f), Sample(0, 0.405f),
                        Sample(0, 0, 0, 1.45f), Sample(0, 0, 0, 0.55f), Sample(0, 0, 0, 1.44f)},
                       "x"));
    EXPECT_EQ(Search(logs, GOnly(true, false, false, 0.40)),
              (std::vector<LogSearchHit>{{0, 0}, {0, 2}}));
    // 0.405f lies just above 0.405, so its "%.2f" text is 0.41.
    EXPECT_EQ(Search(logs, GOnly(true, false, false, 0.41)), (std::vector<LogSearchHit>{{0, 2}}));
    EXPECT_EQ(Search(logs, GOnly(false, false, true, 0.45)),
              (std::vector<LogSearchHit>{{0, 3}, {0, 4}}));
}

// RoundToHundredths must equal the "%.2f" text read back with strtod. The set includes exact ties,
// decimals whose doubles lie just off a tie, huge values, infinity, 20000 seeded random floats (so
// every run is the same) and 2000 values at half a printed digit.
TEST(LogSearchTest, RoundingMatchesPrintfAndReadingBack) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> small(-20.0f, 20.0f);
    std::vector<double> values = {0.125, 0.375,  2.675,
                                  1.005, -0.005, 0.0,
                                  1e30,  4.5e13, std::numeric_limits<double>::infinity()};
    for (int i = 0; i < 20000; ++i)
        values.push_back(small(random));
    for (int k = 0; k < 2000; ++k)
        values.push_back(k / 1000.0 + 0.0005); // halves of the last printed digit
    for (const double value : values) {
        char text[400];
        // 400 bytes hold the fixed-point text of any finite double, whose integer part has at most
        // 309 digits.
        std::snprintf(text, sizeof text, "%.2f", value);
        EXPECT_EQ(RoundToHundredths(value), std::strtod(text, nullptr)) << value;
    }
    // NaN is checked apart because NaN never compares equal, not even to itself.
    EXPECT_TRUE(std::isnan(RoundToHundredths(std::nan(""))));
}

// At 60 km/h and x 0.40, samples 0, 1 and 5 pass. Sample 2 fails on G (0.1), sample 3 has no fix,
// and sample 4 fails on speed (50).
TEST(LogSearchTest, BothTickedListEveryMatchingSecondWithAFix) {
    std::vector<CInfoLogFile> logs;
    logs.push_back(Log({Sample(70, 0.5f), Sample(71, 0.5f), Sample(72, 0.1f),
                        Sample(73, 0.6f, 0, 1, false), Sample(50, 0.9f), Sample(60, 0.4f)}));
    LogSearchConditions both = GOnly(true, false, false, 0.40);
    both.speed = true;
    EXPECT_EQ(Search(logs, both), (std::vector<LogSearchHit>{{0, 0}, {0, 1}, {0, 5}}));
    // The G-sensor alone needs no fix.
    EXPECT_EQ(Search(logs, GOnly(true, false, false, 0.40)),
              (std::vector<LogSearchHit>{{0, 0}, {0, 1}, {0, 3}, {0, 4}, {0, 5}}));
    // Every ticked axis must reach its threshold; no axis ticked finds nothing.
    EXPECT_EQ(Search(logs, GOnly(true, true, false, 0.0)).size(), 6u);
    LogSearchConditions yAlso = GOnly(true, true, false, 0.40);
    yAlso.yG = 0.01;
    // No sample has a y value, so a y threshold of 0.01 leaves every second out.
    EXPECT_TRUE(Search(logs, yAlso).empty());
    both.x = false;
    // With the G condition ticked but no axis, nothing is found even though speed is still ticked.
    EXPECT_TRUE(Search(logs, both).empty());
    EXPECT_TRUE(Search(logs, GOnly(false, false, false, 0.0)).empty());
}

// An empty log list gives no hits.
TEST(LogSearchTest, NothingToSearchAndUntrustedSamples) {
    EXPECT_TRUE(Search({}, SpeedOnly(0)).empty());
    std::vector<CInfoLogFile> logs;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = std::numeric_limits<float>::max();
    logs.push_back(Log(
        {Sample(nan, nan, nan, nan), Sample(huge, huge, -huge, huge), Sample(-huge, 0, 0, -huge)}));
    // The count claims 1000 samples over the 3 the vector holds, so the search must stay within
    // the vector.
    logs.back().m_nSampleCount = 1000; // more than the samples it holds
    LogSearchConditions none = SpeedOnly(60);
    none.speed = false;
    EXPECT_TRUE(Search(logs, none).empty());
    // NaN reads as speed 0 and meets no G threshold; the huge values are ordinary numbers.
    EXPECT_EQ(Search(logs, SpeedOnly(60)), (std::vector<LogSearchHit>{{0, 1}}));
    // NaN reads as 0, so sample 0 starts a stop. The huge speed ends it, and -huge starts a second
    // stop at 2.
    EXPECT_EQ(Search(logs, SpeedOnly(0)), (std::vector<LogSearchHit>{{0, 0}, {0, 2}}));
    // Only sample 1 is huge on every axis. Its z stays huge after 1 g is taken away. Sample 2 has
    // x 0.
    EXPECT_EQ(Search(logs, GOnly(true, true, true, 0.5)), (std::vector<LogSearchHit>{{0, 1}}));
}

// Leading blanks and a plus sign are taken and trailing text is ignored. Text that is empty, not a
// number, NaN, infinite or out of range gives 0.
TEST(LogSearchTest, ThresholdTextsReadLikeAtof) {
    EXPECT_EQ(ReadThreshold("0.40"), 0.4);
    EXPECT_EQ(ReadThreshold(" +12km/h"), 12.0);
    EXPECT_EQ(ReadThreshold("-3"), -3.0);
    for (const char* text : {"", "   ", "abc", ".", "nan", "inf", "1e999"})
        EXPECT_EQ(ReadThreshold(text), 0.0) << text;
}

GSensorSample Point(std::int64_t timeMs, std::uint8_t phase, std::uint8_t eventCode = 0) {
    GSensorSample sample;
    sample.timeMs = timeMs;
    sample.phase = phase;
    sample.eventCode = eventCode;
    return sample;
}

// The list is out of time order. In the 09:00:00 second, t+100 (phase 0) is skipped and t+900
// gives "Normal", not the earlier-timed t. At 09:00:03 the first phased sample has phase 7, which
// gives "" even though t+3500 has phase 1. A second with only phase 0, or with no sample, also
// gives "". The cached RecordingNames and the one-off RecordingNameFor must agree at every second.
TEST(LogSearchTest, RecordingNameComesFromTheFirstSampleOfTheSecondWithAPhase) {
    const std::int64_t t = LocalMs(9, 0, 0);
    const std::vector<GSensorSample> list = {
        Point(t + 5000, 3, 1), Point(t + 100, 0, 1),  Point(t + 900, 1),  Point(t, 3, 1),
        Point(t + 2000, 2, 2), Point(t + 3000, 7, 1), Point(t + 3500, 1), Point(t + 4000, 0)};
    const RecordingNames names(list);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {t + 999, "Normal"}, {t + 2000, "Switch"},   {t + 3000, ""},
        {t + 4000, ""},      {t + 5000, "G-Sensor"}, {t + 6000, ""}};
    for (const auto& [time, name] : expected) {
        EXPECT_EQ(names.For(time), name) << time - t;
        EXPECT_EQ(RecordingNameFor(list, time), name) << time - t;
    }
}

// The sample lies at 08:05:09.999. It still takes the name of the G sample at 08:05:09, and its
// date text drops the milliseconds.
TEST(LogSearchTest, RowAndLoadedLogTexts) {
    LogSample sample = Sample(0);
    sample.llTime = LocalMs(8, 5, 9) + 999;
    const std::vector<GSensorSample> list = {Point(LocalMs(8, 5, 9), 3, 4)};
    const LogSearchRowTexts row = RowTexts(12, sample, 345, RecordingNames(list));
    EXPECT_EQ(row.number, "12");
    EXPECT_EQ(row.dateTime, "2024/05/19 08:05:09");
    EXPECT_EQ(row.sampleIndex, "345");
    EXPECT_EQ(row.recordName, "RD Detect");

    std::vector<LogSample> samples(90, Sample(0));
    CInfoLogFile log = Log(samples, "/card/log/00000123,2024_05_19_13_00_00.log");
    // The number comes from the file title without its leading zeros, and the start time comes
    // from the title too. 90 samples one second apart span 89 s, which shows as "1 Min".
    EXPECT_EQ(LoadedLogLine(log), " 123,  2024.05.19 13:00:00 [1 Min]");
    log.m_pSamples.resize(30);
    log.m_nSampleCount = 30;
    // 30 samples span 29 s, so the length stays in seconds.
    EXPECT_EQ(LoadedLogLine(log), " 123,  2024.05.19 13:00:00 [29 Sec]");
    log.m_nSampleCount = 0;
    // The count governs: at 0 the line is empty although the vector still holds 30 samples.
    EXPECT_EQ(LoadedLogLine(log), "");
}

} // namespace
} // namespace trevix
