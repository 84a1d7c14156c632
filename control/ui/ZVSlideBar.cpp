/*
 * A Qt widget for a slide bar of either the volume or the time kind. Range, position, marks,
 * recorded spans, thumb geometry and drag state all live in `model_`; the widget turns skin
 * pictures and model changes into repaints, and turns left-button presses, moves and releases into
 * the `moving` and `released` signals. The time kind also keeps `range_`, which turns recorder
 * milliseconds into bar positions and supplies the labels. The parent panel draws those labels
 * with its own painter through `PaintTimeLabels`. Most setters repaint only when the model reports
 * that something changed.
 */
#include "control/ui/ZVSlideBar.h"

#include "app/SkinFile.h"
#include "app/ui/OutlinedText.h"
#include "app/ui/Skin.h"
#include "app/ui/UiFonts.h"
#include "control/ui/UiThread.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace trevix {
namespace {

// Marks are bars 2 pixels wide running from row 5 down to row 11 (6 rows), centred on the mark's
// pixel.
constexpr int kMarkTop = 5;
constexpr int kMarkBottom = 11;
constexpr int kMarkWidth = 2;
// Spans are bands 6 rows high centred on row 9, so they cover rows 6 to 11.
constexpr int kSpanCentreY = 9;
constexpr int kSpanWidth = 6;
constexpr int kEndLineInner = 14; // the end lines run from 5 to 14 pixels in from each end
constexpr int kEndLineOuter = 5;

// Both ends are included. For example, left 5 and right 14 give x 5, width 10, y 6, height 6.
QRect SpanLine(int left, int right) {
    return QRect(left, kSpanCentreY - kSpanWidth / 2, right - left + 1, kSpanWidth);
}

} // namespace

const QColor CZVSlideBar::kMarkColour(250, 250, 0);
const QColor CZVSlideBar::kSpanColour(250, 0, 0);
const QColor CZVSlideBar::kLabelColour(180, 180, 180);

// `QRect` built from two points includes both corners, so the volume panel is 61 x 20 pixels and
// the time panel 648 x 20.
QRect CZVSlideBar::PanelRect(SlideBarKind kind) {
    if (kind == SlideBarKind::Volume)
        return QRect(QPoint(213, 581), QPoint(273, 600));
    return QRect(QPoint(10, 537), QPoint(657, 556));
}

// `kTimeLabelStrip` keeps its right and bottom edges one past the strip; subtracting 1 turns them
// into `QRect`'s included corner.
QRect CZVSlideBar::TimeLabelStrip() {
    return QRect(QPoint(kTimeLabelStrip.left, kTimeLabelStrip.top),
                 QPoint(kTimeLabelStrip.right - 1, kTimeLabelStrip.bottom - 1));
}

// The geometry is chosen by kind. The fill starts as the palette's window colour and keeps it
// until a skin supplies a background.
CZVSlideBar::CZVSlideBar(SlideBarKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind),
      model_(kind == SlideBarKind::Volume ? VolumeBarGeometry() : TimeBarGeometry()),
      fill_(palette().window().color()) {
    // `paintEvent` fills the whole rectangle itself, so Qt need not clear it before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    // Only the volume bar gets its range and start position here; a time bar has no range until
    // `SetTimeRange`.
    if (kind == SlideBarKind::Volume) {
        model_.SetRange(kVolumeBarMinimum, kVolumeBarMaximum);
        model_.SetPosition(kVolumeBarStart);
    }
}

// The track picture depends on the kind, while both kinds share the thumb picture. Without a
// background entry in the skin, the fill colour stays as it was.
void CZVSlideBar::LoadPictures(const CSkin& skin) {
    SetTrackPicture(skin.Picture(kind_ == SlideBarKind::Volume ? skin_item::kVolumeTrack
                                                               : skin_item::kTimeTrack));
    SetThumbPicture(skin.Picture(skin_item::kSlideThumb));
    if (const SkinControl_Info* background = skin.Lookup(skin_item::kBackground))
        SetFillColor(QColor(background->Red(), background->Green(), background->Blue()));
}

void CZVSlideBar::SetTrackPicture(const QImage& picture) {
    track_ = picture;
    update();
}

void CZVSlideBar::SetThumbPicture(const QImage& picture) {
    thumb_ = picture;
    // A null picture leaves the model's thumb size as it was.
    if (!picture.isNull())
        model_.SetThumbSize(picture.width(), picture.height());
    update();
}

void CZVSlideBar::SetFillColor(const QColor& colour) {
    fill_ = colour;
    update();
}

void CZVSlideBar::SetRange(std::int32_t minimum, std::int32_t maximum) {
    // The model reports whether the range changed, and only a change costs a repaint;
    // `SetPosition` and `AddMark` follow the same rule.
    if (model_.SetRange(minimum, maximum))
        update();
}

void CZVSlideBar::SetPosition(std::int32_t value) {
    if (model_.SetPosition(value))
        update();
}

void CZVSlideBar::AddMark(std::int32_t value) {
    if (model_.AddMark(value))
        update();
}

void CZVSlideBar::ClearMarks() {
    model_.ClearMarks();
    update();
}

void CZVSlideBar::SetRecordedSpans(std::vector<SlideSpan> spans) {
    model_.SetRecordedSpans(std::move(spans));
    update();
}

void CZVSlideBar::ClearRecordedSpans() {
    model_.ClearRecordedSpans();
    update();
}

// Disabling during a drag cancels it and gives up the mouse grab, so no `released` signal follows
// for that drag.
void CZVSlideBar::Enable(bool enabled) {
    if (!enabled && model_.Dragging()) {
        model_.CancelDrag();
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
    }
    setEnabled(enabled);
    update();
}

