/*
 * A single-selection list whose items carry an extra record in custom data roles, drawn by its own
 * delegate. The delegate reads the list's colours, icon strip and focus setting directly. It takes
 * each row's height from ItemHeight: either the explicit height AddItem stored, or one measured
 * from word-wrapped text and the icon height. Colour and focus setters only repaint, while
 * SetIconList lays the rows out again.
 */
#include "app/ui/ZVListBox.h"

#include "app/ui/ReadableText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

namespace trevix {
namespace {

// kRecordRole marks whether a record was ever stored, since an item not made by AddItem or given a
// record has none.
constexpr int kRecordRole = Qt::UserRole + 1; // bool: the item has a record
constexpr int kUserValueRole = Qt::UserRole + 2;
constexpr int kSpareValueRole = Qt::UserRole + 3;
constexpr int kIconRole = Qt::UserRole + 4;
constexpr int kTextFlagsRole = Qt::UserRole + 5;
constexpr int kFlagsRole = Qt::UserRole + 6;
constexpr int kHeightRole = Qt::UserRole + 7; // explicit item height, when set

CZVListBox::ItemRecord RecordOf(const QModelIndex& index) {
    CZVListBox::ItemRecord record;
    record.userValue = index.data(kUserValueRole).toInt();
    record.spareValue = index.data(kSpareValueRole).toInt();
    // An icon role that was never set reads as -1, meaning no icon, rather than 0.
    record.iconIndex = index.data(kIconRole).isValid() ? index.data(kIconRole).toInt() : -1;
    record.textFlags = index.data(kTextFlagsRole).toUInt();
    record.flags = index.data(kFlagsRole).toUInt();
    return record;
}

// Writes every field and sets the marker, so a later Record on this row returns a value.
void StoreRecord(QListWidgetItem& item, const CZVListBox::ItemRecord& record) {
    item.setData(kRecordRole, true);
    item.setData(kUserValueRole, record.userValue);
    item.setData(kSpareValueRole, record.spareValue);
    item.setData(kIconRole, record.iconIndex);
    item.setData(kTextFlagsRole, record.textFlags);
    item.setData(kFlagsRole, record.flags);
}

} // namespace

// Draws the items of a CZVListBox and gives their heights.
class ZVListBoxDelegate final : public QStyledItemDelegate {
public:
    explicit ZVListBoxDelegate(CZVListBox& list) : QStyledItemDelegate(&list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& /*option*/,
                   const QModelIndex& index) const override {
        // Uses the full viewport width, so each row spans the list; the height comes from the
        // list, not from the style.
        return QSize(list_.viewport()->width(), list_.ItemHeight(index.row()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect area = option.rect;
        const CZVListBox::ItemRecord record = RecordOf(index);
        const bool disabled = (record.flags & CZVListBox::kItemDisabled) != 0;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->fillRect(area, list_.background_);

        QColor textColor = list_.text_;
        if (selected) {
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(Qt::black, 1));
            painter->setBrush(list_.selection_);
            // Inset by 2 pixels and then by half a pixel more, so the 1-pixel antialiased black
            // border falls on whole pixels; the corners are 5 pixels.
            painter->drawRoundedRect(
                QRectF(area.adjusted(2, 2, -2, -2)).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            painter->setRenderHint(QPainter::Antialiasing, false);
            // Selected text is black or white according to the selection colour, overriding both
            // the text colour and the disabled grey.
            textColor = ReadableTextColour(list_.selection_);
        } else if (disabled) {
            textColor = list_.palette().color(QPalette::Disabled, QPalette::Text);
        }

        painter->setFont(list_.font());
        painter->setPen(textColor);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int comma = text.indexOf(QLatin1Char(','));
        constexpr int kFlags = Qt::AlignVCenter | Qt::TextSingleLine;
        // Text with a comma is split at the first comma: the part before it is right-aligned in
        // the first kCommaColumn pixels, and the rest is left-aligned after them, so "12,Front"
        // lines up on the comma column.
        if (comma >= 0) {
            const QRect head(area.left(), area.top(), CZVListBox::kCommaColumn, area.height());
            const QRect rest(area.left() + CZVListBox::kCommaColumn, area.top(),
                             area.width() - CZVListBox::kCommaColumn, area.height());
            painter->drawText(head, kFlags | Qt::AlignRight, text.left(comma));
            painter->drawText(rest, kFlags | Qt::AlignLeft, text.mid(comma + 1));
        } else {
            const QRect body(area.left() + CZVListBox::kPlainTextLeft, area.top(),
                             area.width() - CZVListBox::kPlainTextLeft, area.height());
            painter->drawText(body, kFlags | Qt::AlignLeft, text);
        }

        if (list_.HasIcons() && record.iconIndex >= 0) {
            // Icon n is the n-th iconWidth_-wide slice of the strip; for example, width 16 and
            // index 2 take columns 32 to 47.
            const QRect source(record.iconIndex * list_.iconWidth_, 0, list_.iconWidth_,
                               list_.iconHeight_);
            // An index past the strip's end draws nothing rather than a partial slice.
            if (source.right() < list_.icons_.width()) {
                if (disabled)
                    painter->setOpacity(0.4);
                painter->drawImage(QPoint(area.left() + 3, area.top() + 2), list_.icons_, source);
                // Opacity is reset because the same painter draws the focus frame below.
                painter->setOpacity(1.0);
            }
        }

        // The focus frame is drawn only when SetFocusStyle turned it on and this row has focus.
        if (list_.drawFocus_ && (option.state & QStyle::State_HasFocus) != 0) {
            QStyleOptionFocusRect focus;
            focus.rect = area;
            focus.state = option.state;
            focus.backgroundColor = list_.background_;
            list_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &list_);
        }
        painter->restore();
    }

private:
    CZVListBox& list_;
};

CZVListBox::CZVListBox(QWidget* parent)
    : QListWidget(parent), background_(palette().color(QPalette::Base)),
      selection_(palette().color(QPalette::Highlight)), text_(palette().color(QPalette::Text)) {
    setItemDelegate(new ZVListBoxDelegate(*this));
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are always as wide as the viewport, so no horizontal scrolling is needed; Adjust lays
    // the rows out again on resize, so measured heights follow the new width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
}

void CZVListBox::SetBackgroundColor(const QColor& color) {
    background_ = color;
    // Base is set as well, so the area below the last row matches the rows' background.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, color);
    setPalette(colours);
    viewport()->update();
}

void CZVListBox::SetSelectionColor(const QColor& color) {
    selection_ = color;
    viewport()->update();
}

void CZVListBox::SetTextColor(const QColor& color) {
    text_ = color;
    viewport()->update();
}

void CZVListBox::SetIconList(const QImage& strip, int iconWidth, int iconHeight) {
    if (strip.isNull() || iconWidth <= 0 || iconHeight <= 0) {
        icons_ = QImage();
        iconWidth_ = iconHeight_ = 0;
    } else {
        icons_ = strip;
        iconWidth_ = iconWidth;
        iconHeight_ = iconHeight;
    }
    // Measured heights depend on the icon height, so the rows are laid out again.
    doItemsLayout();
}

void CZVListBox::SetFocusStyle(bool drawFocus) {
    drawFocus_ = drawFocus;
    viewport()->update();
}

int CZVListBox::AddItem(const QString& text, int iconIndex) {
    auto* item = new QListWidgetItem(text); // owned by the list once added
    ItemRecord record;
    record.iconIndex = iconIndex < 0 ? -1 : iconIndex;
    StoreRecord(*item, record);
    // One character drawn in the list's font is one line high.
    item->setData(kHeightRole, QFontMetrics(font()).height() + kAddedItemExtra);
    addItem(item);
    return count() - 1;
}

void CZVListBox::SetItemUserValue(int row, std::int32_t value) {
    QListWidgetItem* entry = item(row);
    if (entry == nullptr)
        return;
    // A row without a record first gets a default record with icon index 0, unlike AddItem's -1.
    if (!entry->data(kRecordRole).toBool()) {
        ItemRecord zeroed;
        zeroed.iconIndex = 0;
        StoreRecord(*entry, zeroed);
    }
    entry->setData(kUserValueRole, value);
}

std::optional<CZVListBox::ItemRecord> CZVListBox::Record(int row) const {
    const QListWidgetItem* entry = item(row);
    if (entry == nullptr || !entry->data(kRecordRole).toBool())
        return std::nullopt;
    return RecordOf(indexFromItem(entry));
}

void CZVListBox::SetItemRecord(int row, const ItemRecord& record) {
    QListWidgetItem* entry = item(row);
    if (entry == nullptr)
        return;
    StoreRecord(*entry, record);
}

void CZVListBox::SetItemDisabled(int row, bool disabled) {
    QListWidgetItem* entry = item(row);
    if (entry == nullptr)
        return;
    // Rows without a record start from a default record; only the disabled bit changes.
    ItemRecord record = Record(row).value_or(ItemRecord{});
    record.flags = disabled ? (record.flags | kItemDisabled) : (record.flags & ~kItemDisabled);
    StoreRecord(*entry, record);
}

bool CZVListBox::IsItemDisabled(int row) const {
    const auto record = Record(row);
    return record && (record->flags & kItemDisabled) != 0;
}

void CZVListBox::ResetContent() {
    clear();
}

int CZVListBox::MeasuredItemHeight(const QString& text) const {
    const QFontMetrics metrics(font());
    // The width is at least 1 pixel, so wrapping still measures before the viewport has a size;
    // the 1 << 20 height leaves the text unbounded downward.
    const int available = std::max(1, viewport()->width());
    int height =
        metrics.boundingRect(QRect(0, 0, available, 1 << 20), Qt::TextWordWrap, text).height();
    if (HasIcons())
        height = std::max(height, iconHeight_ + 4);
    // Adds 4 pixels of padding. For example, two wrapped lines of 15 pixels with 16-pixel icons
    // give max(30, 20) + 4 = 34.
    return height + 4;
}

int CZVListBox::ItemHeight(int row) const {
    const QListWidgetItem* entry = item(row);
    if (entry == nullptr)
        return 0;
    const QVariant explicitHeight = entry->data(kHeightRole);
    // Rows made by AddItem always have an explicit height, so only other rows are measured.
    if (explicitHeight.isValid())
        return explicitHeight.toInt();
    return MeasuredItemHeight(entry->text());
}

} // namespace trevix
