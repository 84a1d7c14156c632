// The log layout's text panes: the information pane paints its rows where they belong with and
// without a fix, and the search panel lists what the button finds and reports the row clicked.
#include "telemetry/ui/PaneLogInfo.h"
#include "telemetry/ui/PaneLogSearch.h"

#include "app/ui/OutlinedText.h"
#include "app/ui/UiFonts.h"
#include "app/ui/ZVButton.h"
#include "recorder/RecorderTime.h"
#include "telemetry/LogInfoText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QtCore/qtestsupport_core.h>
#include <QtWidgets/qtestsupport_widgets.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#ifndef TREVIX_RUN_DIR
#define TREVIX_RUN_DIR TREVIX_BINARY_DIR "/run"
#endif

namespace trevix {
namespace {

// Converts local fields on a fixed day to epoch milliseconds. A failed conversion marks the test
// failed through EXPECT_TRUE.
std::int64_t LocalMs(int hour, int minute, int second) {
    std::int64_t seconds = 0;
    EXPECT_TRUE(LocalFieldsToSeconds(2024, 5, 19, hour, minute, second, seconds));
    return seconds * 1000;
}

// Sends a left press and then a release straight to the widget with sendEvent, so both are handled
// before the call returns. The release carries no held buttons.
void Click(QWidget& widget, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&widget, &event);
    }
}

// A text at x of a row whose top is y: left-aligned, right-aligned or centred on x.
struct Placed {
    QString text;
    int x;
    int y;
    // AlignRight puts the text's right edge one pixel left of x; AlignHCenter centres a 600-pixel
    // box on x.
    Qt::Alignment align = Qt::AlignLeft;
};

// The pane's picture as it should be: the background and each text outlined at its place; the
// labels (at the left edge) in the pane's font made to fit before the values.
QImage Expected(QSize size, const std::vector<Placed>& texts) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(50, 50, 50));
    QPainter painter(&image);
    // Values are painted in UiFonts::Get(2); labels use a fitted version of it.
    const QFont font = UiFonts::Get(2);
    // Labels are the texts placed at kLogInfoLabelX. FontFitting gets all of them together with
    // the width from the label column to the value column, less 2 pixels.
    std::vector<QString> labels;
    for (const Placed& placed : texts)
        if (placed.x == kLogInfoLabelX)
            labels.push_back(placed.text);
    const QFont labelFont = FontFitting(font, labels, kLogInfoValueX - kLogInfoLabelX - 2);
    // Each row box is the font's line height plus 2 pixels.
    const int height = QFontMetrics(font).height() + 2;
    for (const Placed& placed : texts) {
        painter.setFont(placed.x == kLogInfoLabelX ? labelFont : font);
        QRect rect(placed.x, placed.y, 600, height);
        // A worked example: AlignRight at 216 gives a 600-wide rect from -384 to 215. AlignHCenter
        // at 195 gives one from -105 to 494, centred at about 195.
        if (placed.align == Qt::AlignRight)
            rect.moveRight(placed.x - 1);
        else if (placed.align == Qt::AlignHCenter)
            rect.moveLeft(placed.x - 300);
        DrawOutlinedText(painter, rect, static_cast<int>(placed.align | Qt::AlignTop), placed.text,
                         QColor(200, 200, 200));
    }
    return image;
}

