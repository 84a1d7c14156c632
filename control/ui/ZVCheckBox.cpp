/*
 * Draws a two-state check box from a skin picture split into kCells cells for checked, unchecked
 * and disabled. A left mouse press toggles the state and emits stateChanged, while SetState
 * changes it without a signal.
 */
#include "control/ui/ZVCheckBox.h"

#include "app/ui/ZVButton.h"
#include "control/ui/UiThread.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace trevix {

CZVCheckBox::CZVCheckBox(QWidget* parent) : QWidget(parent) {
    // The widget paints all of itself, so paintEvent fills the rectangle even without a skin.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void CZVCheckBox::SetSkinPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void CZVCheckBox::SetState(int state) {
    // Returns at once when HandedToOwnThread returns true; otherwise any nonzero state is stored
    // as 1.
    if (HandedToOwnThread(this, [this, state] { SetState(state); }))
        return;
    const int normalised = state != 0 ? 1 : 0;
    if (state_ == normalised)
        return;
    state_ = normalised;
    update();
}

int CZVCheckBox::CurrentCell() const {
    if (!isEnabled())
        return 2;
    return state_ != 0 ? 0 : 1;
}

void CZVCheckBox::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (picture_.isNull())
        painter.fillRect(rect(), palette().button());
    else
        DrawPictureCell(painter, picture_, kCells, CurrentCell(), rect());
}

void CZVCheckBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    state_ = state_ != 0 ? 0 : 1;
    emit stateChanged(this, state_);
    update();
}

void CZVCheckBox::changeEvent(QEvent* event) {
    // The cell depends on isEnabled, so an enable change needs a repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace trevix
