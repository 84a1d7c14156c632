/*
 * Builds the G-sensor graph's sample lists and chooses which of their samples a graph shows.
 * EventGraphSamples gathers a recording's pictures of every channel into one list in time order.
 * LogListSamples flattens log files in list order, with the file index as segment, and
 * AssignLogPhases then copies phases and event codes from the preview video's pictures onto those
 * samples. FindByTime, LogWindowAround and NormalGraphWindow choose the index or the index range
 * shown around a time. The binary searches expect samples in time order; AssignLogPhases checks
 * the order and uses a second-ordered index list or linear walks when the samples are not sorted.
 */
#include "telemetry/GSensorSamples.h"

#include "recorder/DriveRecInfo.h"
#include "recorder/InfoLogFile.h"
#include "recorder/LogPreviewInfo.h"
#include "recorder/RecorderTime.h"
#include "telemetry/LogValues.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace trevix {
namespace {

constexpr std::uint8_t kPhaseNormal = 1;
constexpr std::uint8_t kPhaseBefore = 2;

// a + b without overflow: card times are untrusted.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    // Overflow can only happen in the direction of b's sign, so a positive b saturates at max and
    // any other b at min.
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

bool WithinDistance(std::int64_t a, std::int64_t b, std::int64_t distance) {
    std::int64_t difference = 0;
    // A difference that overflows means the times lie far apart, so they count as not within any
    // distance.
    if (__builtin_sub_overflow(a, b, &difference))
        return false;
    return difference >= -distance && difference <= distance;
}

// Both bounds need samples ordered by time. The lower bound is the first index with time >= ms,
// the upper bound the first with time > ms; for example, times 0, 100, 100, 200 with ms 100 give 1
// and 3.
int LowerBoundByTime(std::span<const GSensorSample> samples, std::int64_t ms) {
    const auto at = std::partition_point(samples.begin(), samples.end(),
                                         [ms](const GSensorSample& s) { return s.timeMs < ms; });
    return static_cast<int>(at - samples.begin());
}

int UpperBoundByTime(std::span<const GSensorSample> samples, std::int64_t ms) {
    const auto at = std::partition_point(samples.begin(), samples.end(),
                                         [ms](const GSensorSample& s) { return s.timeMs <= ms; });
    return static_cast<int>(at - samples.begin());
}

bool SortedByTime(std::span<const GSensorSample> samples) {
    return std::is_sorted(
        samples.begin(), samples.end(),
        [](const GSensorSample& a, const GSensorSample& b) { return a.timeMs < b.timeMs; });
}

// Sample indices ordered by whole second (list order within a second).
std::vector<int> IndicesBySecond(std::span<const GSensorSample> samples, bool sorted) {
    std::vector<int> order(samples.size());
    std::iota(order.begin(), order.end(), 0);
    // When sorted is true, the identity order is returned and the seconds are not checked.
    if (sorted)
        return order;
    std::stable_sort(order.begin(), order.end(), [samples](int a, int b) {
        return WholeSecond(samples[static_cast<std::size_t>(a)].timeMs) <
               WholeSecond(samples[static_cast<std::size_t>(b)].timeMs);
    });
    return order;
}

struct SecondSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;
};

// The first and last pictures give the file's bounds, so the list must not be empty.
SecondSpan FileSeconds(std::span<const FRAMEINFOVIDEO> pictures) {
    return {WholeSecond(ToRecorderMs(pictures.front().stTime)),
            WholeSecond(ToRecorderMs(pictures.back().stTime))};
}

// Every sample within the file's seconds gets phase 1.
void MarkNormalFile(std::span<GSensorSample> samples, std::span<const int> bySecond,
                    const SecondSpan& file) {
    const auto second = [samples](int index) {
        return WholeSecond(samples[static_cast<std::size_t>(index)].timeMs);
    };
    // bySecond must be ordered by second. The search finds the first sample at or after
    // file.first, and the walk stops at the first sample beyond file.last, so a file outside the
    // log marks nothing.
    auto at = std::partition_point(bySecond.begin(), bySecond.end(),
                                   [&](int index) { return second(index) < file.first; });
    for (; at != bySecond.end() && second(*at) <= file.last; ++at)
        samples[static_cast<std::size_t>(*at)].phase = kPhaseNormal;
}

