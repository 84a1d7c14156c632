// The G-sensor graph window ("Graph"): grid, curves and markers drawn once into an off-screen
// picture that every paint copies, with the cursor (8 pixels wide) framed over it. The cursor
// follows the mouse while the user drags it; the graph tells its control what the mouse did.
#pragma once

#include "telemetry/ui/GSensorGraphPainter.h"

#include <QImage>
#include <QWidget>

namespace trevix {

// What the graph tells its control (messages 1924, 1925 and 1929, and the press that stops
// playback). x is in the graph's client area.
class IGraphMouse {
public:
    virtual ~IGraphMouse() = default;
    virtual void OnGraphPressed() = 0;
    virtual void OnCursorDragged(int x) = 0;
    virtual void OnCursorReleased(int x) = 0;
    virtual void OnCursorRightClick() = 0;
};

class CGSensorGraph : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCursorWidth = 8;
    static constexpr int kBorder = 1; // the frame around the client area
    static const QColor kCursorColour;
    static const QColor kBorderColour;

    CGSensorGraph(IGraphMouse& owner, QWidget* parent = nullptr);

    // The picture's content; samples must stay alive until the next call. Redraws the picture.
    void SetPicture(std::span<const GSensorSample> samples, int drawnChannel, bool triggers,
                    bool logMarks, bool wholeSeconds);
    void SetScale(const GraphScale& scale);
    void SetColours(const GraphColours& colours);

    // Moves the cursor's centre to x (client coordinates); repaints only the cursor's old and
    // new place, and nothing when its rectangle stays. False when it stayed.
    bool MoveCursorTo(int x);
    int CursorX() const { return cursorX_; }
    // The cursor in client coordinates.
    QRect CursorRect() const;
    bool Dragging() const { return dragging_; }
    // Ends a drag without telling the control.
    void CancelDrag();

    QRect ClientRect() const;
    const TimeAxis& Axis() const { return picture_.axis; }
    const GraphGeometry& Geometry() const { return picture_.geometry; }
    // How often the off-screen picture was drawn and the window painted (tests).
    int PictureDraws() const { return pictureDraws_; }
    int PaintCount() const { return paintCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Relayout();
    void Invalidate();
    int ClampedX(int widgetX) const;
    bool OnCursor(int widgetX) const;

    IGraphMouse& owner_;
    GraphPicture picture_;
    GraphScale scale_;
    bool wholeSeconds_ = false;
    QImage bitmap_;
    bool bitmapValid_ = false;
    int cursorX_ = 0;
    bool dragging_ = false;
    bool rightOnCursor_ = false;
    int pictureDraws_ = 0;
    int paintCount_ = 0;
};

} // namespace trevix
