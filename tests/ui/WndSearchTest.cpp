// The file-list window driven as a user would: a generated card scanned into its lists, header
// clicks, row clicks, Check All / UnCheck All, tabs, loads through the loading window with
// progress and cancel, Close, the recording event list, a screenshot, and the line about damaged
// files.
#include "tests/ui/ScreenGrab.h"
#include "tests/ui/WndSearchTestSupport.h"

#include "app/ui/ZVButton.h"
#include "app/ui/ZVListBox.h"
#include "catalogue/ui/DamageLine.h"
#include "catalogue/ui/DlgDamagedFiles.h"
#include "recorder/RecorderTime.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace trevix::test {
namespace {

using namespace wndsearch;

// Every recording line of the card description ends with these picture settings, so the generated
// recordings share one frame rate and frame size and carry no audio.
constexpr const char* kPicture = " fps=1 size=360x240 audio=none";

// Builds one recording line of the card description: the given text, the picture settings, then a
// newline. The memo and log lines in CardFolder are written without it.
std::string Line(const std::string& text) {
    return text + kPicture + "\n";
}

// Clicks the middle of a column's header section, in the header viewport's coordinates, so the
// list's own header-click handling runs, as it would for a user. For example, a section at
// viewport position 0 that is 70 wide is clicked at x = 35, halfway down the header.
void ClickHeader(CListEvent& list, int column) {
    QHeaderView* header = list.header();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    Click(*header->viewport(), QPoint(x, header->height() / 2));
}

// Gives the cell's rectangle in the list viewport's coordinates, which is what a Click on the
// viewport expects.
QRect CellRect(CListEvent& list, int row, int column) {
    return list.visualRect(list.model()->index(row, column));
}

// Uses isHidden rather than isVisible, so a widget counts as shown by its own hidden flag even
// while an ancestor is hidden. A null widget counts as not shown.
bool Shown(const QWidget* widget) {
    return widget != nullptr && !widget->isHidden();
}

// Collects one column's texts in the order the rows are drawn, so comparing a snapshot taken
// before a sort with one taken after shows how the rows moved.
std::vector<std::string> Column(const CListEvent& list, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < list.RowCount(); ++row)
        texts.push_back(list.Text(row, column).toStdString());
    return texts;
}

// A card with three events, twelve back-to-back normal files, a normal file 15 s after them,
// two memos and two logs; written once for all tests (a scan only reads it).
const TempDir& CardFolder() {
    // The function-local static is created on the first call and lives until the program exits, so
    // every test scans the same folder.
    static const TempDir dir;
    // The lambda is run once, at the first call, so the card is written a single time however many
    // tests call CardFolder. The first normal run spans 1000 + 12 × 60 = 1720 s, so the file at
    // 1735 starts 15 s after that run ends.
    static const bool written = [] {
        WriteTestCard(dir, Line("event start=0 code=1") + Line("event start=100 code=2") +
                               Line("event start=200 code=1") +
                               Line("normal start=1000 files=12 seconds=60") +
                               Line("normal start=1735 files=1 seconds=60") +
                               "memo size=720x480 seconds=1\nmemo size=720x480 seconds=1\n"
                               "log start=0 seconds=120\nlog start=3000 seconds=90\n");
        return true;
    }();
    EXPECT_TRUE(written);
    return dir;
}

// Gives each test a fresh fixture and window, scanned from the shared card and shown, with the
// loading window already gone before the test body starts.
struct ScannedCard {
    SearchWindowFixture f;

    // The order matters: scan first, then show the window, then wait. The wait checks both that
    // the window is visible and that the loading window has hidden.
    ScannedCard() {
        EXPECT_TRUE(f.Scan(CardFolder()));
        f.window.show();
        CDlgLoading& loading = f.window.LoadingWindow();
        loading.StopHideTimer();
        // The scan's end hides the loading window after its call returned.
        EXPECT_TRUE(WaitUntil([&] { return f.window.isVisible() && !loading.isVisible(); }));
    }
};

} // namespace