// The samples from the first at or after the file's start take the phase and event code of the
// file's picture of their second. Samples in time order let the walk start and stop early.
void MarkEventFile(std::span<GSensorSample> samples, std::span<const FRAMEINFOVIDEO> pictures,
                   const SecondSpan& file, bool sorted) {
    const std::size_t count = samples.size();
    std::size_t start = 0;
    if (sorted)
        start = static_cast<std::size_t>(std::partition_point(samples.begin(), samples.end(),
                                                              [&](const GSensorSample& s) {
                                                                  return WholeSecond(s.timeMs) <
                                                                         file.first;
                                                              }) -
                                         samples.begin());
    else
        while (start < count && WholeSecond(samples[start].timeMs) < file.first)
            ++start;
    if (start == count)
        return;
    // (second, picture index), so that the first picture of a second at or after a given index
    // is one binary search away.
    std::vector<std::pair<std::int64_t, int>> bySecond;
    bySecond.reserve(pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i)
        bySecond.emplace_back(WholeSecond(ToRecorderMs(pictures[i].stTime)), static_cast<int>(i));
    // The pairs sort by second, then by picture index.
    std::sort(bySecond.begin(), bySecond.end());
    const std::int64_t lowest = bySecond.front().first;
    const std::int64_t highest = bySecond.back().first;
    int lastMatch = 0;
    for (std::size_t i = start; i < count; ++i) {
        const std::int64_t second = WholeSecond(samples[i].timeMs);
        // In sorted samples every later sample is later still, so the walk can end once it passes
        // the last picture's second.
        if (sorted && second > highest)
            break;
        if (second < lowest || second > highest)
            continue;
        // Searching with lastMatch as the index picks the first picture of this second at or after
        // the last one used, so later samples don't go back to an earlier picture of the same
        // second. When every picture of the second lies before lastMatch, the search lands on a
        // later second and the sample is skipped.
        const auto match = std::lower_bound(bySecond.begin(), bySecond.end(),
                                            std::pair<std::int64_t, int>(second, lastMatch));
        if (match == bySecond.end() || match->first != second)
            continue;
        lastMatch = match->second;
        const FRAMEINFOVIDEO& picture = pictures[static_cast<std::size_t>(lastMatch)];
        samples[i].phase = picture.byPhase;
        samples[i].eventCode = picture.byEventCode;
        // A phase 2 picture also marks the next sample. That sample keeps phase 2 unless its own
        // match overwrites it on the next pass.
        if (picture.byPhase == kPhaseBefore && i + 1 < count) {
            samples[i + 1].phase = kPhaseBefore;
            samples[i + 1].eventCode = picture.byEventCode;
        }
    }
}

} // namespace

std::vector<GSensorSample> EventGraphSamples(const CDriveRecInfo& recording) {
    std::vector<GSensorSample> samples;
    RecorderTimeCache hours;
    for (const CDriveRecChannel& channel : recording.Channels())
        for (const CInfoVdxFile& file : channel.m_arrFiles)
            for (const FRAMEINFOVIDEO& picture : file.Records()) {
                GSensorSample sample;
                sample.gX = picture.fGx;
                sample.gY = picture.fGy;
                sample.gZ = picture.fGz;
                sample.timeMs = hours.ToMs(picture.stTime);
                sample.phase = picture.byPhase;
                sample.channel = static_cast<std::uint8_t>(channel.m_nChannel);
                samples.push_back(sample);
            }
    // The sort is stable, so pictures with equal times keep their channel and file order. segment
    // stays 0 for every sample of the recording.
    std::stable_sort(
        samples.begin(), samples.end(),
        [](const GSensorSample& a, const GSensorSample& b) { return a.timeMs < b.timeMs; });
    return samples;
}

int GraphChannel(const CDriveRecInfo& recording) {
    return recording.KeyChannel();
}

std::vector<GSensorSample> LogListSamples(std::span<const CInfoLogFile> logs) {
    std::vector<GSensorSample> samples;
    std::size_t total = 0;
    for (const CInfoLogFile& log : logs)
        total += log.m_pSamples.size();
    samples.reserve(total);
    for (std::size_t file = 0; file < logs.size(); ++file) {
        for (const LogSample& record : SamplesOf(logs[file])) {
            GSensorSample sample;
            // The file index is the segment, so lines never join across log files. Samples stay in
            // list order, and phase stays 0 until AssignLogPhases.
            sample.segment = static_cast<int>(file);
            sample.gX = record.fGx;
            sample.gY = record.fGy;
            sample.gZ = record.fGz;
            sample.timeMs = record.llTime;
            samples.push_back(sample);
        }
    }
    return samples;
}

void AssignLogPhases(std::span<GSensorSample> samples, const CLogPreviewInfo& preview) {
    if (samples.empty())
        return;
    // minmax_element needs no order, so the log's first and last seconds are right even for
    // unsorted samples.
    const auto [lowest, highest] = std::minmax_element(
        samples.begin(), samples.end(),
        [](const GSensorSample& a, const GSensorSample& b) { return a.timeMs < b.timeMs; });
    const std::int64_t logStart = WholeSecond(lowest->timeMs);
    const std::int64_t logEnd = WholeSecond(highest->timeMs);
    // The order check is made once and shared by every preview file below.
    const bool sorted = SortedByTime(samples);
    const std::vector<int> bySecond = IndicesBySecond(samples, sorted);
    for (const CInfoVdxFile& file : preview.m_arrFiles) {
        const std::span<const FRAMEINFOVIDEO> pictures = file.Records();
        if (pictures.empty())
            continue;
        const SecondSpan span = FileSeconds(pictures);
        // Files with event code 0 mark phase 1 without an overlap check, because a file outside
        // the log finds no samples. An event file is walked only when its seconds strictly overlap
        // the log's. Files go in preview order, so a later file overwrites phases that an earlier
        // file set.
        if (file.m_nEventCode == 0) {
            MarkNormalFile(samples, bySecond, span);
        } else if (span.last > logStart && span.first < logEnd) {
            MarkEventFile(samples, pictures, span, sorted);
        }
    }
}

