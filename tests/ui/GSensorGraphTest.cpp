// The G-sensor graph on a generated event recording with a shock: where the curve and the
// trigger line are painted, what a drag of the cursor with the mouse seeks to, that a cursor
// move does not redraw the graph's picture, and how the G-sensor window routes seeks and times.
#include "telemetry/ui/WndGSensor.h"

#include "app/RecordingKind.h"
#include "recorder/DriveRecInfo.h"
#include "tests/support/TempDir.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"
#include "tools/mkcard/WallClock.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

namespace trevix {
namespace {

struct Seek {
    int index;
    bool released;
};

class RecordingListener : public IGraphListener {
public:
    void OnGraphPressed() override { ++presses; }
    void OnGraphSeek(int index, bool released) override { seeks.push_back({index, released}); }
    void OnGraphGotoFirst() override { ++gotoFirst; }
    int presses = 0;
    int gotoFirst = 0;
    std::vector<Seek> seeks;
};

class FakeHost : public IGSensorWindowHost {
public:
    int LoadedKind() const override { return kind; }
    void StopPlayback() override { ++stops; }
    void StopLogPlayback() override { ++logStops; }
    bool IsThumbnailLayout() const override { return false; }
    void GotoTime(std::int64_t ms, bool useReference) override {
        gotoMs = ms;
        gotoReference = useReference;
    }
    void FillThumbnailsAt(std::int64_t) override {}
    void SelectLogSampleAt(std::int64_t ms) override { logSampleMs = ms; }
    void ResetLogViewsShort() override {}
    void RefreshMap() override { ++mapRefreshes; }
    void GotoRecordingStart() override { ++starts; }

    int kind = kLoadedEvent;
    int stops = 0, logStops = 0, mapRefreshes = 0, starts = 0;
    std::int64_t gotoMs = -1, logSampleMs = -1;
    bool gotoReference = false;
};

// The control's graph: 660 x 120 gives a graph client area of 618 x 92 (4 bands of 23 pixels
// at +-2 g).
constexpr int kControlWidth = 660;
constexpr int kControlHeight = 120;
constexpr int kClientWidth = 618;
constexpr int kPixelsPerG = 23;
constexpr int kZeroY = 46;

class GSensorGraphTest : public ::testing::Test {
protected:
    // The control holding the test recording, on the display.
    void ShowWithTheRecording(CGSensorControl& control) {
        control.resize(kControlWidth, kControlHeight);
        control.LoadEvent(recording_, 0, FirstMs());
        control.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    }

    static void SetUpTestSuite() {
        card_ = std::make_unique<test::TempDir>();
        mkcard::CardDesc desc;
        ASSERT_EQ(mkcard::ApplyDescText("start 2024-05-17 09:30:00\nlogs none\n"
                                        "event pre=5 post=5 code=1 codec=jpeg size=360x240 "
                                        "fps=10 channels=1 audio=none\n",
                                        desc),
                  "");
        written_ = std::make_unique<mkcard::WrittenCard>(mkcard::WriteCard(desc, card_->Path()));
        ASSERT_TRUE(written_->Ok()) << written_->error;
    }
    static void TearDownTestSuite() {
        written_.reset();
        card_.reset();
    }

    void SetUp() override {
        const mkcard::WrittenChannel* front = written_->recordings.at(0).Channel(0);
        ASSERT_NE(front, nullptr);
        frames_ = &front->frames;
        CBasicLoadProgress progress;
        ASSERT_TRUE(recording_.StartLoadEvent(front->data.string(), &progress));
        recording_.WaitForLoad();
        ASSERT_NE(progress.LoadState(), kLoadStateFailed);
    }

    static std::int64_t Ms(const mkcard::WrittenFrame& frame) {
        return ToRecorderMs(mkcard::ToSystemTime(frame.fields.wallMs));
    }
    std::int64_t FirstMs() const { return Ms(frames_->front()); }
    std::int64_t SpanMs() const { return Ms(frames_->back()) - FirstMs(); }
    int XOf(std::int64_t ms) const {
        return static_cast<int>((ms - FirstMs()) * (kClientWidth - 1) / SpanMs());
    }
    // The written frame at or before ms.
    int FrameAt(std::int64_t ms) const {
        int index = 0;
        for (std::size_t i = 0; i < frames_->size(); ++i)
            if (Ms((*frames_)[i]) <= ms)
                index = static_cast<int>(i);
        return index;
    }