TEST(WndSearchLists, ScanFillsTheFourListsWithTheirColumns) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    CListEvent& events = window.List(SearchList::Event);
    ASSERT_EQ(events.RowCount(), 3);
    EXPECT_EQ(events.columnCount(), 6);
    // A width of 0 means the column must be hidden; only non-zero widths are compared. For
    // example, column 1 must be 170 wide, and columns 3 to 5 must be hidden.
    const std::array<int, 6> widths = {70, 170, 80, 0, 0, 0};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(events.isColumnHidden(c), widths[static_cast<std::size_t>(c)] == 0) << c;
        if (widths[static_cast<std::size_t>(c)] != 0) {
            EXPECT_EQ(events.columnWidth(c), widths[static_cast<std::size_t>(c)]) << c;
        }
    }
    EXPECT_EQ(events.headerItem()->text(0).toStdString(), "No.");
    EXPECT_EQ(events.headerItem()->text(1).toStdString(), "EVENT File");
    EXPECT_EQ(events.headerItem()->text(2).toStdString(), "Type");
    // The hidden path column holds the scan's paths in scan order.
    EXPECT_EQ(Column(events, 3), window.Paths(SearchList::Event));
    EXPECT_EQ(window.List(SearchList::Memo).columnCount(), 4);
    EXPECT_EQ(window.List(SearchList::Memo).RowCount(), 2);
    EXPECT_EQ(window.List(SearchList::Log).RowCount(), 2);
    EXPECT_EQ(window.List(SearchList::Log).headerItem()->text(1).toStdString(), "LOG File");

    // Twelve back-to-back minutes are one row; the file 15 s after them opens a second one.
    CListEvent& normal = window.List(SearchList::Normal);
    ASSERT_EQ(normal.RowCount(), 2);
    // The bracketed count is the number of files merged into the row. The message after << prints
    // the actual text if the check fails.
    EXPECT_TRUE(normal.Text(0, 0).endsWith(" [12]")) << normal.Text(0, 0).toStdString();
    // Twelve 60-second files give the "12 Min" duration.
    EXPECT_EQ(normal.Text(0, 2).toStdString(), "12 Min");
    EXPECT_TRUE(normal.Text(1, 0).endsWith(" [1]"));
    EXPECT_EQ(normal.Text(0, 3).toStdString(), window.Paths(SearchList::Normal).front());
    // 13 is the twelve files of the first row plus the one file of the second row, so the groups
    // are counted per file and not per row.
    EXPECT_EQ(window.NormalGroups().size(), 13u);

    // The event list is shown with its tab pressed; the loaded state's controls are hidden.
    EXPECT_EQ(window.VisibleList(), SearchList::Event);
    EXPECT_TRUE(window.Button(kTabEvent)->IsSelected());
    EXPECT_FALSE(window.Button(kTabLog)->IsSelected());
    EXPECT_TRUE(Shown(window.Button(kLoad)));
    EXPECT_TRUE(Shown(window.Button(kCheckAll)));
    EXPECT_FALSE(Shown(window.Button(kClose)));
    EXPECT_FALSE(Shown(window.Button(kUncheckAll)));
    EXPECT_FALSE(Shown(window.Button(kEventListToggle)));
    EXPECT_FALSE(Shown(&window.LoadedList()));
    // The tooltip names both recording kinds that the one Load button handles.
    EXPECT_EQ(window.Button(kLoad)->toolTip().toStdString(), "Load Event/Log");
}

TEST(WndSearchLists, ScanFinishedHidesTheLoadingWindowAfterTheCall) {
    ScannedCard card;
    CDlgLoading& loading = card.f.window.LoadingWindow();
    loading.Show();
    card.f.window.PostScanFinished();
    EXPECT_TRUE(loading.isVisible());
    EXPECT_TRUE(WaitUntil([&] { return !loading.isVisible(); }));
}

TEST(WndSearchSort, HeaderClicksSortAndRowsKeepTickAndSelection) {
    ScannedCard card;
    CListEvent& events = card.f.window.List(SearchList::Event);
    // Snapshot of the numbers before any click. Later orders are compared with it and with its
    // reverse.
    const std::vector<std::string> numbers = Column(events, 0);
    // Row 0 is both ticked and selected, so the checks after each sort show that tick and
    // selection move with their row.
    events.SetChecked(0, true);
    events.topLevelItem(0)->setSelected(true);

    ClickHeader(events, 0); // fresh list: column 0 ascending, so this sorts descending
    EXPECT_FALSE(events.SortState().ascending);
    EXPECT_EQ(Column(events, 0), std::vector<std::string>(numbers.rbegin(), numbers.rend()));
    // With three rows, reversing the order moves the first row to index 2, and its tick moves with
    // it.
    EXPECT_TRUE(events.IsChecked(2));
    EXPECT_TRUE(events.topLevelItem(2)->isSelected());
    EXPECT_FALSE(events.IsChecked(0));

    // A second click on the same column flips the order back to ascending and restores the
    // snapshot.
    ClickHeader(events, 0);
    EXPECT_TRUE(events.SortState().ascending);
    EXPECT_EQ(Column(events, 0), numbers);
    EXPECT_TRUE(events.IsChecked(0));

    // Type: two "G-Sensor"-type rows keep ascending numbers among themselves either way.
    ClickHeader(events, 2);
    ClickHeader(events, 2);
    EXPECT_FALSE(events.SortState().ascending);
    const std::vector<std::string> types = Column(events, 2);
    const std::vector<std::string> sorted = Column(events, 0);
    for (std::size_t k = 1; k < types.size(); ++k)
        if (types[k] == types[k - 1]) {
            // The numbers are text, so they are compared as doubles. Equal-type neighbours must
            // rise even though the sort itself is descending.
            EXPECT_LT(std::stod(sorted[k - 1]), std::stod(sorted[k]));
        }
}

