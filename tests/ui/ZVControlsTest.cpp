// The skinned controls drawn and driven as a user would: cells by state, clicks, the mute
// box's notification, the list box's item heights and columns.
#include "app/ui/ZVButton.h"
#include "app/ui/ZVListBox.h"
#include "control/ui/ZVCheckBox.h"
#include "control/ui/ZVCheckButton.h"

#include "app/ui/UiFonts.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

namespace trevix {
namespace {

// One colour per cell index; ShownCell maps a grabbed colour back to its index, so at most four
// cells can be painted.
const std::array<QColor, 4> kCellColours = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200),
                                            QColor(200, 200, 0)};

// A picture of `cells` solid cells, each 8 x 6, in the colours above.
QImage SolidCells(int cells) {
    // No alpha channel, so each cell is one opaque colour, e.g. SolidCells(4) is 32 x 6.
    QImage picture(8 * cells, 6, QImage::Format_BGR888);
    QPainter painter(&picture);
    for (int i = 0; i < cells; ++i)
        painter.fillRect(QRect(i * 8, 0, 8, 6), kCellColours[static_cast<std::size_t>(i)]);
    return picture;
}

// Which cell the whole grabbed control shows; -1 when it is not one solid cell colour.
int ShownCell(QWidget& widget) {
    // Every pixel of the rendered control must equal the top-left one; any other pixel means the
    // control is not showing a single solid cell.
    const QImage shot = widget.grab().toImage();
    const QColor first = shot.pixelColor(0, 0);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != first)
                return -1;
    // A solid colour that is not in the table also gives -1.
    for (std::size_t i = 0; i < kCellColours.size(); ++i)
        if (first == kCellColours[i])
            return static_cast<int>(i);
    return -1;
}

