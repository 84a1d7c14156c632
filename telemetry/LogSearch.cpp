/*
 * Runs the log search over the loaded log files and formats its results. For each file, SearchLogs
 * picks one of three scans by which conditions are ticked, appending hits as file and sample
 * indices in file order. Recording names for result rows come from the G-sensor samples' phases,
 * matched by whole second. They are found either by a linear scan or through RecordingNames, which
 * indexes the phased samples once and answers with a binary search. RowTexts and LoadedLogLine
 * turn samples into the texts of a result row and of a loaded-log line.
 */
#include "telemetry/LogSearch.h"

#include "catalogue/RecordingSummary.h"
#include "catalogue/SearchListRows.h"
#include "recorder/CardLayout.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"
#include "telemetry/LogValues.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace trevix {

// Blank or empty text reads as 0. A leading '+' is skipped because from_chars rejects it, while
// '-' is parsed. Text after the number is ignored, so "12abc" reads as 12, and an out-of-range
// value reports an error and reads as 0.
double ReadThreshold(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \t\n\v\f\r");
    if (start == std::string_view::npos)
        return 0.0;
    text.remove_prefix(start);
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc{} || !std::isfinite(value))
        return 0.0;
    return value;
}

namespace {

// No ticked axis means no match. Each test is written as !(a >= b), so a NaN G value fails its
// axis. Z is measured from 1 g: fGz 1.45 gives 0.45, which meets a 0.40 threshold.
bool MeetsGCondition(const LogSample& sample, const LogSearchConditions& c) {
    if (!c.x && !c.y && !c.z)
        return false;
    // Only the ticked axes are rounded: rounding is the costly part of a search.
    if (c.x && !(RoundToHundredths(std::fabs(static_cast<double>(sample.fGx))) >= c.xG))
        return false;
    if (c.y && !(RoundToHundredths(std::fabs(static_cast<double>(sample.fGy))) >= c.yG))
        return false;
    if (c.z && !(RoundToHundredths(std::fabs(static_cast<double>(sample.fGz) - 1.0)) >= c.zG))
        return false;
    return true;
}

// Speed and G-sensor together: every qualifying second.
void SearchBoth(std::span<const LogSample> samples, int file, const LogSearchConditions& c,
                std::vector<LogSearchHit>& hits) {
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const LogSample& sample = samples[i];
        if (sample.byGpsValid == 0)
            continue;
        const int v = GpsSpeedKmh(sample.fSpeed);
        // A positive threshold needs the rounded speed at or over it; otherwise the speed must
        // equal the threshold, so 0 finds stopped samples.
        const bool speedMet = c.speedKmh > 0.0 ? c.speedKmh <= v : v == c.speedKmh;
        if (speedMet && MeetsGCondition(sample, c))
            hits.push_back({file, static_cast<int>(i)});
    }
}

// Speed alone: the first second of every run that meets the threshold.
void SearchSpeedEdges(std::span<const LogSample> samples, int file, double threshold,
                      std::vector<LogSearchHit>& hits) {
    // A negative threshold lists nothing in this mode.
    if (threshold < 0.0)
        return;
    // above remembers whether the last sample with a GPS fix met the threshold, across skipped
    // samples, so each run is listed once: speeds 50, 70, 80, 40, 65 against 60 give hits at
    // indices 1 and 4.
    bool above = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const LogSample& sample = samples[i];
        if (sample.byGpsValid == 0)
            continue;
        const int v = GpsSpeedKmh(sample.fSpeed);
        // With threshold 0, any speed at or below 0 counts as stopped.
        const bool met = threshold > 0.0 ? threshold <= v : v <= 0;
        if (met && !above)
            hits.push_back({file, static_cast<int>(i)});
        above = met;
    }
}

// Ignores the GPS valid flag; every sample whose G values meet the condition is listed.
void SearchG(std::span<const LogSample> samples, int file, const LogSearchConditions& c,
             std::vector<LogSearchHit>& hits) {
    for (std::size_t i = 0; i < samples.size(); ++i)
        if (MeetsGCondition(samples[i], c))
            hits.push_back({file, static_cast<int>(i)});
}

// Phase 1 names the normal event, phases 2 and 3 name the sample's own event code, and any other
// phase has no name.
std::string NameOfPhase(const GSensorSample& sample) {
    switch (sample.phase) {
    case 1:
        return EventName(kEventNormal);
    case 2:
    case 3:
        return EventName(sample.eventCode);
    default:
        return {};
    }
}

} // namespace