// Header clicks on the log list change neither its rows nor its sort state, which stays column 0
// ascending. On the normal list, the duration column does not sort.
TEST(WndSearchSort, LogListAndNormalDurationNeverSort) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.OnTab(SearchList::Log);
    CListEvent& logs = window.List(SearchList::Log);
    const std::vector<std::string> before = Column(logs, 0);
    ClickHeader(logs, 0);
    ClickHeader(logs, 0);
    EXPECT_EQ(Column(logs, 0), before);
    EXPECT_EQ(logs.SortState().column, 0);
    EXPECT_TRUE(logs.SortState().ascending);

    window.OnTab(SearchList::Normal);
    CListEvent& normal = window.List(SearchList::Normal);
    const std::vector<std::string> rows = Column(normal, 0);
    // Clicking the duration column leaves both the rows and the sort column (still 0) as they
    // were.
    ClickHeader(normal, 2);
    EXPECT_EQ(Column(normal, 0), rows);
    EXPECT_EQ(normal.SortState().column, 0);
    // Padded to ten characters, "000016 [1]" lies before "00004 [12]": descending keeps them.
    ClickHeader(normal, 0);
    EXPECT_FALSE(normal.SortState().ascending);
    EXPECT_EQ(Column(normal, 0), (std::vector<std::string>{"4 [12]", "16 [1]"}));
    // The next click ascends again, and the padded texts then put the one-file row first.
    ClickHeader(normal, 0);
    EXPECT_EQ(Column(normal, 0), (std::vector<std::string>{"16 [1]", "4 [12]"}));
}

TEST(WndSearchTicks, ClickTogglesTheTickOutsideTheFirstColumnOnly) {
    ScannedCard card;
    CListEvent& events = card.f.window.List(SearchList::Event);
    // Row 1 starts unselected, so the clicks below test ticking on a row that was not selected
    // beforehand.
    ASSERT_FALSE(events.topLevelItem(1)->isSelected());
    // Clicks on columns 1 and 2 of the same row each toggle its tick: the first ticks it and the
    // second unticks it.
    Click(*events.viewport(), CellRect(events, 1, 1).center());
    EXPECT_TRUE(events.IsChecked(1));
    Click(*events.viewport(), CellRect(events, 1, 2).center());
    EXPECT_FALSE(events.IsChecked(1));
    // The first column's text area is left to the list's own check box handling.
    const QRect first = CellRect(events, 2, 0);
    // Clicking 4 px inside the right edge of column 0 lands in that column's text area, and row 2
    // stays unticked.
    Click(*events.viewport(), QPoint(first.right() - 4, first.center().y()));
    EXPECT_FALSE(events.IsChecked(2));

    // Clicks on the memo list stop the log playback first.
    card.f.window.OnTab(SearchList::Memo);
    CListEvent& memos = card.f.window.List(SearchList::Memo);
    Click(*memos.viewport(), CellRect(memos, 0, 1).center());
    EXPECT_TRUE(memos.IsChecked(0));
    // The memo click asks the host to stop the log playback exactly once.
    EXPECT_EQ(card.f.host.Count("stop log play"), 1);
}

TEST(WndSearchTicks, CheckAllAndUncheckAllWorkOnTheShownListAndSwapButtons) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.OnTab(SearchList::Log);
    EXPECT_EQ(window.VisibleList(), SearchList::Log);
    // Check All ticks only the shown list: both log rows get ticked and the event list stays
    // unticked. The button then swaps for UnCheck All.
    Click(*window.Button(kCheckAll));
    CListEvent& logs = window.List(SearchList::Log);
    EXPECT_EQ(logs.CheckedRows().size(), 2u);
    EXPECT_FALSE(window.List(SearchList::Event).AnyChecked());
    EXPECT_FALSE(Shown(window.Button(kCheckAll)));
    EXPECT_TRUE(Shown(window.Button(kUncheckAll)));

    // The shown list's own tab again changes nothing.
    window.OnTab(SearchList::Log);
    EXPECT_EQ(logs.CheckedRows().size(), 2u);
    EXPECT_TRUE(Shown(window.Button(kUncheckAll)));

    // Another tab matches the buttons to that list's ticks.
    window.OnTab(SearchList::Event);
    EXPECT_TRUE(Shown(window.Button(kCheckAll)));
    window.OnTab(SearchList::Log);
    EXPECT_TRUE(Shown(window.Button(kUncheckAll)));

    Click(*window.Button(kUncheckAll));
    EXPECT_FALSE(logs.AnyChecked());
    EXPECT_TRUE(Shown(window.Button(kCheckAll)));
    EXPECT_FALSE(Shown(window.Button(kUncheckAll)));
    // Unticking every row does not unload anything on the host.
    EXPECT_EQ(card.f.host.Count("unload all"), 0);
}

