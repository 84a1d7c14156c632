/*
 * Draws one picture of the graph into an RGB32 image in a fixed order: background fill, dotted
 * grid, then, when there are samples, trigger lines with their times, the log window's arrows and
 * columns, and last the X, Y and Z curves, so the curves lie over the marks. All positions come
 * from the picture's geometry and time axis through TriggerMarks, FindLogMarks and CurveSteps; the
 * code here only turns them into lines, points and triangles.
 */
#include "telemetry/ui/GSensorGraphPainter.h"

#include "app/ui/OutlinedText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace trevix {
namespace {

constexpr int kColumnHeight = 3;
constexpr int kColumnAboveBottom = 5;
constexpr int kArrowTop = 3;
constexpr int kArrowLength = 6;
constexpr int kArrowHalfHeight = 3;

void PaintGrid(QPainter& painter, const GraphGeometry& geometry, const QColor& colour) {
    painter.setPen(QPen(colour, 1, Qt::DotLine));
    // One line per band boundary, bands + 1 in all: 4 bands of 20 pixels give lines at y 0, 20,
    // 40, 60 and 80.
    for (int i = 0; i <= geometry.bands; ++i) {
        const int y = i * geometry.pixelsPerG;
        painter.drawLine(0, y, geometry.width - 1, y);
    }
    // Vertical lines at the quarters of the width, by integer division: a width of 402 gives x
    // 100, 201 and 301.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        const int x = geometry.width * quarter / 4;
        painter.drawLine(x, 0, x, geometry.height - 1);
    }
}

void PaintTriggers(QPainter& painter, const GraphPicture& picture) {
    const std::vector<TriggerMark> marks =
        TriggerMarks(picture.samples, picture.drawnChannel, picture.axis);
    const GraphGeometry& geometry = picture.geometry;
    painter.setPen(QPen(picture.colours.marker, 1, Qt::DotLine));
    // Trigger lines run the full height whether or not their times are labelled.
    for (const TriggerMark& mark : marks)
        painter.drawLine(mark.x, 0, mark.x, geometry.height - 1);
    if (!TriggerLabelsShown(picture.axis))
        return;
    painter.setFont(picture.font);
    const QFontMetrics metrics(picture.font);
    for (const TriggerMark& mark : marks) {
        const QString text = QString::fromStdString(GraphTimeText(mark.timeMs));
        const int width = metrics.horizontalAdvance(text) + 2;
        // The label box is centred on its line, two pixels wider than the text, and reaches to the
        // picture's last row, where the text is bottom-aligned.
        const QRect box(mark.x - width / 2, 0, width, geometry.height - 1);
        DrawOutlinedText(painter, box, Qt::AlignHCenter | Qt::AlignBottom, text,
                         picture.colours.label);
    }
}

void PaintLogMarks(QPainter& painter, const GraphPicture& picture) {
    const LogMarks marks = FindLogMarks(picture.samples, picture.axis);
    painter.setPen(QPen(picture.colours.marker, 1));
    painter.setBrush(picture.colours.marker);
    // With these constants a right arrow is the triangle (x, 3), (x + 6, 6), (x, 9); a left arrow
    // mirrors it about x.
    const int middle = kArrowTop + kArrowHalfHeight;
    for (int x : marks.rightArrows)
        painter.drawPolygon(QPolygon({QPoint(x, kArrowTop), QPoint(x + kArrowLength, middle),
                                      QPoint(x, middle + kArrowHalfHeight)}));
    for (int x : marks.leftArrows)
        painter.drawPolygon(QPolygon({QPoint(x, kArrowTop), QPoint(x - kArrowLength, middle),
                                      QPoint(x, middle + kArrowHalfHeight)}));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(picture.colours.logColumn, 1));
    // With a height of 100 the column bottom is 100 - 1 - 5 = 94, so each column covers y 92 to
    // 94.
    const int bottom = picture.geometry.height - 1 - kColumnAboveBottom;
    for (int x : marks.columns)
        painter.drawLine(x, bottom - (kColumnHeight - 1), x, bottom);
}

void PaintCurve(QPainter& painter, const GraphPicture& picture, GraphAxis axis,
                const QColor& colour) {
    painter.setPen(QPen(colour, 1));
    QPoint from;
    for (const CurveStep& step :
         CurveSteps(picture.samples, axis, picture.drawnChannel, picture.axis, picture.geometry)) {
        const QPoint to(step.x, step.y);
        // Steps of any other kind draw nothing but still become the start of the next Line.
        if (step.kind == CurveStep::Kind::Line)
            painter.drawLine(from, to);
        else if (step.kind == CurveStep::Kind::Pixel)
            painter.drawPoint(to);
        from = to;
    }
}

} // namespace

void PaintGraph(QImage& image, const GraphPicture& picture) {
    const GraphGeometry& geometry = picture.geometry;
    // The image is kept at least 1 by 1 and is reused when its size and format already match, so
    // most redraws allocate nothing.
    const QSize size(std::max(geometry.width, 1), std::max(geometry.height, 1));
    if (image.size() != size || image.format() != QImage::Format_RGB32)
        image = QImage(size, QImage::Format_RGB32);
    image.fill(picture.colours.background);
    QPainter painter(&image);
    PaintGrid(painter, geometry, picture.colours.grid);
    // Without samples the picture is background and grid only.
    if (picture.samples.empty())
        return;
    if (picture.triggers)
        PaintTriggers(painter, picture);
    if (picture.logMarks)
        PaintLogMarks(painter, picture);
    // Z is drawn last and so lies on top where the curves cross.
    PaintCurve(painter, picture, GraphAxis::X, picture.colours.x);
    PaintCurve(painter, picture, GraphAxis::Y, picture.colours.y);
    PaintCurve(painter, picture, GraphAxis::Z, picture.colours.z);
}

} // namespace trevix
