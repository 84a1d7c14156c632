/*
 * Turns samples and the vertical scale into the pixel numbers of the G-sensor graph. GraphScale
 * holds the g range, GraphGeometry turns that range and the client size into a zero row and pixels
 * per g, and TimeAxis maps times to columns and back. CurveSteps, TriggerMarks, FindLogMarks and
 * the label functions read samples through these two mappings and keep no state of their own.
 * After a zoom or a resize, the caller rebuilds the geometry; after the samples or the width
 * change, it rebuilds the time axis.
 */
#include "telemetry/GSensorPlot.h"

#include "control/TimeBarRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trevix {
namespace {

constexpr int kMinScale = 1;
constexpr int kMaxScale = 4;
constexpr std::uint8_t kPhaseBefore = 2;
constexpr std::uint8_t kPhaseTrigger = 3;
// x positions are kept within this distance of the graph, so that wild times stay plain ints.
constexpr long double kFarOutside = 1'000'000;

// A value outside the three named axes falls through to the Z case.
float AxisValue(const GSensorSample& sample, GraphAxis axis) {
    switch (axis) {
    case GraphAxis::X:
        return sample.gX;
    case GraphAxis::Y:
        return sample.gY;
    case GraphAxis::Z:
        break;
    }
    return sample.gZ - 1.0f;
}

bool Drawn(const GSensorSample& sample, int drawnChannel) {
    return drawnChannel < 0 || sample.channel == drawnChannel;
}

// Whether next follows previous closely enough to be joined by a line.
bool Joined(const GSensorSample& previous, const GSensorSample& next) {
    // Samples of different segments never join. A time difference that overflows int64 never joins
    // either, so wild card times break the line instead of wrapping round.
    if (previous.segment != next.segment)
        return false;
    std::int64_t gap = 0;
    return !__builtin_sub_overflow(next.timeMs, previous.timeMs, &gap) && gap <= kMaxJoinedGapMs;
}

std::string OneDecimal(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
    return text;
}

} // namespace

// At the last step, SetScale(kMinScale) writes back the same +-1 g and step 4, so nothing changes.
// Otherwise, for example, step 3 at +-2 g becomes step 4 at +-1 g.
bool GraphScale::ZoomIn() {
    if (zoomStep_ >= kMaxScale) {
        SetScale(kMinScale);
        return false;
    }
    ++zoomStep_;
    max_ = std::max(max_ - 1.0f, 1.0f);
    min_ = std::min(min_ + 1.0f, -1.0f);
    return true;
}

// At step 1, SetScale(kMaxScale) writes back the same +-4 g, so nothing changes.
bool GraphScale::ZoomOut() {
    if (zoomStep_ <= 1) {
        SetScale(kMaxScale);
        return false;
    }
    --zoomStep_;
    max_ = std::min(max_ + 1.0f, 4.0f);
    min_ = std::max(min_ - 1.0f, -4.0f);
    return true;
}

// The step is 5 - scale, so scale 4 is step 1 and scale 1 is step 4, which matches the steps that
// ZoomIn and ZoomOut count.
void GraphScale::SetScale(int scale) {
    scale = std::clamp(scale, kMinScale, kMaxScale);
    max_ = static_cast<float>(scale);
    min_ = -max_;
    zoomStep_ = 5 - scale;
}

GraphGeometry GraphGeometry::Of(const GraphScale& scale, int width, int height) {
    GraphGeometry geometry;
    geometry.width = std::max(width, 0);
    geometry.height = std::max(height, 0);
    geometry.bands = std::max(scale.Bands(), 1);
    // Integer division rounds down, so leftover rows lie below the bottom band. For example,
    // height 205 at +-2 g gives 4 bands of 51 pixels and zeroY 102.
    geometry.pixelsPerG = geometry.height / geometry.bands;
    geometry.zeroY = static_cast<int>(scale.Max()) * geometry.pixelsPerG;
    return geometry;
}

int GraphGeometry::YOf(double value) const {
    if (std::isnan(value))
        return std::clamp(zeroY, 0, std::max(height - 1, 0));
    // Larger g goes up the screen. At 51 pixels per g and zeroY 102, 1 g sits at y 51, while -3 g
    // (y 255) clamps to the last row.
    const double y = zeroY - value * pixelsPerG;
    return static_cast<int>(std::clamp(y, 0.0, static_cast<double>(std::max(height - 1, 0))));
}

int AdjustedGraphHeight(int height, int bands) {
    constexpr int kBorders = 2;
    if (bands <= 0 || height <= kBorders + bands)
        return height;
    // For example, height 205 with 4 bands gives (203 / 4) * 4 + 2 = 202, so the client area of
    // 200 holds 4 bands of 50.
    return (height - kBorders) / bands * bands + kBorders;
}

TimeAxis::TimeAxis(std::int64_t firstMs, std::int64_t lastMs, int width, bool wholeSeconds)
    : firstMs_(firstMs), lastMs_(std::max(lastMs, firstMs)), extent_(std::max(width - 1, 0)),
      wholeSeconds_(wholeSeconds) {
    // A span that overflows becomes 0. Then XOf puts every time at column 0 and TimeAt returns the
    // first time.
    std::int64_t span = 0;
    if (__builtin_sub_overflow(Mapped(lastMs_), Mapped(firstMs_), &span))
        span = 0;
    spanMs_ = span;
}

TimeAxis TimeAxis::Of(std::span<const GSensorSample> samples, int width, bool wholeSeconds) {
    if (samples.empty())
        return TimeAxis(0, 0, width, wholeSeconds);
    return TimeAxis(samples.front().timeMs, samples.back().timeMs, width, wholeSeconds);
}