TEST(WndSearchLoad, TickedEventRowsLoadWithProgressAndCloseReturnsToTheLists) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    CDlgLoading& loading = window.LoadingWindow();
    CListEvent& events = window.List(SearchList::Event);
    events.SetChecked(0, true);
    events.SetChecked(2, true);
    // Each pair holds the loading window's progress position and its high value at the moment a
    // file starts.
    std::vector<std::pair<int, int>> seen; // progress position and high at each start
    std::vector<bool> visible;
    // onStart runs at each file start, so it captures the progress and visibility of the loading
    // window during the load, not after it.
    card.f.target.onStart = [&](int) {
        seen.emplace_back(loading.ProgressPos(), loading.ProgressHigh());
        visible.push_back(loading.isVisible());
    };

    Click(*window.Button(kLoad));
    EXPECT_EQ(card.f.target.started, (std::vector<std::string>{events.Text(0, 3).toStdString(),
                                                               events.Text(2, 3).toStdString()}));
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
    EXPECT_EQ(visible, (std::vector<bool>{true, true}));
    EXPECT_EQ(loading.ProgressPos(), 2);
    EXPECT_FALSE(loading.isVisible());
    EXPECT_TRUE(card.f.messages.shown.empty());
    EXPECT_EQ(card.f.host.loadedKind, kLoadedEvent);
    // After the load, the target's last selection is the first loaded recording.
    EXPECT_EQ(card.f.target.selected.back(), 0);
    EXPECT_EQ(card.f.host.Count("prepare load"), 1);

    // The loaded state: the list of loaded recordings instead of the tabs and lists.
    ASSERT_EQ(window.LoadedList().count(), 2);
    EXPECT_EQ(window.LoadedList().currentRow(), 0);
    // Filling the loaded list sets its current row to 0 without reporting a pick to the host. Only
    // the later setCurrentRow(1) reports one.
    EXPECT_TRUE(card.f.host.picked.empty()); // filling the list picks nothing
    EXPECT_TRUE(Shown(&window.LoadedList()));
    EXPECT_TRUE(Shown(window.Button(kClose)));
    EXPECT_TRUE(Shown(window.Button(kEventListToggle)));
    EXPECT_FALSE(Shown(window.Button(kLoad)));
    EXPECT_FALSE(Shown(window.Button(kTabEvent)));
    // In the loaded state no search list is shown, so VisibleList is empty.
    EXPECT_FALSE(window.VisibleList());

    window.LoadedList().setCurrentRow(1);
    EXPECT_EQ(card.f.host.picked, std::vector<int>{1});

    // Close, with the panel's UnloadAll running Close again: that nested run stops early.
    card.f.host.closeOnUnload = [&] { window.OnClose(); };
    Click(*window.Button(kClose));
    EXPECT_EQ(card.f.host.Count("unload all"), 1);
    EXPECT_EQ(card.f.host.loadedKind, kLoadedNone);
    EXPECT_EQ(window.VisibleList(), SearchList::Event);
    EXPECT_TRUE(Shown(window.Button(kLoad)));
    EXPECT_TRUE(Shown(window.Button(kTabNormal)));
    EXPECT_FALSE(Shown(window.Button(kClose)));
    EXPECT_FALSE(Shown(&window.LoadedList()));
    // Close returns to the event list and keeps its ticks, so the same rows can be loaded again.
    EXPECT_TRUE(events.IsChecked(0)); // the ticks stay for the next load
}

