/*
 * Makes a combo box that shows colours instead of text: one item per kColors entry with its value
 * as item data, a delegate that paints each list row, and a paintEvent that paints the closed box
 * the same way through PaintSwatch.
 */
#include "export/ui/ColorComboEx.h"

#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace trevix {
namespace {

// Draws an item: its colour filling the rectangle less 2 pixels on every side, a focus
// rectangle on it when selected, and a one-pixel black frame round the whole item.
void PaintSwatch(QPainter& painter, const QWidget* widget, QRect rect, const QColor& color,
                 bool selected) {
    // save and restore keep the pen and brush set here from leaking into the caller's later use of
    // the painter.
    painter.save();
    painter.fillRect(rect.adjusted(2, 2, -2, -2), color);
    if (selected) {
        QStyleOptionFocusRect focus;
        focus.rect = rect.adjusted(1, 1, -1, -1);
        focus.backgroundColor = color;
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

class SwatchDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // addItem stores the colour at Qt::UserRole, so that is where the swatch reads it back.
        const auto value = index.data(Qt::UserRole).toUInt();
        PaintSwatch(*painter, option.widget, option.rect, CColorComboEx::ToQColor(value),
                    (option.state & QStyle::State_Selected) != 0);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        // Every row has the same 60 by 18 size, whatever the style.
        return {60, 18};
    }
};

} // namespace

CColorComboEx::CColorComboEx(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new SwatchDelegate(this)); // owned by the combo box
    for (const std::uint32_t color : kColors)
        addItem(QString(), QVariant::fromValue(static_cast<uint>(color)));
}

void CColorComboEx::SelectColor(std::uint32_t color) {
    const int found = findData(QVariant::fromValue(static_cast<uint>(color)));
    // A value outside kColors selects black, item 0.
    setCurrentIndex(found >= 0 ? found : 0);
}

std::uint32_t CColorComboEx::SelectedColor() const {
    return currentIndex() >= 0 ? currentData().toUInt() : kColors[0];
}

QColor CColorComboEx::ToQColor(std::uint32_t color) {
    // Red comes from the low byte: 0x0000FF becomes QColor(255, 0, 0) and 0xFF0000 becomes
    // QColor(0, 0, 255).
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

void CColorComboEx::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is cleared so the style draws the frame and arrow only; the swatch is then painted
    // into the edit field, with a focus rectangle while the box has focus.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    PaintSwatch(painter, this, field, ToQColor(SelectedColor()), hasFocus());
}

} // namespace trevix