TEST(LogInfoPaneTest, PaintsTheRowsWithAndWithoutAFix) {
    // The callback halves the raw speed, so wSpeedRaw 40 is shown as "20 km/h [40]" at the right
    // edge.
    CPaneLogInfo pane([](int raw) { return raw / 2; });
    EXPECT_EQ(pane.objectName(), "LogInfo");
    EXPECT_TRUE(pane.isHidden());
    pane.resize(330, 130);

    LogSample sample;
    // The half second is added past 13:00:05, and the recorder row still shows :05.
    sample.llTime = LocalMs(13, 0, 5) + 500;
    sample.byGpsValid = 1;
    // The GPS row shows these fields directly, 04:00:05, while the recorder row shows local time.
    sample.stGpsTime = {2024, 5, 0, 19, 4, 0, 5, 0};
    // 35.5 degrees reads as 35° 30' 00.00" N, and 139.25 as 139° 15' 00.00" E.
    sample.dLat = 35.5;
    sample.dLon = 139.25;
    // 49.5 km/h appears as "50 ", and a course of 90 as [E].
    sample.fSpeed = 49.5f;
    sample.fCourse = 90.0f;
    sample.wSpeedRaw = 40;
    // "000123" is shown as ": 123" in the file row.
    pane.ShowSample(sample, "000123");
    const std::vector<Placed> labels = {{"EVENT File", 5, 2},
                                        {"Recorder Time", 5, 20},
                                        {"GPS Time", 5, 40},
                                        {"Latitude", 5, 60},
                                        {"Longitude", 5, 80},
                                        {"Speed", 5, 100},
                                        {":", 100, 60},
                                        {":", 100, 80},
                                        {": ", 100, 100},
                                        {"km/h", 137, 100},
                                        {"20 km/h [40]", 315, 100, Qt::AlignRight}};
    std::vector<Placed> withFix = labels;
    withFix.insert(
        withFix.end(),
        {{": 123", 100, 2},
         {": 2024.05.19 13:00:05", 100, 20},
         {": 2024.05.19 04:00:05", 100, 40},
         {QString::fromUtf8("  35\u02DA 30\u2019 00.00\u201D N"), 216, 60, Qt::AlignRight},
         {QString::fromUtf8("  139\u02DA 15\u2019 00.00\u201D E"), 216, 80, Qt::AlignRight},
         {"50 ", 135, 100, Qt::AlignRight},
         {"[E]", 195, 100, Qt::AlignHCenter}});
    // Render is compared pixel for pixel with the hand-built picture, then the on-screen grab with
    // Render, so painting and Render must agree.
    EXPECT_EQ(pane.Render(), Expected(pane.size(), withFix));
    EXPECT_EQ(pane.grab().toImage().convertToFormat(QImage::Format_RGB32), pane.Render());

    // Without a fix, the GPS time, position, speed and heading rows turn to dashes; the file and
    // recorder time rows keep their values.
    sample.byGpsValid = 0;
    pane.ShowSample(sample, "000123");
    std::vector<Placed> noFix = labels;
    noFix.insert(
        noFix.end(),
        {{": 123", 100, 2},
         {": 2024.05.19 13:00:05", 100, 20},
         {": ----.--.-- --:--:--", 100, 40},
         {QString::fromUtf8("  --\u02DA --\u2019 --.--\u201D N"), 216, 60, Qt::AlignRight},
         {QString::fromUtf8("  ---\u02DA --\u2019 --.--\u201D E"), 216, 80, Qt::AlignRight},
         {"- ", 135, 100, Qt::AlignRight},
         {"[-]", 195, 100, Qt::AlignHCenter}});
    EXPECT_EQ(pane.Render(), Expected(pane.size(), noFix));
}

// One object serves as both the pane's source and its listener. It holds two logs of one-second
// samples with fGz 1.0, and one list entry with phase 3 and code 1 at 13:00:03.400, which appears
// as the G-Sensor row.
class FakeLogs final : public ILogSearchSource, public ILogSearchListener {
public:
    FakeLogs() {
        AddLog({65, 70, 55, 62}, LocalMs(13, 0, 0));
        AddLog({30, 80}, LocalMs(14, 0, 0));
        GSensorSample event;
        event.timeMs = LocalMs(13, 0, 3) + 400;
        event.phase = 3;
        event.eventCode = 1;
        list.push_back(event);
    }
    std::span<const CInfoLogFile> LogFiles() const override { return logs; }
    std::span<const GSensorSample> ListSamples() const override { return list; }
    void OnLogResultSelected(int file, int sample) override { selected.emplace_back(file, sample); }

    std::vector<CInfoLogFile> logs;
    std::vector<GSensorSample> list;
    std::vector<std::pair<int, int>> selected;

private:
    void AddLog(const std::vector<float>& speeds, std::int64_t start) {
        CInfoLogFile log;
        for (const float speed : speeds) {
            LogSample sample;
            sample.llTime = start + static_cast<std::int64_t>(log.m_pSamples.size()) * 1000;
            sample.byGpsValid = 1;
            sample.fSpeed = speed;
            sample.fGz = 1.0f;
            log.m_pSamples.push_back(sample);
        }
        log.m_nSampleCount = static_cast<int>(speeds.size());
        logs.push_back(std::move(log));
    }
};

std::vector<QString> RowTexts(const QTableWidget& list, int row) {
    std::vector<QString> texts;
    for (int column = 0; column < list.columnCount(); ++column)
        texts.push_back(list.item(row, column)->text());
    return texts;
}

