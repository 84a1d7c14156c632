/*
 * A flat, single-selection table whose rows each have a check box in column 0 and an unsigned
 * value stored under a private role. SetColumns defines titles and widths, and AddRow appends
 * rows. Clicking a header passes the list kind, the row count, the column, a cell reader and
 * sortState_ to SortEventList. Rewrite then reorders the existing items to the order it returns. A
 * row click is re-emitted as rowClicked with the row's top-level index, so listeners work in row
 * numbers rather than items.
 */
#include "catalogue/ui/ListEvent.h"

#include "app/ui/ReadableText.h"
#include "app/ui/UiFonts.h"

#include <QHeaderView>

namespace trevix {
namespace {

// AddRow stores each row's value under this role in column 0, and ItemData reads it back from
// there.
constexpr int kItemDataRole = Qt::UserRole + 1;

} // namespace

CListEvent::CListEvent(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false); // the header click sorts by our own rule
    setFont(UiFonts::Get(2));
    // The grid lines, and a selection whose text stands out from it with and without focus
    // (the style's own selection of an item drawn by a style sheet may be too light for the
    // text colour it keeps).
    const QColor selection = palette().color(QPalette::Active, QPalette::Highlight);
    // The highlight colour is read once, at construction; %1 is the selection background and %2
    // the text colour ReadableTextColour picks for it.
    setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #c0c0c0;"
                                 " border-bottom: 1px solid #c0c0c0; }"
                                 " QTreeView::item:selected { background: %1; color: %2; }")
                      .arg(selection.name(), ReadableTextColour(selection).name()));
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignCenter);
    connect(header(), &QHeaderView::sectionClicked, this, &CListEvent::OnColumnClick);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int column) {
        // Clicks are translated to row indices; an item that is not top-level gives -1 and is
        // dropped.
        const int row = indexOfTopLevelItem(item);
        if (row >= 0)
            emit rowClicked(row, column);
    });
}

// The columns are replaced as a whole. A width of 0 hides a column, but its text stays readable
// through Text, so hidden columns can carry data such as paths.
void CListEvent::SetColumns(const std::vector<Column>& columns) {
    setColumnCount(static_cast<int>(columns.size()));
    QStringList titles;
    for (const Column& column : columns)
        titles << column.title;
    setHeaderLabels(titles);
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        const int width = columns[static_cast<std::size_t>(c)].width;
        setColumnWidth(c, width);
        setColumnHidden(c, width == 0);
        headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
}

// The row is appended at the end, so the returned index is the count minus one: the third row
// added to an empty list returns 2. Every row starts unchecked, and the value is stored on column
// 0 only.
int CListEvent::AddRow(const QStringList& texts, quint32 itemData) {
    auto item = std::make_unique<QTreeWidgetItem>(texts);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, kItemDataRole, itemData);
    for (int c = 0; c < texts.size(); ++c)
        item->setTextAlignment(c, Qt::AlignCenter);
    addTopLevelItem(item.release()); // the list owns its items
    return topLevelItemCount() - 1;
}

QString CListEvent::Text(int row, int column) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // An out-of-range row gives an empty string instead of failing.
    return item != nullptr ? item->text(column) : QString();
}

bool CListEvent::IsChecked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // Only column 0 carries the check box; a partially checked state counts as unchecked.
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

void CListEvent::SetChecked(int row, bool checked) {
    if (QTreeWidgetItem* item = topLevelItem(row))
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CListEvent::SetAllChecked(bool checked) {
    for (int row = 0; row < topLevelItemCount(); ++row)
        SetChecked(row, checked);
}

bool CListEvent::AnyChecked() const {
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (IsChecked(row))
            return true;
    return false;
}

// Rows are returned in ascending display order.
std::vector<int> CListEvent::CheckedRows() const {
    std::vector<int> rows;
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (IsChecked(row))
            rows.push_back(row);
    return rows;
}

quint32 CListEvent::ItemData(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    // A missing row yields 0, which cannot be told apart from a row stored with 0.
    return item != nullptr ? item->data(0, kItemDataRole).toUInt() : 0;
}

void CListEvent::OnColumnClick(int column) {
    const auto order = SortEventList(
        listKind_, topLevelItemCount(), column,
        [this](int row, int c) { return Text(row, c).toStdU16String(); }, sortState_);
    // Nothing moves when SortEventList gives no order or fewer than two rows.
    if (order && order->size() >= 2)
        Rewrite(*order);
}

// order lists the old row indices in their new display order. The item pointers are collected
// first, because the indices shift once items are taken out.
void CListEvent::Rewrite(const std::vector<int>& order) {
    // Items carry their texts, check box, item data and selection; focus is restored by hand.
    QTreeWidgetItem* focused = currentItem();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(order.size());
    for (const int row : order)
        items.push_back(topLevelItem(row));
    // Selection lives in the view, not the item, so it is recorded before the items are taken and
    // reapplied afterwards.
    std::vector<bool> selected;
    for (const QTreeWidgetItem* item : items)
        selected.push_back(item->isSelected());
    // Signals are held back while items leave and return, so listeners see no passing selection or
    // current-item changes; the previous blocking state is restored after.
    const bool blocked = blockSignals(true);
    while (topLevelItemCount() > 0)
        takeTopLevelItem(0);
    for (QTreeWidgetItem* item : items)
        addTopLevelItem(item);
    for (std::size_t k = 0; k < items.size(); ++k)
        items[k]->setSelected(selected[k]);
    if (focused != nullptr)
        setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
    blockSignals(blocked);
    viewport()->update();
}

} // namespace trevix