TEST(WndSearchLoad, CancelOnTheLoadingWindowStopsAfterTheWorkerFinished) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.List(SearchList::Event).SetAllChecked(true);
    // Each load takes 300 ms, so a cancel 20 ms after the dialog starts lands while the first file
    // is still loading.
    card.f.target.workMs = 300;
    QObject::connect(&window.LoadingWindow(), &CDlgLoading::fileDialogStarted, &window,
                     [&](CDlgLoading*) {
                         QTimer::singleShot(
                             20, &window, [&] { window.LoadingWindow().CancelButton()->click(); });
                     });
    int finishedAtMessage = -1;
    // Captures the worker's finished count at the moment the message appears. A value of 1 shows
    // that the cancel message waits for the running load to finish.
    card.f.messages.onMessage = [&] { finishedAtMessage = card.f.target.finishedLoads.load(); };
    window.OnLoad();
    ASSERT_EQ(card.f.messages.shown.size(), 1u);
    EXPECT_EQ(card.f.messages.shown[0].first, "EVENT File Loading");
    EXPECT_EQ(card.f.messages.shown[0].second, "Event Loading Cancel");
    EXPECT_EQ(finishedAtMessage, 1); // the one started load had finished
    EXPECT_EQ(card.f.target.started.size(), 1u);
    EXPECT_EQ(card.f.target.discarded, std::vector<int>{0});
    EXPECT_EQ(card.f.host.loadedKind, kLoadedNone);
    EXPECT_EQ(window.VisibleList(), SearchList::Event);
    EXPECT_FALSE(window.LoadingWindow().isVisible());
}

TEST(WndSearchLoad, FailureOfTheSecondFileAndNoTickedRowsAreReported) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    // With nothing ticked, Load only shows the message and starts no file.
    window.OnLoad();
    ASSERT_EQ(card.f.messages.shown.size(), 1u);
    EXPECT_EQ(card.f.messages.shown[0].second, "No Event is selected");
    EXPECT_TRUE(card.f.target.started.empty());

    CListEvent& events = window.List(SearchList::Event);
    events.SetAllChecked(true);
    card.f.target.failing.insert(events.Text(1, 3).toStdString());
    window.OnLoad();
    ASSERT_EQ(card.f.messages.shown.size(), 2u);
    EXPECT_EQ(card.f.messages.shown[1].second, "Event Loading Error");
    EXPECT_EQ(card.f.target.started.size(), 2u);
    EXPECT_EQ(card.f.host.loadedKind, kLoadedNone);
}

TEST(WndSearchLoad, NormalRowsLoadTheirGroupsFirstFile) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.OnTab(SearchList::Normal);
    // Row 1 is the one-file group at 1735 s. Its first file is the last path in scan order, and it
    // loads in normal mode.
    window.List(SearchList::Normal).SetChecked(1, true);
    window.OnLoad();
    ASSERT_EQ(card.f.target.started.size(), 1u);
    EXPECT_EQ(card.f.target.started[0], window.Paths(SearchList::Normal).back());
    EXPECT_EQ(card.f.target.modes, std::vector<int>{kLoadModeNormal});
    EXPECT_EQ(card.f.host.loadedKind, kLoadedNormal);
}

TEST(WndSearchLoad, LogLoadShowsTheWaitDialogAndTheLoadedLogList) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.OnTab(SearchList::Log);
    window.List(SearchList::Log).SetChecked(0, true);
    // The recorded calls are cleared so that only the calls of the log load are compared, in their
    // exact order.
    card.f.host.calls.clear();
    window.OnLoad();
    EXPECT_TRUE(card.f.messages.shown.empty());
    EXPECT_EQ(card.f.host.loadedKind, kLoadedLog);
    const std::vector<std::string> expected = {"prepare load", "prepare log views",
                                               "init log views", "finish log load"};
    EXPECT_EQ(card.f.host.calls, expected);
    EXPECT_TRUE(Shown(&window.LoadedLogList()));
    EXPECT_TRUE(Shown(window.Button(kClose)));
    EXPECT_FALSE(window.VisibleList());

    // Closing a log load resets the views once and returns to the log list with Load shown again.
    window.OnClose();
    EXPECT_EQ(card.f.host.Count("reset views"), 1);
    EXPECT_EQ(window.VisibleList(), SearchList::Log);
    EXPECT_TRUE(Shown(window.Button(kLoad)));
    EXPECT_FALSE(Shown(&window.LoadedLogList()));
    // A recording tab after a log load unloads it.
    window.OnTab(SearchList::Event);
    // Switching to a recording tab after the log load unloads everything once.
    EXPECT_EQ(card.f.host.Count("unload all"), 1);
}