    static void Drag(QWidget& graph, int fromX, int toX) {
        const int y = graph.height() / 2;
        QTest::mousePress(&graph, Qt::LeftButton, {}, QPoint(fromX, y));
        QTest::mouseMove(&graph, QPoint((fromX + toX) / 2, y));
        QTest::mouseMove(&graph, QPoint(toX, y));
        QTest::mouseRelease(&graph, Qt::LeftButton, {}, QPoint(toX, y));
        QApplication::processEvents();
    }

    static std::unique_ptr<test::TempDir> card_;
    static std::unique_ptr<mkcard::WrittenCard> written_;
    const std::vector<mkcard::WrittenFrame>* frames_ = nullptr;
    CDriveRecInfo recording_;
};

std::unique_ptr<test::TempDir> GSensorGraphTest::card_;
std::unique_ptr<mkcard::WrittenCard> GSensorGraphTest::written_;

TEST_F(GSensorGraphTest, CurveAndTriggerLineSitWhereTheirValuesAndTimesSay) {
    RecordingListener listener;
    CGSensorControl control(listener);
    control.resize(kControlWidth, kControlHeight);
    control.SetScale(2);
    control.LoadEvent(recording_, 0, FirstMs());
    const QImage picture = control.Graph().grab().toImage();

    // The shock's strongest X value.
    const auto strongest =
        std::max_element(frames_->begin(), frames_->end(), [](const auto& a, const auto& b) {
            return std::abs(a.fields.gx) < std::abs(b.fields.gx);
        });
    ASSERT_GT(std::abs(strongest->fields.gx), 500); // a shock of more than 0.5 g
    const int x = XOf(Ms(*strongest));
    const int y =
        std::clamp(kZeroY - static_cast<int>(strongest->fields.gx / 1000.0 * kPixelsPerG), 0, 91);
    EXPECT_EQ(picture.pixelColor(1 + x, 1 + y), QColor(255, 0, 0)) << x << "," << y;
    // At every scale a of +-a g the client height splits into 2a bands of whole pixels.
    const int clientHeight = control.Graph().height() - 2;
    for (const int scale : {1, 3, 4}) {
        control.SetScale(scale);
        const int pixelsPerG = clientHeight / (2 * scale);
        const int scaledY = std::clamp(
            scale * pixelsPerG - static_cast<int>(strongest->fields.gx / 1000.0 * pixelsPerG), 0,
            clientHeight - 1);
        EXPECT_EQ(control.Graph().grab().toImage().pixelColor(1 + x, 1 + scaledY),
                  QColor(255, 0, 0))
            << "scale " << scale;
    }

    // The trigger: the first picture from the trigger on, as a dotted black line.
    const auto trigger = std::find_if(frames_->begin(), frames_->end(), [](const auto& frame) {
        return frame.fields.phase == mkcard::Phase::FromTrigger;
    });
    ASSERT_NE(trigger, frames_->end());
    const auto blackInColumn = [&](int column) {
        int count = 0;
        for (int row = 1; row < 1 + kZeroY; ++row)
            count += picture.pixelColor(1 + column, row) == QColor(0, 0, 0);
        return count;
    };
    EXPECT_GE(blackInColumn(XOf(Ms(*trigger))), 10);
    EXPECT_EQ(blackInColumn(XOf(Ms(*trigger)) - 20), 0);
}

TEST_F(GSensorGraphTest, DraggingTheCursorSeeksToTheSampleUnderIt) {
    RecordingListener listener;
    CGSensorControl control(listener);
    ShowWithTheRecording(control);
    QWidget& graph = control.Graph();

    // The cursor starts on the first sample at x = 0 (the graph's border is one pixel).
    Drag(graph, 1 + 1, 1 + 300);
    EXPECT_EQ(listener.presses, 1);
    ASSERT_FALSE(listener.seeks.empty());
    EXPECT_TRUE(listener.seeks.back().released);
    const std::int64_t timeAt300 = FirstMs() + 300 * SpanMs() / (kClientWidth - 1);
    EXPECT_EQ(listener.seeks.back().index, FrameAt(timeAt300));

    // Past the right edge: the last sample.
    Drag(graph, 1 + 300, graph.width() + 40);
    EXPECT_TRUE(listener.seeks.back().released);
    EXPECT_EQ(listener.seeks.back().index, static_cast<int>(frames_->size()) - 1);

    // A press away from the cursor stops playback but does not seek.
    const std::size_t seeks = listener.seeks.size();
    Drag(graph, 1 + 100, 1 + 200);
    EXPECT_EQ(listener.presses, 3);
    EXPECT_EQ(listener.seeks.size(), seeks);
}

TEST_F(GSensorGraphTest, MovingTheCursorRepaintsOnlyTheCursor) {
    RecordingListener listener;
    CGSensorControl control(listener);
    ShowWithTheRecording(control);
    QApplication::processEvents();
    const CGSensorGraph& graph = control.Graph();
    const int draws = graph.PictureDraws();

    control.Select(50, true);
    QApplication::processEvents();
    const int paints = graph.PaintCount();
    EXPECT_EQ(graph.CursorX(), XOf(Ms((*frames_)[50])));
    control.Select(50, true); // a playback tick on the same pixel
    QApplication::processEvents();
    EXPECT_EQ(graph.PaintCount(), paints);
    EXPECT_EQ(graph.PictureDraws(), draws);
    control.ZoomOut(); // a new scale draws the picture anew
    QApplication::processEvents();
    EXPECT_EQ(graph.PictureDraws(), draws + 1);
}

TEST_F(GSensorGraphTest, WindowRoutesSeeksAndFollowsTimesFromAnyThread) {
    FakeHost host;
    CWndGSensor window(host);
    window.resize(kControlWidth, kControlHeight);
    window.ShowEventRecording(recording_, 0, FirstMs());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Times from the play clock's thread: the last one wins.
    std::thread clock([&] {
        for (int i = 0; i <= 40; ++i)
            window.SetTime(Ms((*frames_)[static_cast<std::size_t>(i)]));
    });
    clock.join();
    QApplication::processEvents();
    EXPECT_EQ(window.Control().Current(), 40);

    QWidget& graph = window.Control().Graph();
    const int cursor = window.Control().Graph().CursorX();
    Drag(graph, 1 + cursor, 1 + 500);
    const int expected = FrameAt(FirstMs() + 500 * SpanMs() / (kClientWidth - 1));
    EXPECT_EQ(host.gotoMs, Ms((*frames_)[static_cast<std::size_t>(expected)]));
    EXPECT_TRUE(host.gotoReference);
    EXPECT_GE(host.stops, 2); // the press and the seek
    EXPECT_GE(host.mapRefreshes, 1);

    // A right click on the cursor goes to the recording's first picture.
    const int at = window.Control().Graph().CursorX();
    QTest::mouseClick(&graph, Qt::RightButton, {}, QPoint(1 + at, 20));
    QApplication::processEvents();
    EXPECT_EQ(host.starts, 1);

    // A log list: the window of 60 samples around the index, cursor on it.
    std::vector<GSensorSample> log(200);
    for (int i = 0; i < 200; ++i)
        log[static_cast<std::size_t>(i)].timeMs = FirstMs() + i * 1000LL;
    window.ShowLogWindow(log, 100);
    EXPECT_EQ(window.Control().Samples().size(), 60u);
    EXPECT_EQ(window.Control().Current(), 29);
    EXPECT_EQ(window.Control().Mode(), kLoadedLog);
    window.Clear();
    EXPECT_TRUE(window.Control().Samples().empty());
    EXPECT_EQ(window.Control().Current(), -1);
}

} // namespace
} // namespace trevix
