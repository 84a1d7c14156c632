// The key table of the started viewer through the X server itself: after a click on any kind of
// child of the main window (a video pane drawn through OpenGL, a list, the graph's place, a slide
// bar, a button) every key of the table reaches the panel's command handler.
#include "app/ui/ZVButton.h"
#include "control/ui/ZVSlideBar.h"
#include "telemetry/ui/GSensorControl.h"
#include "telemetry/ui/GSensorGraph.h"
#include "telemetry/ui/WndGSensor.h"
#include "tests/ui/PlaybackInFrame.h"
#include "tests/ui/XInput.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

using namespace trevix;
using namespace trevix::test;

namespace {

// The real panel, whose key commands are caught instead of run while catching is on: what each
// command does is tested elsewhere, here only whether its key arrives.
class KeyCatchingPanel final : public IMainPanel {
public:
    KeyCatchingPanel(std::unique_ptr<CMainBackPanel> panel, bool& catching,
                     std::vector<int>& caught)
        : panel_(std::move(panel)), catching_(catching), caught_(caught) {}

    QWidget& Widget() override { return *panel_; }
    void OnPanelCommand(int commandId) override {
        if (catching_)
            caught_.push_back(commandId);
        else
            panel_->OnPanelCommand(commandId);
    }
    bool IsPaneEnlarged() const override { return panel_->IsPaneEnlarged(); }
    std::pair<int, int> VolumeRange() const override { return panel_->VolumeRange(); }
    void ShowVolume(int level) override { panel_->ShowVolume(level); }
    void ShowMute(bool soundOff) override { panel_->ShowMute(soundOff); }
    void DisableVolume() override { panel_->DisableVolume(); }
    void CloseFileList() override { panel_->CloseFileList(); }
    void OnKeyChannelFileChanged(int channel) override { panel_->OnKeyChannelFileChanged(channel); }
    ISearchView* SearchView() override { return panel_->SearchView(); }
    ILoadingView* LoadingView() override { return panel_->LoadingView(); }
    IPlayHost* PlayHost() override { return panel_->PlayHost(); }
    PlayControlViews PlayViews() override { return panel_->PlayViews(); }
    void ClearViews() override { panel_->ClearViews(); }
    void SetTimeRange(std::int64_t start, std::int64_t end, std::int64_t current) override {
        panel_->SetTimeRange(start, end, current);
    }
    CLoadedRecordings& Recordings() override { return panel_->Recordings(); }
    IPaneView* PaneView() override { return panel_->PaneView(); }

private:
    std::unique_ptr<CMainBackPanel> panel_;
    bool& catching_;
    std::vector<int>& caught_;
};

// Notes the objects a mouse press reaches (the window first, then the widget).
class PressWatcher final : public QObject {
public:
    PressWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~PressWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<QObject*> pressed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            pressed.push_back(watched);
        return false;
    }
};

class MainFrameKeysTest : public PlaybackInFrameTest {
protected:
    void SetUp() override {
        wrapPanel_ = [this](std::unique_ptr<CMainBackPanel> panel) -> std::unique_ptr<IMainPanel> {
            return std::make_unique<KeyCatchingPanel>(std::move(panel), catching_, caught_);
        };
        PlaybackInFrameTest::SetUp();
    }

    // A click of the X server's pointer on a child; true when the press reached it (another
    // test's window may lie above the viewer for a moment).
    bool ClickOn(XInput& input, QWidget& child, QPoint at) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            frame_->raise();
            WaitUntil([] { return false; }, 50);
            PressWatcher watcher;
            input.Click(child.mapToGlobal(at));
            const QWindow* surface =
                &child == &Panes().Pane(0) ? Panes().Pane(0).SurfaceWindow() : nullptr;
            for (QObject* reached : watcher.pressed)
                if (reached == surface || reached == &child)
                    return true;
        }
        return false;
    }

    bool catching_ = false;
    std::vector<int> caught_;
};

} // namespace

TEST_F(MainFrameKeysTest, EveryKeyOfTheTableArrivesAfterAClickOnAnyChildOfTheWindow) {
    XInput input;
    if (!input.Available() || QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the X server's test extension";
    Restart(0, /*openGlPanes=*/true);
    std::vector<int> everyCommand;
    for (const AcceleratorKey& key : AcceleratorTable())
        everyCommand.push_back(key.command);

    CListEvent& list = Window().List(SearchList::Event);
    struct Child {
        const char* name;
        QWidget* widget;
        QPoint at;
    };
    const std::vector<Child> children = {
        {"video pane", &Panes().Pane(0), Panes().Pane(0).rect().center()},
        {"list", list.viewport(), list.visualItemRect(list.topLevelItem(0)).center()},
        {"graph", &panel_->GSensorWindow()->Control().Graph(),
         panel_->GSensorWindow()->Control().Graph().rect().center()},
        {"slide bar", panel_->TimeBar(), panel_->TimeBar()->rect().center()},
        {"button", panel_->Button(cmd::kPause), panel_->Button(cmd::kPause)->rect().center()},
    };
    // Another window of the desktop, which has the keyboard before each click.
    QWidget elsewhere(nullptr, Qt::Window);
    elsewhere.setGeometry(0, 0, 60, 60);
    elsewhere.show();

    for (const Child& child : children) {
        elsewhere.activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &elsewhere; }, 3000));
        ASSERT_TRUE(ClickOn(input, *child.widget, child.at)) << child.name;
        WaitUntil([&] { return QApplication::activeWindow() == frame_; }, 1500);

        caught_.clear();
        catching_ = true;
        for (const AcceleratorKey& key : AcceleratorTable())
            ASSERT_TRUE(input.Press(key.keys[0])) << key.keys.toString().toStdString();
        // A loaded machine may take the last keys a little later.
        WaitUntil([&] { return caught_.size() >= everyCommand.size(); }, 1000);
        catching_ = false;
        EXPECT_EQ(caught_, everyCommand) << "after a click on the " << child.name;
        const QWindow* surface = Panes().Pane(0).SurfaceWindow();
        EXPECT_TRUE(surface == nullptr || QGuiApplication::focusWindow() != surface);
    }
}