TEST(WndSearchLoad, CancelDuringTheOnlyLogLoadIsReportedAfterTheWorkerFinished) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.OnTab(SearchList::Log);
    window.List(SearchList::Log).SetChecked(1, true);
    card.f.target.workMs = 300;
    QObject::connect(&window.LoadingWindow(), &CDlgLoading::fileDialogStarted, &window,
                     [&](CDlgLoading* dialog) {
                         // Only the log-mode dialog is cancelled; dialogs in other modes are left
                         // to run.
                         if (dialog->Mode() != kLoadModeLog)
                             return;
                         QTimer::singleShot(30, dialog, [dialog] {
                             EXPECT_TRUE(dialog->isVisible());
                             dialog->CancelButton()->click();
                         });
                     });
    int finishedAtMessage = -1;
    card.f.messages.onMessage = [&] { finishedAtMessage = card.f.target.finishedLoads.load(); };
    window.OnLoad();
    ASSERT_EQ(card.f.messages.shown.size(), 1u);
    EXPECT_EQ(card.f.messages.shown[0].second, "Log Loading Cancel");
    // As with the event cancel, the message appears only after the running log load has finished.
    EXPECT_EQ(finishedAtMessage, 1);
    EXPECT_EQ(card.f.host.loadedKind, kLoadedNone);
}

TEST(WndSearchLoad, MemoLoadShowsTheFirstMemoAndDisablesThePlayButtons) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.OnTab(SearchList::Memo);
    window.List(SearchList::Memo).SetAllChecked(true);
    window.OnLoad();
    EXPECT_EQ(card.f.host.loadedKind, kLoadedMemo);
    ASSERT_EQ(window.LoadedList().count(), 2);
    const QString line = window.LoadedList().item(0)->text();
    EXPECT_TRUE(line.endsWith("  [5 sec]")) << line.toStdString();
    EXPECT_TRUE(line.startsWith(" " + window.List(SearchList::Memo).Text(0, 0) + ",  "));
    ASSERT_EQ(card.f.host.memos.size(), 1u);
    // Loading shows the first memo only: the host gets one call, with the first memo path.
    EXPECT_EQ(card.f.host.memos[0], std::make_pair(window.Paths(SearchList::Memo).front(), true));
    EXPECT_EQ(card.f.host.Count("memo buttons off"), 1);
    EXPECT_FALSE(Shown(window.Button(kEventListToggle)));

    window.LoadedList().setCurrentRow(1);
    window.LoadedList().setCurrentRow(0);
    // Picking row 1 and then row 0 each show a memo, so there are three calls in all, and the
    // third is row 0 again.
    ASSERT_EQ(card.f.host.memos.size(), 3u);
    EXPECT_TRUE(card.f.host.memos[2].second);

    window.OnClose();
    EXPECT_EQ(window.VisibleList(), SearchList::Memo);
    // Closing resets the loaded-list selection to -1 and turns the memo play buttons back on once.
    EXPECT_EQ(window.LastLoadedSelection(), -1);
    EXPECT_EQ(card.f.host.Count("memo buttons on"), 1);
}

TEST(WndSearchEventList, ToggleListsTriggerStartsAndAPickShowsThatTime) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.List(SearchList::Event).SetChecked(0, true);
    window.OnLoad();
    FRAMEINFOVIDEO before, trigger;
    before.byPhase = 2;
    trigger.byPhase = 3;
    trigger.byEventCode = 1;
    trigger.stTime = FromRecorderMs(1'715'938'200'000);
    card.f.host.keyFiles.resize(1);
    card.f.host.keyFiles[0].AddRecord(before);
    card.f.host.keyFiles[0].AddRecord(trigger);

    Click(*window.Button(kEventListToggle));
    EXPECT_TRUE(window.EventListShown());
    EXPECT_TRUE(Shown(&window.RecordingEventList()));
    EXPECT_FALSE(Shown(&window.LoadedList()));
    ASSERT_EQ(window.RecordingEventList().count(), 1);
    window.RecordingEventList().setCurrentRow(0);
    ASSERT_EQ(card.f.host.shownAt.size(), 1u);
    // Picking the line shows the trigger's time. Its millisecond value must survive the round trip
    // through FromRecorderMs and ToRecorderMs.
    EXPECT_EQ(card.f.host.shownAt[0], ToRecorderMs(trigger.stTime));

    // Without a trigger the one no-event line does nothing when picked.
    card.f.host.keyFiles[0] = CInfoVdxFile();
    card.f.host.keyFiles[0].AddRecord(before);
    card.f.host.keyFiles[0].AddRecord(before);
    // The toggle is clicked twice: the first click returns to the loaded list and the second
    // rebuilds the event list from the new key file.
    Click(*window.Button(kEventListToggle));
    EXPECT_TRUE(Shown(&window.LoadedList()));
    Click(*window.Button(kEventListToggle));
    ASSERT_EQ(window.RecordingEventList().count(), 1);
    EXPECT_EQ(window.RecordingEventList().item(0)->text().toStdString(), "No Event is triggered");
    window.RecordingEventList().setCurrentRow(0);
    // Picking the placeholder line adds no shown time, so the count stays 1.
    EXPECT_EQ(card.f.host.shownAt.size(), 1u);

    window.OnClose();
    EXPECT_FALSE(window.EventListShown());
    EXPECT_FALSE(Shown(&window.RecordingEventList()));
    EXPECT_FALSE(Shown(window.Button(kEventListToggle)));
}

