/*
 * Draws the graph's grid, curves and marks into an off-screen image only after its content, scale,
 * size or colours change, and each paint copies that image and frames the cursor over it.
 * SetPicture, SetScale and a resize go through Relayout, which recomputes the geometry and the
 * time axis; a colour change only marks the image stale. Mouse presses, drags and releases are
 * turned into client-area x values and passed to the owner through IGraphMouse. A drag starts only
 * when the left button goes down on the cursor, and a right click is reported on release only when
 * its press landed on the cursor.
 */
#include "telemetry/ui/GSensorGraph.h"

#include "app/ui/UiFonts.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace trevix {

const QColor CGSensorGraph::kCursorColour(255, 255, 255);
const QColor CGSensorGraph::kBorderColour(0, 0, 0);

// Relayout here gives the picture a geometry and time axis for the widget's starting size before
// the first paint.
CGSensorGraph::CGSensorGraph(IGraphMouse& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
    setObjectName("Graph");
    // Each paint draws the frame and the picture over the widget, so Qt is told not to erase it
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    picture_.font = UiFonts::Get(0);
    Relayout();
}

void CGSensorGraph::SetPicture(std::span<const GSensorSample> samples, int drawnChannel,
                               bool triggers, bool logMarks, bool wholeSeconds) {
    picture_.samples = samples;
    picture_.drawnChannel = drawnChannel;
    picture_.triggers = triggers;
    picture_.logMarks = logMarks;
    wholeSeconds_ = wholeSeconds;
    // The time axis depends on the samples and on wholeSeconds, so both are recomputed here.
    Relayout();
}

void CGSensorGraph::SetScale(const GraphScale& scale) {
    scale_ = scale;
    Relayout();
}

void CGSensorGraph::SetColours(const GraphColours& colours) {
    // Colours change neither geometry nor axis, so the picture only has to be redrawn.
    picture_.colours = colours;
    Invalidate();
}

QRect CGSensorGraph::ClientRect() const {
    // A 200 by 100 widget gives a 198 by 98 client area at (1, 1).
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

QRect CGSensorGraph::CursorRect() const {
    // The cursor is centred on cursorX_: with x = 50 it covers columns 46 to 53 over the whole
    // client height.
    return QRect(cursorX_ - kCursorWidth / 2, 0, kCursorWidth, ClientRect().height());
}

bool CGSensorGraph::MoveCursorTo(int x) {
    const QRect before = CursorRect();
    cursorX_ = x;
    const QRect after = CursorRect();
    if (after == before)
        return false;
    // CursorRect is in client coordinates, so both rectangles are shifted by the border;
    // repainting their union copies the picture back over the old place and frames the new one.
    const QPoint offset(kBorder, kBorder);
    update(before.translated(offset).united(after.translated(offset)));
    return true;
}

void CGSensorGraph::CancelDrag() {
    dragging_ = false;
    rightOnCursor_ = false;
    unsetCursor();
}

void CGSensorGraph::Relayout() {
    const QRect client = ClientRect();
    // Geometry follows the scale and client size; the axis maps the samples' times onto the client
    // width.
    picture_.geometry = GraphGeometry::Of(scale_, client.width(), client.height());
    picture_.axis = TimeAxis::Of(picture_.samples, client.width(), wholeSeconds_);
    Invalidate();
}

void CGSensorGraph::Invalidate() {
    // Any number of invalidations before the next paint cost one redraw of the picture.
    bitmapValid_ = false;
    update();
}

void CGSensorGraph::paintEvent(QPaintEvent*) {
    ++paintCount_;
    if (!bitmapValid_) {
        PaintGraph(bitmap_, picture_);
        bitmapValid_ = true;
        ++pictureDraws_;
    }
    QPainter painter(this);
    painter.setPen(kBorderColour);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.drawImage(kBorder, kBorder, bitmap_);
    if (picture_.samples.empty())
        return;
    painter.setPen(kCursorColour);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(CursorRect().translated(kBorder, kBorder).adjusted(0, 0, -1, -1));
}

void CGSensorGraph::resizeEvent(QResizeEvent*) {
    Relayout();
}

int CGSensorGraph::ClampedX(int widgetX) const {
    // Widget x to client x, held in 0..width-1: with a client width of 198, widget x 250 gives 197
    // and widget x 0 gives 0. The outer max keeps the range valid for a zero width.
    return std::clamp(widgetX - kBorder, 0, std::max(ClientRect().width() - 1, 0));
}

bool CGSensorGraph::OnCursor(int widgetX) const {
    const int x = widgetX - kBorder;
    return x >= CursorRect().left() && x <= CursorRect().right();
}

void CGSensorGraph::mousePressEvent(QMouseEvent* event) {
    const int x = event->position().toPoint().x();
    if (event->button() == Qt::LeftButton) {
        // An empty graph ignores the left button entirely, and the owner hears nothing.
        if (picture_.samples.empty())
            return;
        // The owner hears of every left press on a graph with samples; only a press on the cursor
        // starts a drag.
        owner_.OnGraphPressed();
        if (OnCursor(x)) {
            setCursor(Qt::PointingHandCursor);
            dragging_ = true;
        }
    } else if (event->button() == Qt::RightButton && OnCursor(x)) {
        setCursor(Qt::PointingHandCursor);
        rightOnCursor_ = true;
    }
}

void CGSensorGraph::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const int x = ClampedX(event->position().toPoint().x());
    // The owner is told at most once per distinct column.
    if (x == cursorX_)
        return;
    MoveCursorTo(x);
    owner_.OnCursorDragged(x);
}

void CGSensorGraph::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        dragging_ = false;
        unsetCursor();
        const int x = ClampedX(event->position().toPoint().x());
        MoveCursorTo(x);
        // The final position is reported even when it equals the last dragged one.
        owner_.OnCursorReleased(x);
    } else if (event->button() == Qt::RightButton && rightOnCursor_) {
        rightOnCursor_ = false;
        unsetCursor();
        owner_.OnCursorRightClick();
    }
}

} // namespace trevix
