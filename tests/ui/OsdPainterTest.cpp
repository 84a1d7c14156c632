#include "playback/ui/OsdPainter.h"

#include "app/ui/OutlinedText.h"
#include "app/ui/UiFonts.h"
#include "playback/PaneGeometry.h"
#include "recorder/Vocabulary.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace trevix {
namespace {

// The OSD drawn in white on black (grey for the cached drawing's comparisons): the outline is
// invisible on black, so lit pixels are the texts.
QImage Draw(const OsdPlan& plan, OsdTextImages* images = nullptr,
            const QColor& background = Qt::black) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    if (images != nullptr)
        images->Draw(painter, plan);
    else
        DrawOsd(painter, plan);
    return image;
}

int LargestChannelDifference(const QImage& a, const QImage& b) {
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()),
                                std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())});
        }
    return largest;
}

OsdPlan GLine(int valueColumn, bool withValue) {
    OsdPlan plan;
    plan.colour = Qt::white;
    plan.style.valueColumn = valueColumn;
    plan.client = QSize(200, 40);
    plan.texts.push_back({"X:", 2, 30, OsdAnchor::LeftBaseline});
    if (withValue)
        plan.texts.push_back({"-1.11", 2 + valueColumn, 30, OsdAnchor::RightBaseline, true});
    return plan;
}

int LastLitColumn(const QImage& image) {
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != QColor(Qt::black))
                last = std::max(last, x);
    return last;
}

TEST(OsdPainter, AGValueNeverCoversItsLabel) {
    // A value column far too narrow for the font: the value moves right of the label instead
    // of hiding its minus sign under the colon.
    const QImage label = Draw(GLine(4, false));
    const QImage both = Draw(GLine(4, true));
    const int labelEnd = LastLitColumn(label);
    ASSERT_GT(labelEnd, 0);
    for (int y = 0; y < label.height(); ++y)
        for (int x = 0; x <= labelEnd; ++x)
            ASSERT_EQ(both.pixelColor(x, y), label.pixelColor(x, y)) << x << "," << y;
    EXPECT_GT(LastLitColumn(both), labelEnd + 10);

    // A wide column keeps the value's own right edge.
    EXPECT_LE(LastLitColumn(Draw(GLine(150, true))), 2 + 150);
    EXPECT_GE(LastLitColumn(Draw(GLine(150, true))), 2 + 150 - 3);
}

// Texts drawn from their kept images look as texts drawn directly, outline included, whether
// the image is new or kept, and a new colour draws new images.
TEST(OsdPainter, KeptTextImagesDrawWhatDirectDrawingDraws) {
    OsdPlan plan = GLine(4, true);
    plan.texts.push_back({"2024.05.17  09:30:00 .06", 198, 2, OsdAnchor::RightTop});
    OsdTextImages images;
    const QColor grey(90, 90, 90);
    const QImage direct = Draw(plan, nullptr, grey);
    EXPECT_LE(LargestChannelDifference(Draw(plan, &images, grey), direct), 2);
    EXPECT_LE(LargestChannelDifference(Draw(plan, &images, grey), direct), 2); // kept images
    EXPECT_GT(LastLitColumn(Draw(plan, &images)), 190);

    plan.colour = QColor(255, 255, 0);
    const QImage yellow = Draw(plan, &images, grey);
    EXPECT_LE(LargestChannelDifference(yellow, Draw(plan, nullptr, grey)), 2);
    EXPECT_GT(LargestChannelDifference(yellow, direct), 100);
}

// The longest of the names that code gives.
template <typename Name>
std::pair<int, std::size_t> LongestName(Name name) {
    std::pair<int, std::size_t> longest{0, 0};
    for (int code = 0; code < 256; ++code)
        if (name(code).size() > longest.second)
            longest = {code, name(code).size()};
    return longest;
}