// The buttons argument shows the left button held for a press or move, and no button held after a
// release.
void SendMouse(QWidget& widget, QEvent::Type type, QPoint at) {
    const QPointF local(at);
    QMouseEvent event(type, local, widget.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void SaveShot(QWidget& widget, const char* name) {
    // TREVIX_BINARY_DIR must be defined when this file is compiled; create_directories does
    // nothing if the folder is already there, and the file extension chooses the image format.
    const std::filesystem::path folder = std::filesystem::path(TREVIX_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(folder);
    widget.grab().save(QString::fromStdString((folder / name).string()));
}

// The cells run as normal 0, pressed 1, highlighted or selected 2, disabled 3, and the test checks
// which state wins when several hold at once.
TEST(ZVButtonTest, CellFollowsStateStretchedOverTheButton) {
    CZVButton button;
    button.SetSkinPicture(SolidCells(4));
    button.resize(30, 17); // larger than a cell: the cell is stretched
    EXPECT_EQ(button.CellWidth(), 8);
    EXPECT_EQ(ShownCell(button), 0);

    SendMouse(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(ShownCell(button), 1);
    SendMouse(button, QEvent::MouseButtonRelease, {5, 5});
    EXPECT_EQ(ShownCell(button), 0);

    button.SetHighlighted(true);
    EXPECT_EQ(ShownCell(button), 2);
    button.SetHighlighted(false);
    button.SetSelected(true);
    SendMouse(button, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(ShownCell(button), 2); // selected wins over pressed
    SendMouse(button, QEvent::MouseButtonRelease, {5, 5});

    // SetEnabledState also disables the widget itself; turning it back on with plain setEnabled
    // shows cell 2 again, so the selected flag survived.
    button.SetEnabledState(false);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(ShownCell(button), 3); // disabled wins over selected
    button.setEnabled(true);
    EXPECT_EQ(ShownCell(button), 2);
}

TEST(ZVButtonTest, ClickCarriesControlIdOnlyWhenReleasedInside) {
    CZVButton button;
    button.SetSkinPicture(SolidCells(4));
    button.SetControlId(1014);
    button.resize(20, 20);
    std::vector<int> clicks;
    QObject::connect(&button, &CZVButton::clicked, [&](int id) { clicks.push_back(id); });

    // (4, 4) is still inside the 20 x 20 button, so this release counts as a click.
    SendMouse(button, QEvent::MouseButtonPress, {3, 3});
    SendMouse(button, QEvent::MouseButtonRelease, {4, 4});
    EXPECT_EQ(clicks, std::vector<int>{1014});

    SendMouse(button, QEvent::MouseButtonPress, {3, 3});
    // x = 40 lies outside the 20-pixel width, so this release is not a click and the pressed state
    // is still cleared.
    SendMouse(button, QEvent::MouseButtonRelease, {40, 3}); // dragged off the button
    EXPECT_EQ(clicks.size(), 1u);
    EXPECT_FALSE(button.IsPressed());

    // A release without a press (e.g. after disabling mid-press) is no click.
    SendMouse(button, QEvent::MouseButtonPress, {3, 3});
    // Disabling between press and release drops the press, so the later release inside the button
    // gives no click.
    button.setEnabled(false);
    button.setEnabled(true);
    SendMouse(button, QEvent::MouseButtonRelease, {3, 3});
    EXPECT_EQ(clicks.size(), 1u);
}

TEST(ZVButtonTest, WithoutPictureDrawsWithoutCrashing) {
    CZVButton button;
    button.resize(10, 10);
    EXPECT_FALSE(button.grab().isNull());
    // A 3-pixel picture cannot be split into four cells of at least one pixel, and the control
    // must still draw.
    button.SetSkinPicture(QImage(3, 3, QImage::Format_BGR888)); // narrower than four cells
    EXPECT_FALSE(button.grab().isNull());
}

// The box has three cells: state 1 shows cell 0, state 0 shows cell 1, and disabled shows cell 2
// whatever the state.
TEST(ZVCheckBoxTest, PressTogglesAndNotifiesWithTheNewState) {
    CZVCheckBox box;
    box.SetSkinPicture(SolidCells(3));
    box.SetControlId(1123);
    box.resize(20, 20);
    std::vector<std::pair<CZVCheckBox*, int>> changes;
    QObject::connect(&box, &CZVCheckBox::stateChanged,
                     [&](CZVCheckBox* sender, int state) { changes.emplace_back(sender, state); });
    EXPECT_EQ(box.State(), 1);
    EXPECT_EQ(ShownCell(box), 0);

    // A press alone toggles the box, with no release needed, and sends the sender pointer together
    // with the new state.
    SendMouse(box, QEvent::MouseButtonPress, {5, 5});
    EXPECT_EQ(box.State(), 0);
    EXPECT_EQ(ShownCell(box), 1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].first, &box);
    EXPECT_EQ(changes[0].second, 0);

    SendMouse(box, QEvent::MouseButtonPress, {5, 5});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[1].second, 1);

    box.SetState(0); // set from outside (the system's mute changed): no notification
    EXPECT_EQ(changes.size(), 2u);
    box.setEnabled(false);
    EXPECT_EQ(ShownCell(box), 2);
}

TEST(ZVCheckButtonTest, CellsCaptionColourAndHover) {
    CZVCheckButton button;
    // An all-black picture of four 60 x 30 cells means only the caption can produce bright pixels,
    // so the cell index is read through CurrentCell instead of by colour.
    QImage cells(4 * 60, 30, QImage::Format_BGR888);
    cells.fill(Qt::black);
    button.SetSkinPicture(cells);
    button.SetCaption(QStringLiteral("MMMM"));
    button.resize(60, 30);
    EXPECT_EQ(button.CurrentCell(), 0);
    button.SetSelected(true);
    EXPECT_EQ(button.CurrentCell(), 2);

    // The caption sits 10 pixels right of the centre while the offset is non-zero.
    const QRect shifted = button.CaptionRect();
    button.SetCaptionOffset(0);
    // Setting the offset to zero moves the caption 10 pixels to the left, back to the centre.
    EXPECT_EQ(button.CaptionRect().center().x() + 10, shifted.center().x());
    EXPECT_LE(button.CaptionRect().bottom(), 30);

    // Returns the largest red value over the whole grab; on the black cells this is the caption's
    // colour, 255 for white and 180 for grey.
    const auto brightest = [&] {
        const QImage shot = button.grab().toImage();
        int best = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                best = std::max(best, shot.pixelColor(x, y).red());
        return best;
    };
    EXPECT_EQ(brightest(), 255); // white caption
    button.setEnabled(false);
    EXPECT_EQ(brightest(), 180); // grey caption
    SaveShot(button, "zv-check-button.png");
    button.setEnabled(true);

    // Hover starts with a mouse move and ends once the cursor is outside.
    button.move(300, 300);
    button.show();
    QCursor::setPos(5, 5);
    SendMouse(button, QEvent::MouseMove, {10, 10});
    EXPECT_TRUE(button.IsHover());
    EXPECT_EQ(button.CurrentCell(), 3);
    QElapsedTimer clock;
    clock.start();
    // Events are processed for up to 5 s so the button can notice that the cursor is outside it.
    while (button.IsHover() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // If the cursor is still over the button, the platform ignored setPos and the end of the hover
    // cannot be tested.
    if (button.rect().contains(button.mapFromGlobal(QCursor::pos())))
        GTEST_SKIP() << "the platform does not move the cursor";
    EXPECT_FALSE(button.IsHover());
    EXPECT_EQ(button.CurrentCell(), 2);
}

class ZVListBoxTest : public ::testing::Test {
protected:
    // Every test uses a 300 x 200 list with white background, black text and a pure blue
    // selection, so text can be told apart by brightness alone.
    void SetUp() override {
        list_.resize(300, 200);
        list_.SetBackgroundColor(Qt::white);
        list_.SetTextColor(Qt::black);
        list_.SetSelectionColor(QColor(0, 0, 255));
        list_.SetFocusStyle(false);
    }

    // Columns of the item's row that hold dark (text) pixels.
    std::pair<int, int> DarkColumns(int row) {
        // For each column from left to right, the first pixel in the row's area with an HSV value
        // below 100 marks the column dark and moves the scan to the next column; both results stay
        // -1 when the row has no dark pixel. White and the blue selection both have value 255, so
        // they never count as dark.
        const QImage shot = list_.viewport()->grab().toImage();
        const QRect area = list_.visualItemRect(list_.item(row));
        int first = -1;
        int last = -1;
        for (int x = 0; x < shot.width(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                if (shot.pixelColor(x, y).value() < 100) {
                    if (first < 0)
                        first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    CZVListBox list_;
};

TEST_F(ZVListBoxTest, AddedItemsAreOneLinePlusEighteenHigh) {
    // Items added through AddItem get a fixed height of one font line plus the extra, however long
    // their text is.
    const int expected = QFontMetrics(list_.font()).height() + CZVListBox::kAddedItemExtra;
    // AddItem returns the new row; the second call passes 2, which is read back later as the
    // record's icon index.
    EXPECT_EQ(list_.AddItem(QStringLiteral("first")), 0);
    EXPECT_EQ(
        list_.AddItem(QStringLiteral("a much longer text that would wrap in a narrow list"), 2), 1);
    EXPECT_EQ(list_.ItemHeight(0), expected);
    EXPECT_EQ(list_.ItemHeight(1), expected);
    list_.show();
    QApplication::processEvents();
    EXPECT_EQ(list_.visualItemRect(list_.item(1)).height(), expected);
    // The second row begins exactly at the first row's height, so rows are stacked from y = 0 with
    // no gap between them.
    EXPECT_EQ(list_.visualItemRect(list_.item(1)).top(), expected);

    const auto record = list_.Record(1);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->iconIndex, 2);
    EXPECT_EQ(record->userValue, 0);
    // Without an icon argument the icon index is -1.
    EXPECT_EQ(list_.Record(0)->iconIndex, -1);
}

TEST_F(ZVListBoxTest, MeasuredHeightWrapsAndRespectsIcons) {
    const QFontMetrics metrics(list_.font());
    // One line measures as its line height plus 4; sixty words cannot fit on one line in a
    // 300-pixel list, so they wrap to more than two lines.
    EXPECT_EQ(list_.MeasuredItemHeight(QStringLiteral("x")), metrics.height() + 4);
    const QString words = QStringLiteral("word ").repeated(60);
    EXPECT_GT(list_.MeasuredItemHeight(words), 2 * metrics.height());
    list_.SetIconList(QImage(64, 40, QImage::Format_BGR888), 16, 40);
    // With icons 40 pixels high, the icon height rather than the text line sets the measured
    // height: 40 + 4 + 4 = 48.
    EXPECT_EQ(list_.MeasuredItemHeight(QStringLiteral("x")), 40 + 4 + 4);
}

TEST_F(ZVListBoxTest, RecordsUserValuesDisabledFlagAndReset) {
    // An item added directly as a QListWidgetItem, bypassing AddItem, has no record until a user
    // value is set on it.
    QListWidgetItem* plain = new QListWidgetItem(QStringLiteral("no record"), &list_);
    (void)plain;
    EXPECT_FALSE(list_.Record(0).has_value());
    list_.SetItemUserValue(0, 77);
    ASSERT_TRUE(list_.Record(0).has_value());
    EXPECT_EQ(list_.Record(0)->userValue, 77);
    // The record created this way starts with icon index 0, unlike the -1 that AddItem gives.
    EXPECT_EQ(list_.Record(0)->iconIndex, 0); // a fresh record is zeroed
    list_.SetItemDisabled(0, true);
    EXPECT_TRUE(list_.IsItemDisabled(0));
    EXPECT_EQ(list_.Record(0)->userValue, 77);
    // Row 5 does not exist, so the call leaves the list unchanged.
    list_.SetItemUserValue(5, 1); // no such row: nothing happens
    list_.ResetContent();
    EXPECT_EQ(list_.count(), 0);
    // After the reset the list is empty, so row 0 has no record.
    EXPECT_FALSE(list_.Record(0).has_value());
}

TEST_F(ZVListBoxTest, CommaSplitsIntoTwoColumnsAndPlainTextStartsAtFifty) {
    // Text before the comma forms the right-aligned first column and text after it the second;
    // text with no comma is drawn from kPlainTextLeft.
    list_.AddItem(QStringLiteral("12,EVENT"));
    list_.AddItem(QStringLiteral("PLAIN"));
    list_.AddItem(QStringLiteral("3,SELECTED"));
    list_.setCurrentRow(2);
    list_.show();
    QApplication::processEvents();
    SaveShot(list_, "zv-list-box.png");

    const auto [headFirst, restLast] = DarkColumns(0);
    EXPECT_GE(headFirst, 50); // "12" is right-aligned against x = 80
    EXPECT_LT(headFirst, 80);
    EXPECT_GT(restLast, 80);
    const auto plain = DarkColumns(1);
    EXPECT_GE(plain.first, CZVListBox::kPlainTextLeft);

    // The selected row: the selection colour inside a rounded frame, white text, and the
    // background in the 2-pixel margin.
    const QImage shot = list_.viewport()->grab().toImage();
    const QRect selected = list_.visualItemRect(list_.item(2));
    // 20 pixels inside the selected row shows the selection colour, while its top-left corner
    // pixel shows the white background.
    EXPECT_EQ(shot.pixelColor(selected.left() + 20, selected.center().y()), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(selected.left(), selected.top()), QColor(Qt::white));
    EXPECT_EQ(shot.pixelColor(selected.center().x(), selected.top() + 2), QColor(Qt::black));
}

TEST(UiFontsTest, FiveFontsFromOneFamily) {
    // The five fonts have cells of 15, 16, 16, 18 and 20 pixels; each pixel size is the largest
    // whose line height still fits the cell, and it is always smaller than the cell.
    const auto fonts = UiFonts::Make(QStringLiteral("DejaVu Sans"));
    const std::array<int, 5> heights = {15, 16, 16, 18, 20};
    const std::array<int, 5> weights = {500, 400, 700, 700, 700};
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // The height is the cell: the line height fits it, one pixel more would not.
        const int lineHeight = QFontMetrics(fonts[i]).height();
        EXPECT_LE(lineHeight, heights[i]);
        QFont larger = fonts[i];
        larger.setPixelSize(fonts[i].pixelSize() + 1);
        EXPECT_GT(QFontMetrics(larger).height(), heights[i]);
        EXPECT_LT(fonts[i].pixelSize(), heights[i]);
        EXPECT_EQ(static_cast<int>(fonts[i].weight()), weights[i]);
    }
    // An index with no font (99) gives the same pixel size as font 0.
    EXPECT_EQ(UiFonts::Get(99).pixelSize(), UiFonts::Get(0).pixelSize());
}

} // namespace
} // namespace trevix