class LogSearchPaneTest : public ::testing::Test {
protected:
    // Both interfaces come from logs, which is declared before pane, so it is built first and
    // outlives the pane.
    LogSearchPaneTest() : pane(logs, logs) { pane.resize(360, 400); }

    FakeLogs logs;
    CPaneLogSearch pane;
};

TEST_F(LogSearchPaneTest, ListsTheSpeedEdgesAndReportsTheClickedRow) {
    EXPECT_EQ(pane.objectName(), "LogSearch");
    EXPECT_TRUE(pane.isHidden());
    const std::vector<std::pair<int, bool>> ticks = {
        {1101, true}, {1102, false}, {1, false}, {2, false}, {3, false}};
    for (const auto& [id, ticked] : ticks)
        EXPECT_EQ(pane.findChild<QCheckBox*>(QStringLiteral("Check%1").arg(id))->isChecked(),
                  ticked);
    for (const int id : {1097, 1098, 1099, 1100})
        EXPECT_EQ(pane.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(id))->text(),
                  id == 1097 ? "60" : "0.40");
    auto* list = pane.findChild<QTableWidget*>(QStringLiteral("List1095"));
    ASSERT_NE(list, nullptr);
    // The hidden third column holds each row's sample number: 3 for the G-Sensor row and 1 for the
    // last row, the same numbers reported on click.
    EXPECT_TRUE(list->isColumnHidden(2));

    // The skin must give the search button a picture before it is clicked.
    ASSERT_TRUE(pane.LoadSkin(std::filesystem::path(TREVIX_RUN_DIR) / "trevix.dsc"));
    auto* button = pane.findChild<CZVButton*>(QStringLiteral("Button1096"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Picture().isNull());
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Runs the search with the default ticks and thresholds checked above.
    Click(*button, QPoint(3, 3));

    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(RowTexts(*list, 0), (std::vector<QString>{"1", "2024/05/19 13:00:00", "0", ""}));
    EXPECT_EQ(RowTexts(*list, 1),
              (std::vector<QString>{"2", "2024/05/19 13:00:03", "3", "G-Sensor"}));
    EXPECT_EQ(RowTexts(*list, 2), (std::vector<QString>{"3", "2024/05/19 14:00:01", "1", ""}));

    // Clicks go to the viewport, which takes the table's mouse input. The third row reports file
    // 1, sample 1; the G-Sensor row reports file 0, sample 3, the sample at 13:00:03 in the first
    // log.
    Click(*list->viewport(), list->visualItemRect(list->item(2, 1)).center());
    Click(*list->viewport(), list->visualItemRect(list->item(1, 3)).center());
    EXPECT_EQ(logs.selected, (std::vector<std::pair<int, int>>{{1, 1}, {0, 3}}));
    // Clearing removes the rows without reporting another selection.
    pane.ClearResults();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(logs.selected.size(), 2u);
}

TEST_F(LogSearchPaneTest, EmptyThresholdsAreFilledAndUnreadableOnesReadAsZero) {
    // Speed is off and G-sensor X and Y are on. The empty X edit is refilled as 0.00 and the empty
    // speed edit as 0, while "." is kept as typed and read as zero.
    pane.CheckBox(CPaneLogSearch::kSpeedCheck).setChecked(false);
    pane.CheckBox(CPaneLogSearch::kGSensorCheck).setChecked(true);
    pane.CheckBox(CPaneLogSearch::kXCheck).setChecked(true);
    pane.CheckBox(CPaneLogSearch::kYCheck).setChecked(true);
    pane.Edit(CPaneLogSearch::kXEdit).clear();
    pane.Edit(CPaneLogSearch::kYEdit).setText(".");
    pane.Edit(CPaneLogSearch::kSpeedEdit).clear();
    pane.Search();
    EXPECT_EQ(pane.Edit(CPaneLogSearch::kXEdit).text(), "0.00");
    EXPECT_EQ(pane.Edit(CPaneLogSearch::kYEdit).text(), ".");
    EXPECT_EQ(pane.Edit(CPaneLogSearch::kSpeedEdit).text(), "0");
    // The two logs hold 4 + 2 samples, so all six match.
    EXPECT_EQ(pane.ResultList().rowCount(), 6); // every sample reaches 0 g on X and Y
}

} // namespace
} // namespace trevix
