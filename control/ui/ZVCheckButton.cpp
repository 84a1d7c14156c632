/*
 * Draws a caption button from a four-cell skin picture chosen by selection and hover, with an
 * optional centred caption. Hover is set on the first mouse move and cleared by a timer that polls
 * the cursor position, and a left press followed by a left release inside the widget emits clicked
 * with controlId_. SetSelected and the caption setters only repaint; none of them emits.
 */
#include "control/ui/ZVCheckButton.h"

#include "app/ui/UiFonts.h"
#include "app/ui/ZVButton.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

namespace trevix {

CZVCheckButton::CZVCheckButton(QWidget* parent) : QWidget(parent), font_(UiFonts::Get(1)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void CZVCheckButton::SetSkinPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void CZVCheckButton::SetCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void CZVCheckButton::SetCaptionOffset(int offset) {
    captionOffset_ = offset;
    update();
}

void CZVCheckButton::SetCaptionFont(const QFont& font) {
    font_ = font;
    update();
}

void CZVCheckButton::SetSelected(bool selected) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

int CZVCheckButton::CurrentCell() const {
    if (selected_)
        return hover_ ? 3 : 2;
    return hover_ ? 1 : 0;
}

QRect CZVCheckButton::CaptionRect() const {
    const QFontMetrics metrics(font_);
    const int textWidth = metrics.horizontalAdvance(caption_);
    const int textHeight = metrics.height();
    // Any nonzero offset moves the caption 10 pixels right, whatever its value.
    const int centreX = width() / 2 + (captionOffset_ != 0 ? 10 : 0);
    // Bottom-aligned at half the text height below the middle: the text is centred vertically.
    const int bottom = height() / 2 + textHeight / 2;
    // Width 100, height 40 and a 30 by 14 caption with no offset give the rectangle at 35, 13, 30
    // by 14.
    return QRect(centreX - textWidth / 2, bottom - textHeight, textWidth, textHeight);
}

void CZVCheckButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), palette().button());
    else
        DrawPictureCell(painter, picture_, kCells, CurrentCell(), rect());
    if (caption_.isEmpty())
        return;
    painter.setFont(font_);
    painter.setPen(isEnabled() ? QColor(255, 255, 255) : QColor(180, 180, 180));
    painter.drawText(CaptionRect(), Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine,
                     caption_);
}

void CZVCheckButton::mouseMoveEvent(QMouseEvent* event) {
    if (!hover_) {
        hover_ = true;
        update();
        // Started only when hover turns on, so one timer runs per hover; once the cursor leaves no
        // moves arrive, and the timer is what ends the hover.
        hoverTimer_.start(kHoverPollMs, this);
    }
    QWidget::mouseMoveEvent(event);
}

void CZVCheckButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QWidget::mousePressEvent(event);
}

void CZVCheckButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const bool wasPressed = pressed_;
        // Cleared on every left release, so a press released outside the widget emits nothing.
        pressed_ = false;
        if (wasPressed && rect().contains(event->position().toPoint()))
            emit clicked(controlId_);
    }
    QWidget::mouseReleaseEvent(event);
}

void CZVCheckButton::timerEvent(QTimerEvent* event) {
    if (event->timerId() != hoverTimer_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        hover_ = false;
        hoverTimer_.stop();
        update();
    }
}

void CZVCheckButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace trevix
