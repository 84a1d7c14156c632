// The points of the G-sensor graph: built from a loaded recording or from the loaded log files,
// the phases of log samples taken from the log's preview video, the sample for a time, and the
// windows that the G-sensor window shows of a long Normal list or of the log list.
#pragma once

#include "telemetry/GSensorSample.h"

#include <cstdint>
#include <span>
#include <vector>

namespace trevix {

class CDriveRecInfo;
class CInfoLogFile;
class CLogPreviewInfo;

// One sample per picture of every channel of the recording, sorted by time (pictures of equal
// time keep their channel order). Segment 0, phase and channel from the picture.
std::vector<GSensorSample> EventGraphSamples(const CDriveRecInfo& recording);

// The channel whose samples the graph draws: the recording's key channel.
int GraphChannel(const CDriveRecInfo& recording);

// One sample per log sample of every file, files in list order: segment = the file's index in
// logs, channel 0, phase 0.
std::vector<GSensorSample> LogListSamples(std::span<const CInfoLogFile> logs);

// Phases of log samples from the preview files, in file order, a later file overwriting an
// earlier one, compared in whole seconds. A file without event code marks every sample within
// its span with phase 1; a file with one gives each sample from the first at or after its start
// the phase and event code of its first picture of the same second (searched onward from the
// last match), and a phase 2 is carried on to the following sample as well.
void AssignLogPhases(std::span<GSensorSample> samples, const CLogPreviewInfo& preview);

// The sample for a time. Exact: the last index for a time at or after the last sample, the i
// with time[i] <= ms < time[i + 1] for a time after the first, -1 otherwise. Not exact: the same,
// but a time before the first sample gives 0. -1 without samples.
int FindByTime(std::span<const GSensorSample> samples, std::int64_t ms, bool exact);

// A run of samples, first to last included; empty when last < first.
struct SampleWindow {
    int first = 0;
    int last = -1;

    int Count() const { return last >= first ? last - first + 1 : 0; }
    bool operator==(const SampleWindow&) const = default;
};

inline constexpr int kLogWindowSamples = 60;

// The log list's window of at most 60 samples around index: back over the same segment by up to
// 29 samples, forward over the same segment until 60, then widened back to 60 samples when the
// list is long enough. Empty when index lies outside the samples.
SampleWindow LogWindowAround(std::span<const GSensorSample> samples, int index);

// The window of a long Normal list that the G-sensor window shows: 15 s to either side of the
// current time (the first or last 30 s near the ends); a list of 30 s or less is shown whole.
// The window in use is kept while the time stays within 1 s of its middle sample or while it
// still reaches 15 s to both sides. The samples must be sorted by time.
class NormalGraphWindow {
public:
    static constexpr std::int64_t kHalfSpanMs = 15000;
    static constexpr std::int64_t kKeepNearMiddleMs = 1000;

    void Reset() { window_ = {}; }
    // The window for the time: true when it differs from the one in use (the graph reloads).
    bool Update(std::span<const GSensorSample> samples, std::int64_t ms);
    const SampleWindow& Window() const { return window_; }

private:
    bool Keeps(std::span<const GSensorSample> samples, std::int64_t ms) const;

    SampleWindow window_;
};

} // namespace trevix