// Returns the last sample at or before ms, for samples in time order. For example, times 0, 100,
// 200 give 1 for ms 150 and 2 for ms 250; ms -5 gives -1 when exact, else 0. An empty list gives
// -1.
int FindByTime(std::span<const GSensorSample> samples, std::int64_t ms, bool exact) {
    if (samples.empty())
        return -1;
    const int last = static_cast<int>(samples.size()) - 1;
    if (ms >= samples.back().timeMs)
        return last;
    if (ms >= samples.front().timeMs)
        return std::clamp(UpperBoundByTime(samples, ms) - 1, 0, last);
    return exact ? -1 : 0;
}

SampleWindow LogWindowAround(std::span<const GSensorSample> samples, int index) {
    const int count = static_cast<int>(samples.size());
    if (index < 0 || index >= count)
        return {};
    const auto segment = [samples](int i) { return samples[static_cast<std::size_t>(i)].segment; };
    const int own = segment(index);
    // The window first walks back by at most kLogWindowSamples / 2 - 1 samples, then forward until
    // it holds kLogWindowSamples. Both walks stay within the index's segment.
    int first = index;
    for (int steps = 0; first > 0 && steps < kLogWindowSamples / 2 - 1 && segment(first - 1) == own;
         ++steps)
        --first;
    int last = index;
    while (last + 1 < count && segment(last + 1) == own && last + 1 - first < kLogWindowSamples)
        ++last;
    // A window cut short by its segment is widened backward to the full size, crossing into
    // earlier segments, when the list has at least kLogWindowSamples samples. first only moves
    // back, because a short window has last - (kLogWindowSamples - 1) below its first.
    if (last - first + 1 < kLogWindowSamples && count > kLogWindowSamples - 1)
        first = std::max(0, last - (kLogWindowSamples - 1));
    return {first, last};
}

bool NormalGraphWindow::Keeps(std::span<const GSensorSample> samples, std::int64_t ms) const {
    // A window left from an earlier, longer list that now reaches past the end is dropped.
    if (window_.Count() == 0 || window_.last >= static_cast<int>(samples.size()))
        return false;
    const auto time = [samples](int i) { return samples[static_cast<std::size_t>(i)].timeMs; };
    // The window stays while ms is near the time of its middle sample, or while it still covers
    // kHalfSpanMs on both sides of ms.
    if (WithinDistance(ms, time((window_.first + window_.last) / 2), kKeepNearMiddleMs))
        return true;
    return time(window_.first) <= SaturatingAdd(ms, -kHalfSpanMs) &&
           time(window_.last) >= SaturatingAdd(ms, kHalfSpanMs);
}

bool NormalGraphWindow::Update(std::span<const GSensorSample> samples, std::int64_t ms) {
    const SampleWindow previous = window_;
    const int count = static_cast<int>(samples.size());
    const std::int64_t firstMs = samples.empty() ? 0 : samples.front().timeMs;
    const std::int64_t lastMs = samples.empty() ? 0 : samples.back().timeMs;
    if (count == 0) {
        window_ = {};
    } else if (WithinDistance(lastMs, firstMs, 2 * kHalfSpanMs)) {
        window_ = {0, count - 1};
    } else if (!Keeps(samples, ms)) {
        std::int64_t from = SaturatingAdd(ms, -kHalfSpanMs);
        std::int64_t to = SaturatingAdd(ms, kHalfSpanMs);
        // Near either end of the list the range slides inward to keep its full width. For example,
        // ms less than kHalfSpanMs after the first time gives the range from the first time to the
        // first time + 2 * kHalfSpanMs.
        if (from < firstMs) {
            from = firstMs;
            to = SaturatingAdd(firstMs, 2 * kHalfSpanMs);
        } else if (to > lastMs) {
            to = lastMs;
            from = SaturatingAdd(lastMs, -2 * kHalfSpanMs);
        }
        // The range takes every sample from the first at or after from to the last at or before
        // to.
        window_ = {LowerBoundByTime(samples, from), UpperBoundByTime(samples, to) - 1};
        if (window_.Count() == 0) {
            // A gap in the recordings: show the sample nearest before the time alone.
            const int nearest = FindByTime(samples, ms, false);
            window_ = {nearest, nearest};
        }
    }
    // Reports whether the shown range changed.
    return window_ != previous;
}

} // namespace trevix
