// What the G-sensor graph draws, as plain numbers its window only paints: the vertical scale,
// the mapping of g values and times to pixels, the curves' lines, the trigger markers, the log
// marks and the label texts.
#pragma once

#include "telemetry/GSensorSample.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trevix {

// The vertical range: +-(5 - zoomStep) g, starting at +-2 g (step 3).
class GraphScale {
public:
    static constexpr int kDefaultScale = 2;

    int ZoomStep() const { return zoomStep_; }
    float Max() const { return max_; }
    float Min() const { return min_; }
    // Whole g between the top and the bottom: one grid band each.
    int Bands() const { return static_cast<int>(max_ - min_); }

    // One step closer (down to +-1 g); false at the limit, where nothing is redrawn.
    bool ZoomIn();
    // One step wider (up to +-4 g); false at the limit.
    bool ZoomOut();
    // +-scale g (clamped to 1 ... 4).
    void SetScale(int scale);

private:
    int zoomStep_ = 5 - kDefaultScale;
    float max_ = kDefaultScale;
    float min_ = -kDefaultScale;
};

// The graph's client area divided into the scale's bands.
struct GraphGeometry {
    int width = 0;
    int height = 0;
    int bands = 1;
    int pixelsPerG = 0;
    int zeroY = 0;

    static GraphGeometry Of(const GraphScale& scale, int width, int height);
    // y of a value in g, clamped to the area; a value that is not a number sits at zero.
    int YOf(double value) const;
};

// The graph window's height (border of one pixel each side included) made so that its client
// height is a whole multiple of the bands.
int AdjustedGraphHeight(int height, int bands);

// The time axis over the samples' first and last time: x = (t - first) * extent / span, where
// the extent is the last pixel column (0 when the span is 0). A window cut out of a larger list
// maps whole seconds.
class TimeAxis {
public:
    TimeAxis() = default;
    TimeAxis(std::int64_t firstMs, std::int64_t lastMs, int width, bool wholeSeconds = false);
    static TimeAxis Of(std::span<const GSensorSample> samples, int width, bool wholeSeconds);

    std::int64_t FirstMs() const { return firstMs_; }
    std::int64_t LastMs() const { return lastMs_; }
    std::int64_t SpanMs() const { return spanMs_; }
    int XOf(std::int64_t ms) const;
    // The time of a pixel column, clamped to first ... last.
    std::int64_t TimeAt(int x) const;

private:
    std::int64_t Mapped(std::int64_t ms) const;

    std::int64_t firstMs_ = 0;
    std::int64_t lastMs_ = 0;
    std::int64_t spanMs_ = 0;
    int extent_ = 0;
    bool wholeSeconds_ = false;
};

// The longest step between two samples of a segment that is still drawn as a line.
inline constexpr std::int64_t kMaxJoinedGapMs = 1500;

enum class GraphAxis { X, Y, Z };

// One step of drawing a curve: begin a new line at the point, draw a line to it, or set the
// point as a single pixel (and begin a new line there).
struct CurveStep {
    enum class Kind { Move, Line, Pixel };
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    bool operator==(const CurveStep&) const = default;
};

// The curve of one axis over the samples of drawnChannel (every sample when it is negative);
// Z is drawn with 1 g taken off.
std::vector<CurveStep> CurveSteps(std::span<const GSensorSample> samples, GraphAxis axis,
                                  int drawnChannel, const TimeAxis& time,
                                  const GraphGeometry& geometry);

// Where a phase 3 follows another phase on the drawn channel: the moment an event triggered.
struct TriggerMark {
    int x = 0;
    std::int64_t timeMs = 0;
};
std::vector<TriggerMark> TriggerMarks(std::span<const GSensorSample> samples, int drawnChannel,
                                      const TimeAxis& time);
// The trigger lines carry their time only on a graph of 60 s or less.
inline bool TriggerLabelsShown(const TimeAxis& time) {
    return time.SpanMs() <= 60000;
}

// The marks of a log window: arrows where a phase 2 run begins and a phase 3 run ends, and a
// column under every sample that a preview picture covers (phase 1, 2 or 3).
struct LogMarks {
    std::vector<int> rightArrows;
    std::vector<int> leftArrows;
    std::vector<int> columns;
};
LogMarks FindLogMarks(std::span<const GSensorSample> samples, const TimeAxis& time);

// An axis label: its text and the y of its grid line.
struct AxisLabel {
    std::string text;
    int y = 0;
};
// One per band boundary from the top (every second one from 8 bands on) and one at the bottom.
std::vector<AxisLabel> AxisLabels(const GraphScale& scale, const GraphGeometry& geometry);

// The texts under the graph: first, middle (whole seconds) and last time; all
// "0000.00.00 00:00:00" without samples.
struct TimeLabels {
    std::string first;
    std::string middle;
    std::string last;
};
TimeLabels GraphTimeLabels(std::span<const GSensorSample> samples);
// "%.4d.%.2d.%.2d %.2d:%.2d:%.2d" of the local time.
std::string GraphTimeText(std::int64_t ms);

} // namespace trevix