std::vector<LogSearchHit> SearchLogs(std::span<const CInfoLogFile> logs,
                                     const LogSearchConditions& conditions) {
    std::vector<LogSearchHit> hits;
    // With neither speed nor G-sensor ticked, no file is read and no hits are returned.
    if (!conditions.speed && !conditions.gSensor)
        return hits;
    for (std::size_t file = 0; file < logs.size(); ++file) {
        const std::span<const LogSample> samples = SamplesOf(logs[file]);
        const int index = static_cast<int>(file);
        // The mode is the same for every file; a file without samples adds nothing.
        if (conditions.speed && conditions.gSensor)
            SearchBoth(samples, index, conditions, hits);
        else if (conditions.speed)
            SearchSpeedEdges(samples, index, conditions.speedKmh, hits);
        else
            SearchG(samples, index, conditions, hits);
    }
    return hits;
}

// Linear scan in list order: the first phased sample of the second wins, even if a later sample of
// that second carries another phase.
std::string RecordingNameFor(std::span<const GSensorSample> listSamples, std::int64_t timeMs) {
    const std::int64_t second = WholeSecond(timeMs);
    for (const GSensorSample& sample : listSamples)
        if (sample.phase != 0 && WholeSecond(sample.timeMs) == second)
            return NameOfPhase(sample);
    return {};
}

// firsts_ holds every phased sample, not only one per second; after the stable sort, lower_bound
// in For lands on the earliest in list order, matching RecordingNameFor. samples_ only views the
// caller's samples, which must outlive this object.
RecordingNames::RecordingNames(std::span<const GSensorSample> listSamples) : samples_(listSamples) {
    for (std::size_t i = 0; i < listSamples.size(); ++i)
        if (listSamples[i].phase != 0)
            firsts_.emplace_back(WholeSecond(listSamples[i].timeMs), i);
    // Stable, so that the first sample of a second in list order stays first. A log list loaded
    // in time order is sorted already.
    const auto bySecond = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (!std::is_sorted(firsts_.begin(), firsts_.end(), bySecond))
        std::stable_sort(firsts_.begin(), firsts_.end(), bySecond);
}

std::string RecordingNames::For(std::int64_t timeMs) const {
    const std::int64_t second = WholeSecond(timeMs);
    const auto found =
        std::lower_bound(firsts_.begin(), firsts_.end(), second,
                         [](const auto& entry, std::int64_t value) { return entry.first < value; });
    // No phased sample in that second gives an empty name.
    if (found == firsts_.end() || found->first != second)
        return {};
    return NameOfPhase(samples_[found->second]);
}

LogSearchRowTexts RowTexts(int resultNumber, const LogSample& sample, int sampleIndex,
                           const RecordingNames& names) {
    // The time is cut to whole seconds before conversion, the same second that the name lookup
    // uses.
    const SYSTEMTIME time = FromRecorderMs(WholeSecond(sample.llTime) * 1000);
    std::array<char, 64> dateTime{};
    std::snprintf(dateTime.data(), dateTime.size(), "%d/%.2d/%.2d %.2d:%.2d:%.2d", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
    return {std::to_string(resultNumber), dateTime.data(), std::to_string(sampleIndex),
            names.For(sample.llTime)};
}

// The duration runs from the first sample's time to the last one's; the line leads with the
// title's list number and the first sample's start time.
std::string LoadedLogLine(const CInfoLogFile& log) {
    const std::span<const LogSample> samples = SamplesOf(log);
    if (samples.empty())
        return {};
    const std::string title = LogFileTitle(log);
    const SYSTEMTIME start = FromRecorderMs(WholeSecond(samples.front().llTime) * 1000);
    const int seconds = LogDurationSeconds(samples.front().llTime, samples.back().llTime);
    // A line longer than 511 characters is truncated by snprintf.
    std::array<char, 512> line{};
    std::snprintf(line.data(), line.size(), " %s,  %d.%.2d.%.2d %.2d:%.2d:%.2d [%s]",
                  RecorderTitle(title).ListNumber().c_str(), start.wYear, start.wMonth, start.wDay,
                  start.wHour, start.wMinute, start.wSecond, LogDurationText(seconds).c_str());
    return line.data();
}

} // namespace trevix