std::int64_t TimeAxis::Mapped(std::int64_t ms) const {
    // Division truncates toward zero, so a negative time moves up toward zero, not down.
    return wholeSeconds_ ? ms / 1000 * 1000 : ms;
}

int TimeAxis::XOf(std::int64_t ms) const {
    if (spanMs_ <= 0)
        return 0;
    // long double keeps offset * extent from overflowing int64. For example, first 0, span 10000
    // ms and width 100 (extent 99): 5000 ms gives 49.5, which the cast cuts to 49.
    const long double offset =
        static_cast<long double>(Mapped(ms)) - static_cast<long double>(Mapped(firstMs_));
    const long double x = offset * extent_ / static_cast<long double>(spanMs_);
    return static_cast<int>(std::clamp(x, -kFarOutside, kFarOutside + extent_));
}

std::int64_t TimeAxis::TimeAt(int x) const {
    if (spanMs_ <= 0 || extent_ <= 0 || x <= 0)
        return firstMs_;
    if (x >= extent_)
        return lastMs_;
    // In whole-second mode the mapped first time can lie before firstMs_, so the final clamp is
    // needed.
    const std::int64_t ms = Mapped(firstMs_) + static_cast<std::int64_t>(
                                                   static_cast<long double>(x) * spanMs_ / extent_);
    return std::clamp(ms, firstMs_, lastMs_);
}

std::vector<CurveStep> CurveSteps(std::span<const GSensorSample> samples, GraphAxis axis,
                                  int drawnChannel, const TimeAxis& time,
                                  const GraphGeometry& geometry) {
    std::vector<CurveStep> steps;
    const GSensorSample* previous = nullptr;
    // previous is the last drawn sample, so samples of other channels in between don't break a
    // line. The first drawn sample and any change of segment start with Move; a gap over
    // kMaxJoinedGapMs within a segment gives Pixel.
    for (const GSensorSample& sample : samples) {
        if (!Drawn(sample, drawnChannel))
            continue;
        CurveStep step{CurveStep::Kind::Move, time.XOf(sample.timeMs),
                       geometry.YOf(AxisValue(sample, axis))};
        if (previous != nullptr && previous->segment == sample.segment)
            step.kind = Joined(*previous, sample) ? CurveStep::Kind::Line : CurveStep::Kind::Pixel;
        steps.push_back(step);
        previous = &sample;
    }
    return steps;
}

std::vector<TriggerMark> TriggerMarks(std::span<const GSensorSample> samples, int drawnChannel,
                                      const TimeAxis& time) {
    std::vector<TriggerMark> marks;
    const GSensorSample* previous = nullptr;
    for (const GSensorSample& sample : samples) {
        if (!Drawn(sample, drawnChannel))
            continue;
        // Only a change into phase 3 counts. The first drawn sample never marks, even when it is
        // phase 3.
        if (previous != nullptr && sample.phase == kPhaseTrigger &&
            previous->phase != kPhaseTrigger)
            marks.push_back({time.XOf(sample.timeMs), sample.timeMs});
        previous = &sample;
    }
    return marks;
}

LogMarks FindLogMarks(std::span<const GSensorSample> samples, const TimeAxis& time) {
    LogMarks marks;
    // Every sample is read, whatever its channel. A phase 2 run that starts at index 0 gets a
    // right arrow, but a phase 3 run that reaches the list's end gets no left arrow.
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const GSensorSample& sample = samples[i];
        const int x = time.XOf(sample.timeMs);
        if (sample.phase == kPhaseBefore && (i == 0 || samples[i - 1].phase != kPhaseBefore))
            marks.rightArrows.push_back(x);
        if (sample.phase == kPhaseTrigger && i + 1 < samples.size() &&
            samples[i + 1].phase != kPhaseTrigger)
            marks.leftArrows.push_back(x);
        if (sample.phase >= 1 && sample.phase <= kPhaseTrigger)
            marks.columns.push_back(x);
    }
    return marks;
}

std::vector<AxisLabel> AxisLabels(const GraphScale& scale, const GraphGeometry& geometry) {
    std::vector<AxisLabel> labels;
    // For example, +-4 g gives 8 bands, so labels 4.0, 2.0, 0.0 and -2.0 go on their band lines,
    // then -4.0 at the bottom.
    const int every = geometry.bands >= 8 ? 2 : 1;
    for (int i = 0; i < geometry.bands; i += every)
        labels.push_back(
            {OneDecimal(scale.Max() - static_cast<float>(i)), i * geometry.pixelsPerG});
    // The bottom label sits at height, not at bands * pixelsPerG, so it stays at the client's edge
    // even when rows are left over.
    labels.push_back({OneDecimal(scale.Min()), geometry.height});
    return labels;
}

std::string GraphTimeText(std::int64_t ms) {
    return TimeBarLabelText(ms);
}

TimeLabels GraphTimeLabels(std::span<const GSensorSample> samples) {
    if (samples.empty()) {
        const std::string none = "0000.00.00 00:00:00";
        return {none, none, none};
    }
    const std::int64_t first = samples.front().timeMs;
    const std::int64_t last = samples.back().timeMs;
    std::int64_t span = 0;
    // When last - first overflows, the two halves are added instead, which cannot overflow. The
    // middle is then cut to whole seconds toward zero.
    const std::int64_t middle =
        __builtin_sub_overflow(last, first, &span) ? first / 2 + last / 2 : first + span / 2;
    return {GraphTimeText(first), GraphTimeText(middle / 1000 * 1000), GraphTimeText(last)};
}

} // namespace trevix