void CZVSlideBar::SetTimeRange(int loadedKind, std::int64_t startMs, std::int64_t endMs,
                               std::int64_t currentMs) {
    // `range_` derives the bar's minimum, maximum and position from the loaded kind and the times.
    // The marks and spans are cleared because they belonged to the previous range.
    const TimeBarSetting setting = range_.Set(loadedKind, startMs, endMs, currentMs);
    model_.ClearMarks();
    model_.ClearRecordedSpans();
    model_.SetRange(setting.minimum, setting.maximum);
    model_.SetPosition(setting.position);
    update();
    // The labels change with the range, also when they disappear for another list. The area
    // takes in the text's outline and the font's line box around the strip.
    if (QWidget* panel = parentWidget())
        panel->update(TimeLabelStrip().adjusted(-2, -4, 2, 2));
}

void CZVSlideBar::ShowTime(std::int64_t ms) {
    // When `HandedToOwnThread` takes the call, the lambda repeats `ShowTime` on the widget's own
    // thread and this call does nothing more.
    if (HandedToOwnThread(this, [this, ms] { ShowTime(ms); }))
        return;
    // Outside the normal range the time is ignored. Otherwise the position is the number of
    // seconds from the range's start.
    if (range_.IsNormal())
        SetPosition(range_.SecondsFromStart(ms));
}

// Runs with the panel's painter, in panel coordinates; `save` and `restore` leave the panel's font
// and state as they were. With no labels, nothing is drawn.
void CZVSlideBar::PaintTimeLabels(QPainter& panelPainter) const {
    const std::vector<TimeBarLabel> labels = range_.Labels();
    if (labels.empty())
        return;
    panelPainter.save();
    const QFont font = UiFonts::Get(0);
    panelPainter.setFont(font);
    const QFontMetrics metrics(font);
    for (const TimeBarLabel& label : labels) {
        const QString text = QString::fromStdString(label.text);
        // The two extra pixels leave room for the outline around the text.
        const int width = metrics.horizontalAdvance(text) + 2;
        const int height = metrics.height();
        // `label.x` anchors the left edge, the centre or the right edge, depending on the
        // alignment. For example, a centred label 40 pixels wide at x 100 starts at 80. The text
        // box ends at `label.y`.
        int left = label.x;
        int flags = Qt::AlignBottom | Qt::TextSingleLine;
        switch (label.align) {
        case TimeBarLabel::Align::Left:
            flags |= Qt::AlignLeft;
            break;
        case TimeBarLabel::Align::Centre:
            left -= width / 2;
            flags |= Qt::AlignHCenter;
            break;
        case TimeBarLabel::Align::Right:
            left -= width;
            flags |= Qt::AlignRight;
            break;
        }
        DrawOutlinedText(panelPainter, QRect(left, label.y - height, width, height), flags, text,
                         kLabelColour);
    }
    panelPainter.restore();
}

void CZVSlideBar::paintEvent(QPaintEvent* /*event*/) {
    ++paintCount_;
    QPainter painter(this);
    // The bar is opaque, so each paint first covers everything with the fill colour.
    painter.fillRect(rect(), fill_);
    const SlideBarGeometry& geometry = model_.Geometry();
    // The track picture is stretched into the model's track rectangle.
    const QRect track(geometry.trackX, geometry.trackY, geometry.trackWidth, geometry.trackHeight);
    if (!track_.isNull())
        painter.drawImage(track, track_);
    // The drawing order puts the track at the bottom, the time kind's spans and marks above it,
    // and the thumb on top.
    if (kind_ == SlideBarKind::Time)
        PaintTimeExtras(painter);
    if (!thumb_.isNull())
        painter.drawImage(QPoint(model_.ThumbLeft(), 0), thumb_);
}

void CZVSlideBar::PaintTimeExtras(QPainter& painter) const {
    const std::vector<PixelSpan> spans = model_.VisibleSpanPixels();
    // Whenever recorded spans exist, short lines are drawn at both ends, from pixel 5 to 14 in
    // from each side, whether or not any span is visible.
    if (!model_.RecordedSpans().empty()) {
        const int right = width();
        painter.fillRect(SpanLine(kEndLineOuter, kEndLineInner), kSpanColour);
        painter.fillRect(SpanLine(right - kEndLineInner, right - kEndLineOuter), kSpanColour);
    }
    // The model has already limited these spans to pixels on the bar.
    for (const PixelSpan& span : spans)
        painter.fillRect(SpanLine(span.left, span.right), kSpanColour);
    // Marks go over the spans so that an event inside a recorded file stays visible.
    for (const int pixel : model_.VisibleMarkPixels())
        painter.fillRect(
            QRect(pixel - kMarkWidth / 2, kMarkTop, kMarkWidth, kMarkBottom - kMarkTop),
            kMarkColour);
}

void CZVSlideBar::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and any press on a disabled bar, go to the default handling.
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // The model takes the press's x in widget pixels and says whether the position moved. The bar
    // repaints either way, but `moving` is emitted only on a move.
    const bool moved = model_.Press(qRound(event->position().x()));
    update();
    if (moved)
        emit moving(this, Position());
}

void CZVSlideBar::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only during a drag that the model started with a press.
    if (!isEnabled() || !model_.Dragging()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    if (model_.Move(qRound(event->position().x()))) {
        update();
        emit moving(this, Position());
    }
}

void CZVSlideBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release without a drag of this bar (a press elsewhere) says nothing.
    const bool dragged = model_.Release();
    // The bar repaints whether or not a drag ended; `released` carries the final position only
    // after a drag.
    update();
    if (dragged)
        emit released(this, Position());
}

} // namespace trevix