// Contrast ratio of two colours by their relative luminance (1 the same, 21 black on white).
double ContrastRatio(const QColor& a, const QColor& b) {
    // Converts each sRGB channel to linear light and weights the channels into luminance.
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double c) {
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The larger luminance is always divided by the smaller, so the order of the arguments does
    // not matter. Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text in an area of a drawn row with the row's background: the background
// is the area's most common colour, the text's colour the one farthest from it.
double TextContrast(const QImage& shot, const QRect& area) {
    // Counts every pixel colour in the area, with both edges of the rectangle included.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[shot.pixel(x, y)];
    const QColor background = QColor::fromRgb(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    // Starts at 1, the ratio of a colour with itself, so an area of a single colour gives 1.
    // Taking the maximum over all colours means the blended edge pixels of the text never lower
    // the result.
    double best = 1.0;
    for (const auto& [pixel, count] : counts)
        best = std::max(best, ContrastRatio(background, QColor::fromRgb(pixel)));
    return best;
}

TEST(WndSearchScreenshot, SelectedRowsStayReadableWithAndWithoutFocus) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    for (CZVListBox* box :
         {&window.LoadedList(), &window.LoadedLogList(), &window.RecordingEventList()}) {
        // Each box gets two rows, with the second one current, so a selected row can be measured
        // in every box.
        box->AddItem(QStringLiteral(" 1,  2024.05.17 09:30:00 [5 Sec]"));
        box->AddItem(QStringLiteral("2024.05.17 09:30:30   [Switch]"));
        box->setCurrentRow(1);
    }
    CListEvent& events = window.List(SearchList::Event);
    events.setCurrentItem(events.topLevelItem(1));

    // The text part of the selected row of each list, drawn as it is shown.
    const auto selectedRowContrasts = [&](const std::string& state) {
        std::vector<std::pair<std::string, double>> contrasts;
        for (CZVListBox* box :
             {&window.LoadedList(), &window.LoadedLogList(), &window.RecordingEventList()}) {
            // Each box is shown and raised alone, and hidden again after its grab, so the boxes
            // are measured one at a time without covering each other.
            box->show();
            box->raise();
            if (state == "focused")
                box->setFocus();
            // Inside the selection's rounded outline.
            const QRect row = box->visualItemRect(box->item(1)).adjusted(5, 5, -5, -5);
            const QImage shot = box->viewport()->grab().toImage();
            contrasts.emplace_back(box->objectName().toStdString(), TextContrast(shot, row));
            box->hide();
        }
        if (state == "focused")
            events.setFocus();
        // The date column, inside its grid lines.
        const QRect cell = CellRect(events, 1, 1).adjusted(2, 2, -3, -3);
        contrasts.emplace_back("event list",
                               TextContrast(events.viewport()->grab().toImage(), cell));
        for (const auto& [name, contrast] : contrasts)
            EXPECT_GE(contrast, 4.5) << name << ", " << state;
    };

    // The window is made active or not inside the application only: the display's keyboard
    // focus, which window tests of other processes may need, stays where it is.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    selectedRowContrasts("focused");
    // Clearing the active window inside the application gives the unfocused colours of the
    // selection.
    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(window.isActiveWindow());
    selectedRowContrasts("without focus");
}

TEST(WndSearchScreenshot, ScannedCardIsDrawnWithItsButtonsAndRows) {
    ScannedCard card;
    CWndSearch& window = card.f.window;
    window.List(SearchList::Event).SetChecked(1, true);
    const QImage shot = window.grab().toImage();
    // The picture is saved under the test binary's folder so the drawn window can be inspected.
    const std::filesystem::path folder = TestBinaryDir() / "screenshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(shot.save(QString::fromStdString((folder / "wndsearch.png").string())));
    EXPECT_EQ(shot.size(), window.size());
    // The Load button's area is drawn from its skin picture: not the window's plain colour.
    const QRect load = window.Button(kLoad)->geometry();
    const QColor background = window.palette().color(QPalette::Window);
    int differing = 0;
    for (int y = load.top(); y <= load.bottom(); ++y)
        for (int x = load.left(); x <= load.right(); ++x)
            if (shot.pixelColor(x, y) != background)
                ++differing;
    // More than a tenth of the Load button's pixels must differ from the window colour. For a 100
    // × 20 area, that is more than 200 pixels.
    EXPECT_GT(differing, load.width() * load.height() / 10);
    // The list shows rows: the list area is not a single colour.
    const QRect list = window.List(SearchList::Event).geometry();
    std::set<QRgb> colours;
    for (int y = list.top(); y <= list.bottom(); y += 3)
        for (int x = list.left(); x <= list.right(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
}

} // namespace trevix::test

namespace trevix::test {

TEST(WndSearchCommands, PanelCommandsReachTheListsAndTheLoadedState) {
    using namespace wndsearch;
    ScannedCard card;
    CWndSearch& window = card.f.window;
    // The calls go through the interface, so its dispatch to the window is what is tested.
    IFileListCommands& commands = window;
    commands.ShowList(SearchList::Memo);
    EXPECT_EQ(window.VisibleList(), SearchList::Memo);
    commands.CheckAll();
    EXPECT_EQ(commands.TickedMemoCount(), 2);
    EXPECT_FALSE(commands.ShowsLoadedList());

    window.OnLoad();
    EXPECT_TRUE(commands.ShowsLoadedList());
    EXPECT_FALSE(commands.LoadedLogListVisible());
    // While a load is shown, returning to the tabs shows the memo list again. UnCheck All shows
    // because every memo row is still ticked.
    commands.ShowTabsAndLists();
    EXPECT_EQ(window.VisibleList(), SearchList::Memo);
    EXPECT_FALSE(window.Button(kTabLog)->isHidden());
    EXPECT_FALSE(window.Button(kUncheckAll)->isHidden()); // every memo row is ticked
    commands.Close();
    EXPECT_EQ(card.f.host.loadedKind, kLoadedNone);
}

} // namespace trevix::test

namespace trevix::test {
namespace {

// removable decides whether the window offers the disk check, and ran records each root the check
// was run on.
class FakeDiskCheck final : public ICardDiskCheck {
public:
    bool CanCheckDisk(const std::string&) override { return removable; }
    void RunCheckDisk(const std::string& root) override { ran.push_back(root); }

    bool removable = false;
    std::vector<std::string> ran;
};

} // namespace

// After a scan the window says what was damaged, offers the disk check only for a card it can
// repair, lists the files on request, and says nothing once a whole card is scanned.
TEST(WndSearchDamage, ScanOfADamagedCardShowsTheLineUntilAWholeCardIsScanned) {
    TempDir dir;
    // Four event recordings, with three damage lines that mark files 0, 1 and 2, each in a
    // different way.
    WriteTestCard(dir, Line("event") + Line("event") + Line("event") + Line("event") +
                           "damage trailer-damaged video=0:1\n"
                           "damage index-missing video=1:1\n"
                           "damage data-cut video=2:1\n");
    SearchWindowFixture f;
    FakeDiskCheck disk;
    f.host.diskCheck = &disk;
    f.window.show();
    const CDamageLine& line = f.window.DamageLine();
    // The same card is scanned twice, first with a card that cannot be repaired and then with one
    // that can. The line's text stays the same and only the disk-check button follows removable.
    for (const bool removable : {false, true}) {
        disk.removable = removable;
        ASSERT_TRUE(f.Scan(dir));
        ASSERT_TRUE(line.isVisible());
        EXPECT_EQ(line.Text()->text().toStdString(),
                  "3 damaged files: 2 indexes rebuilt, 1 cut recording");
        EXPECT_EQ(line.CheckDiskButton()->isVisible(), removable);
        // The list ends above the line.
        EXPECT_LE(f.window.List(SearchList::Event).geometry().bottom(), line.geometry().top());
    }
    ShotAsPainted(f.window, "wndsearch-damage.png");

    Click(*line.DetailsButton());
    const CDlgDamagedFiles* details = f.window.DamageDetails();
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible());
    // The details dialog opens non-modal and lists one row for each damaged file.
    EXPECT_FALSE(details->isModal());
    EXPECT_EQ(details->List()->count(), 3);

    // The disk check runs on the card's root folder, and the host is then asked to rescan once.
    Click(*line.CheckDiskButton());
    EXPECT_EQ(disk.ran, std::vector<std::string>{dir.Str()});
    EXPECT_EQ(f.host.Count("rescan"), 1);

    // Scanning the whole card hides both the damage line and the open details dialog.
    ASSERT_TRUE(f.Scan(CardFolder()));
    EXPECT_FALSE(line.isVisible());
    EXPECT_FALSE(details->isVisible());
    f.window.LoadingWindow().StopHideTimer();
}

} // namespace trevix::test
