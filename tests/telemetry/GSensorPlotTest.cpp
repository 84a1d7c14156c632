// What the graph draws: the scale and its bands, g values and times to pixels, which samples the
// curves join, where trigger lines and log marks go, and the label texts.
#include "telemetry/GSensorPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace trevix {
namespace {

GSensorSample Sample(std::int64_t ms, float gx = 0.0f, std::uint8_t phase = 0, int segment = 0,
                     std::uint8_t channel = 0) {
    // gZ is 1 g, a sample at rest, so its Z curve, drawn with 1 g taken off, lies on the zero
    // line.
    GSensorSample sample;
    sample.timeMs = ms;
    sample.gX = gx;
    sample.gZ = 1.0f;
    sample.phase = phase;
    sample.segment = segment;
    sample.channel = channel;
    return sample;
}

std::vector<std::string> Texts(const std::vector<AxisLabel>& labels) {
    std::vector<std::string> texts;
    for (const AxisLabel& label : labels)
        texts.push_back(label.text);
    return texts;
}

TEST(GraphScaleTest, ScalesZoomAndLabels) {
    GraphScale scale;
    // The default is step 3 with four bands; one step in reaches plus or minus 1 g, the innermost
    // step.
    EXPECT_EQ(scale.ZoomStep(), 3);
    EXPECT_EQ(scale.Bands(), 4);
    EXPECT_TRUE(scale.ZoomIn());
    EXPECT_EQ(scale.ZoomStep(), 4);
    EXPECT_EQ(scale.Max(), 1.0f);
    EXPECT_EQ(scale.Min(), -1.0f);
    EXPECT_FALSE(scale.ZoomIn()); // nothing changes, nothing to redraw
    EXPECT_EQ(scale.Bands(), 2);
    EXPECT_EQ(Texts(AxisLabels(scale, GraphGeometry::Of(scale, 100, 80))),
              (std::vector<std::string>{"1.0", "0.0", "-1.0"}));

    scale.SetScale(4);
    EXPECT_EQ(scale.ZoomStep(), 1);
    EXPECT_FALSE(scale.ZoomOut());
    EXPECT_EQ(scale.Max(), 4.0f);
    const GraphGeometry geometry = GraphGeometry::Of(scale, 100, 80);
    // 80 pixels for the 8 g from +4 to -4 make 10 per g with zero at row 40, so the 2.0 label sits
    // at 40 - 2 * 10 = 20 and the -4.0 label at the bottom edge, 80.
    EXPECT_EQ(geometry.bands, 8);
    EXPECT_EQ(geometry.pixelsPerG, 10);
    EXPECT_EQ(geometry.zeroY, 40);
    const std::vector<AxisLabel> labels = AxisLabels(scale, geometry);
    EXPECT_EQ(Texts(labels), (std::vector<std::string>{"4.0", "2.0", "0.0", "-2.0", "-4.0"}));
    EXPECT_EQ(labels[1].y, 20);
    EXPECT_EQ(labels.back().y, 80);
    EXPECT_TRUE(scale.ZoomIn());
    EXPECT_EQ(scale.Max(), 3.0f);
    scale.SetScale(9);
    EXPECT_EQ(scale.Max(), 4.0f);
}

TEST(GraphGeometryTest, ValuesAreClampedToTheGraph) {
    GraphScale scale; // +-2 g
    const GraphGeometry geometry = GraphGeometry::Of(scale, 100, 80);
    // At plus or minus 2 g over 80 rows there are 20 per g: 1.0 gives 40 - 20 = 20 and -1.5 gives
    // 40 + 30 = 70; values beyond the range land on row 0 or the last row, 79, and NaN on the zero
    // line.
    EXPECT_EQ(geometry.YOf(0.0), 40);
    EXPECT_EQ(geometry.YOf(1.0), 20);
    EXPECT_EQ(geometry.YOf(-1.5), 70);
    EXPECT_EQ(geometry.YOf(3.0), 0);
    EXPECT_EQ(geometry.YOf(-1e30), 79);
    EXPECT_EQ(geometry.YOf(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(geometry.YOf(std::nan("")), 40);
    EXPECT_EQ(AdjustedGraphHeight(97, 4), 94);
    EXPECT_EQ(AdjustedGraphHeight(98, 8), 98);
    EXPECT_EQ(GraphGeometry::Of(scale, 0, 0).YOf(1.0), 0);
}

TEST(TimeAxisTest, MapsTimesToColumnsAndBack) {
    const TimeAxis axis(10'000, 20'000, 101); // columns 0 ... 100, 100 ms each
    EXPECT_EQ(axis.XOf(10'000), 0);
    EXPECT_EQ(axis.XOf(15'000), 50);
    EXPECT_EQ(axis.XOf(20'000), 100);
    EXPECT_EQ(axis.TimeAt(50), 15'000);
    EXPECT_EQ(axis.TimeAt(-5), 10'000);
    EXPECT_EQ(axis.TimeAt(100), 20'000); // the right edge is the last sample
    EXPECT_EQ(axis.TimeAt(500), 20'000);
    // A span of zero length puts every time in column 0.
    EXPECT_EQ(TimeAxis(5000, 5000, 101).XOf(9000), 0);
    // A window maps whole seconds.
    const TimeAxis seconds(10'400, 20'900, 101, true);
    // With whole seconds, 15 999 ms falls in column 50, like 15 000 on the axis above.
    EXPECT_EQ(seconds.XOf(15'999), 50);
    EXPECT_EQ(seconds.TimeAt(100), 20'900);
    // Wild times stay on plain ints.
    const TimeAxis wild(std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max(), 101);
    EXPECT_GE(wild.XOf(0), 0);
    EXPECT_LE(wild.XOf(0), 100);
}

TEST(CurveStepsTest, JoinsSamplesOfASegmentAtMostOneAndAHalfSecondsApart) {
    const std::vector<GSensorSample> samples = {
        Sample(0, 1.0f),
        Sample(1500),
        Sample(3001),
        Sample(3500, 0.0f, 0, 1),
        Sample(3600, 0.0f, 0, 1, 2), // another channel: not drawn
    };
    const GraphScale scale;
    const GraphGeometry geometry = GraphGeometry::Of(scale, 100, 80);
    const TimeAxis axis(0, 3500, 36); // 100 ms a column
    using Kind = CurveStep::Kind;
    // At 20 px per g, gX 1.0 starts at row 20; 1500 ms is still joined as a Line to column 15,
    // 3001 is 1501 ms on and stands alone as a Pixel in column 30, and the new segment starts with
    // a Move in column 35.
    EXPECT_EQ(CurveSteps(samples, GraphAxis::X, 0, axis, geometry),
              (std::vector<CurveStep>{{Kind::Move, 0, 20},
                                      {Kind::Line, 15, 40},
                                      {Kind::Pixel, 30, 40},
                                      {Kind::Move, 35, 40}}));
    // Z is drawn with 1 g taken off; every channel when none is chosen.
    const std::vector<CurveStep> z = CurveSteps(samples, GraphAxis::Z, -1, axis, geometry);
    ASSERT_EQ(z.size(), 5u);
    EXPECT_EQ(z[0].y, 40);
    // The channel 2 sample is 100 ms after 3500 in the same segment, so it is joined.
    EXPECT_EQ(z[4].kind, Kind::Line);
}

TEST(TriggerMarksTest, MarkPhaseThreeAfterAnotherPhaseOnTheDrawnChannel) {
    const std::vector<GSensorSample> samples = {
        Sample(0, 0, 3),          Sample(1000, 0, 2), Sample(1000, 0, 2, 0, 1),
        Sample(2000, 0, 3, 0, 1), // the other channel's trigger
        Sample(3000, 0, 3),       Sample(4000, 0, 3), Sample(61'000, 0, 3),
    };
    const TimeAxis axis(0, 61'000, 611);
    const std::vector<TriggerMark> marks = TriggerMarks(samples, 0, axis);
    ASSERT_EQ(marks.size(), 1u);
    // Only channel 0's change from phase 2 to 3 counts; a 3 that opens the list or follows another
    // 3 gives no mark, and at 100 ms a column 3000 ms is column 30.
    EXPECT_EQ(marks[0].timeMs, 3000);
    EXPECT_EQ(marks[0].x, 30);
    // A 61 s span hides the trigger labels and a 60 s span shows them.
    EXPECT_FALSE(TriggerLabelsShown(axis));
    EXPECT_TRUE(TriggerLabelsShown(TimeAxis(0, 60'000, 611)));
}

TEST(LogMarksTest, ArrowsAtPhaseTwoStartsAndPhaseThreeEnds) {
    std::vector<GSensorSample> samples;
    const std::uint8_t phases[] = {0, 2, 2, 3, 3, 1, 3};
    for (int i = 0; i < 7; ++i)
        samples.push_back(Sample(i * 1000LL, 0, phases[i]));
    const LogMarks marks = FindLogMarks(samples, TimeAxis(0, 6000, 61));
    // Sample 1 starts phase 2 in column 10, and the run of 3s ends at sample 4 in column 40;
    // sample 0, the only one in phase 0, has no column.
    EXPECT_EQ(marks.rightArrows, (std::vector<int>{10}));
    EXPECT_EQ(marks.leftArrows, (std::vector<int>{40})); // not the last sample's
    EXPECT_EQ(marks.columns, (std::vector<int>{10, 20, 30, 40, 50, 60}));
}

TEST(TimeLabelsTest, FirstMiddleAndLastTimes) {
    const TimeLabels none = GraphTimeLabels({});
    EXPECT_EQ(none.first, "0000.00.00 00:00:00");
    EXPECT_EQ(none.last, "0000.00.00 00:00:00");
    const std::int64_t start = 1'715'000'000'000;
    const std::vector<GSensorSample> samples = {Sample(start), Sample(start + 61'800)};
    const TimeLabels labels = GraphTimeLabels(samples);
    EXPECT_EQ(labels.first, GraphTimeText(start));
    // The middle is 30 000 ms after the first, not the exact half of 61 800.
    EXPECT_EQ(labels.middle, GraphTimeText(start + 30'000));
    EXPECT_EQ(labels.last, GraphTimeText(start + 61'800));
}

} // namespace
} // namespace trevix