// A pane status whose texts are as wide as the recorder's records make them: the longest
// event names, four-digit frame numbers, negative G values and a time of wide digits.
PaneStatus WidestStatus(bool extendedEvent) {
    PaneStatus status;
    PaneFrame& frame = status.frame;
    frame.frameIndex = 1799;
    frame.frameCount = 1800;
    frame.gX = -3.99f;
    frame.gY = -2.88f;
    frame.gZ = -0.77f;
    frame.frameSize = 999999;
    frame.frameType = 4;
    frame.time = SYSTEMTIME{2028, 8, 0, 28, 20, 58, 58, 880};
    status.phase = kPhasePost;
    if (extendedEvent) {
        frame.eventCode = 0x20;
        status.eventCodeEx = static_cast<std::uint8_t>(LongestName(EventNameEx).first);
    } else {
        frame.eventCode = static_cast<std::uint8_t>(LongestName(EventName).first);
    }
    return status;
}

// Where each text of the OSD lands when drawn: the pixels it lights, one text at a time.
std::vector<std::pair<std::string, QRect>> DrawnTextBoxes(const OsdPlan& plan) {
    const QFont font = UiFonts::Get(plan.style.fontIndex);
    const QFontMetrics metrics(font);
    const QColor background(128, 128, 128); // the black outline shows too
    std::vector<std::pair<std::string, QRect>> boxes;
    for (const PlacedOsdText& placed : PlaceOsd(plan, metrics)) {
        // An area well around the text, in pane coordinates.
        const QRect area(placed.baseline.x() - 20, placed.baseline.y() - metrics.ascent() - 20,
                         metrics.horizontalAdvance(placed.text) + 40, metrics.height() + 40);
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(background);
        {
            QPainter painter(&image);
            painter.setFont(font);
            DrawOutlinedText(painter, placed.baseline - area.topLeft(), placed.text, plan.colour);
        }
        QRect lit;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background.rgb())
                    lit |= QRect(area.left() + x, area.top() + y, 1, 1);
        boxes.emplace_back(placed.text.toStdString(), lit);
    }
    return boxes;
}

// Pane client areas of every layout at the panel's size in the main window (654 x 490),
// enlarged (1024 x 768) and full screen on common monitors.
TEST(OsdPainter, NoTwoTextsOfAPaneOverlapAtAnyPaneSizeTheLayoutsGive) {
    const QSize panels[] = {{654, 490}, {1024, 768}, {1280, 1024}, {1920, 1080}};
    const PaneLayout layouts[] = {PaneLayout::Quad, PaneLayout::Single, PaneLayout::Thumbnail,
                                  PaneLayout::Log};
    for (const QSize panel : panels)
        for (const PaneLayout layout : layouts)
            for (const bool debug : {false, true})
                for (const bool extended : {false, true}) {
                    OsdContext context;
                    context.layout = layout;
                    context.pane = layout == PaneLayout::Log ? 0 : 1;
                    context.channel = 1;
                    context.logPreviewChannel = 1;
                    context.thumbCurrent = 1;
                    context.debug = debug;
                    context.speedKmh = 255;
                    const QSize client =
                        PaneRect(layout, context.pane, 1, panel).size().shrunkBy({1, 1, 1, 1});
                    if (layout == PaneLayout::Log && panel != panels[0])
                        continue; // the log preview pane has one size
                    const OsdPlan plan = BuildOsd(WidestStatus(extended), context, client);
                    const auto boxes = DrawnTextBoxes(plan);
                    const std::string where = "layout " + std::to_string(static_cast<int>(layout)) +
                                              " pane " + std::to_string(client.width()) + "x" +
                                              std::to_string(client.height()) +
                                              (debug ? " debug" : "");
                    std::set<std::string> shown;
                    for (std::size_t a = 0; a < boxes.size(); ++a) {
                        shown.insert(boxes[a].first);
                        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(boxes[a].second))
                            << where << ": \"" << boxes[a].first << "\" leaves the pane";
                        for (std::size_t b = a + 1; b < boxes.size(); ++b)
                            EXPECT_FALSE(boxes[a].second.intersects(boxes[b].second))
                                << where << ": \"" << boxes[a].first << "\" and \""
                                << boxes[b].first << "\"";
                    }
                    // Every text is still there (none had to give way).
                    EXPECT_EQ(boxes.size(), plan.texts.size()) << where;
                    EXPECT_TRUE(shown.count("1800/1800")) << where;
                    EXPECT_TRUE(shown.count("Interior")) << where;
                    EXPECT_TRUE(layout == PaneLayout::Thumbnail ||
                                shown.count("2028.08.28  20:58:58 .88"))
                        << where;
                }
}

} // namespace
} // namespace trevix
