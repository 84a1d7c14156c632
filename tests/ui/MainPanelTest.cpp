// Over 800 lines: one fixture covers every button, menu and display of the skinned panel.

// The main panel built from the generated skin: its buttons, tips, child windows, menus and the
// commands they run, with message boxes, the folder browser and the desktop caught.
#include "app/ViewerConfig.h"
#include "app/ui/ZVButton.h"
#include "card/ui/DlgSetting.h"
#include "control/ui/ZVCarSignal.h"
#include "control/ui/ZVCheckBox.h"
#include "control/ui/ZVDigitDateTime.h"
#include "control/ui/ZVDigitGVal.h"
#include "control/ui/ZVDigitGps.h"
#include "control/ui/ZVDigitSpeed.h"
#include "control/ui/ZVSlideBar.h"
#include "export/ui/DlgSaveJpeg.h"
#include "recorder/RecorderTime.h"
#include "shell/ui/MainBackPanel.h"
#include "shell/ui/PanelMenus.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/ui/MainPanelDroppedMenu.h"
#include "tests/ui/MainPanelFakes.h"
#include "tests/ui/ModalDialog.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

using namespace trevix;
using namespace trevix::cmd;
using namespace trevix::test;
namespace fs = std::filesystem;

namespace {

// The window library's source glob also picks up this file, where the test definitions are
// absent; only the test program's copy runs.
#ifndef TREVIX_BINARY_DIR
#define TREVIX_BINARY_DIR "."
#endif
#ifndef TREVIX_RUN_DIR
#define TREVIX_RUN_DIR TREVIX_BINARY_DIR "/run"
#endif

fs::path RunDir() {
    return fs::path(TREVIX_RUN_DIR);
}

fs::path ScreenshotDir() {
    const fs::path dir = fs::path(TREVIX_BINARY_DIR) / "screenshots";
    fs::create_directories(dir);
    return dir;
}

// The skin description with one item left out (records are 48 bytes after the count).
void WriteSkinWithout(const fs::path& from, const fs::path& to, int missingItem) {
    const std::string bytes = ReadFile(from);
    // A file shorter than the 4-byte count field stops this helper through the fatal assertion
    // before any memcpy reads from it; the assertion returns from this void function.
    ASSERT_GE(bytes.size(), 4u);
    std::int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    std::string records;
    int kept = 0;
    // Only whole 48-byte records are walked and a shorter trailing fragment is dropped. For
    // example, with 104 bytes the records at offsets 4 and 52 are read, and the loop stops at
    // offset 100 because 148 exceeds 104.
    for (std::size_t offset = 4; offset + 48 <= bytes.size(); offset += 48) {
        std::int32_t item = 0;
        // The first 4 bytes of each record hold its item number. They are read with memcpy in host
        // byte order, which avoids an unaligned access.
        std::memcpy(&item, bytes.data() + offset, 4);
        // Every record carrying the item number is skipped, not only the first one.
        if (item == missingItem)
            continue;
        records.append(bytes, offset, 48);
        ++kept;
    }
    const std::int32_t newCount = kept - 1;
    // The new count goes out as its raw 4 host-order bytes, ahead of the kept records.
    std::string out(reinterpret_cast<const char*>(&newCount), 4);
    // The stream is a temporary, so the file at to is written, flushed and closed by the end of
    // this statement, before any panel reads it.
    std::ofstream(to, std::ios::binary) << out << records;
}

// Records each message box the panel would show as a caption/text pair in call order. Tests
// compare the whole sequence instead of a dialog appearing on screen.
class CaughtMessages final : public IUserMessages {
public:
    void ShowMessage(QWidget*, const QString& caption, const QString& text) override {
        shown.emplace_back(caption.toStdString(), text.toStdString());
    }
    // Nothing clears this between panels, so tests clear it themselves when they start a new
    // phase.
    std::vector<std::pair<std::string, std::string>> shown;
};

// Keeps missing-skin-item reports in two parallel vectors, one entry per report. A duplicate
// report would show up as a repeated item number.
class CaughtSkinMessages final : public SkinMessages {
public:
    void ShowMissingItem(int item, const QString&, const QString& text) override {
        missing.push_back(item);
        texts.push_back(text.toStdString());
    }
    std::vector<int> missing;
    std::vector<std::string> texts;
};

// Stands in for the file-list window. Commands are counted or recorded, and the three queries
// return whatever the test has put in the public fields.
class FakeFileList final : public IFileListCommands {
public:
    void ShowList(SearchList list) override { shownLists.push_back(list); }
    void CheckAll() override { ++checkAll; }
    void UncheckAll() override { ++uncheckAll; }
    void Close() override { ++closed; }
    void ShowTabsAndLists() override { ++tabsShown; }
    bool ShowsLoadedList() const override { return showsLoaded; }
    bool LoadedLogListVisible() const override { return logListVisible; }
    int TickedMemoCount() const override { return tickedMemos; }

    // Lists are appended in the order the panel asks for them, so tests can check the order of
    // menu and key commands.
    std::vector<SearchList> shownLists;
    int checkAll = 0, uncheckAll = 0, closed = 0, tabsShown = 0, tickedMemos = 0;
    bool showsLoaded = false, logListVisible = false;
};

// Stands in for the pane panel. SetLayout both changes the current layout, so later Layout calls
// see it, and logs the (layout, channel) pair. ToggleFullScreen does nothing.
class FakePanePanel final : public IPanePanelCommands {
public:
    PaneLayout Layout() const override { return layout; }
    bool IsEnlarged() const override { return enlarged; }
    bool HasPreviewPicture() const override { return preview; }
    void SetLayout(PaneLayout value, int channel) override {
        layout = value;
        layouts.emplace_back(value, channel);
    }
    void SetLogPreviewChannel(int channel) override { previewChannels.push_back(channel); }
    void ClearPanes() override { ++cleared; }
    void ToggleEnlarged() override { enlarged = !enlarged; }
    void ToggleFullScreen() override {}

    // Starts as Quad, not enlarged and with a preview picture. Tests flip these fields to reach
    // the guards that depend on them.
    PaneLayout layout = PaneLayout::Quad;
    bool enlarged = false, preview = true;
    std::vector<std::pair<PaneLayout, int>> layouts;
    std::vector<int> previewChannels;
    int cleared = 0;
};

// The play control's catalogue: no recording.
class NoRecordings final : public IPlayCatalogue {
public:
    // A current recording of -1 and a count of 0 give the play control nothing to select.
    // Recording returns null for any index.
    int CurrentRecording() const override { return -1; }
    int RecordingCount() const override { return 0; }
    CDriveRecInfo* Recording(int) override { return nullptr; }
    void SelectRecording(int) override {}
    int CarPulseSpeed(int) const override { return 0; }
};

// A volume that records what the panel asks of it.
class FakeVolume final : public CVolumeOutMaster {
public:
    FakeVolume() : CVolumeOutMaster(Offline{}) {}
    // Each requested percentage is appended. A drag that sets the volume at every step therefore
    // leaves one entry per step.
    void SetVolumePercent(int percent) override { percents.push_back(percent); }
    // On and off are logged as strings in one shared sequence, so their relative order can be
    // checked.
    void SoundOn() override { calls.push_back("on"); }
    void SoundOff() override { calls.push_back("off"); }
    std::vector<int> percents;
    std::vector<std::string> calls;
};

// Host for the panel. Config and start folder come from the fixture, counters record window
// requests, and the host owns the search fixture, clocks, catalogue and volume that the play
// control is built from.
class FakeHost final : public IMainPanelHost {
public:
    FakeHost(ViewerConfig& config, fs::path start) : config_(config), start_(std::move(start)) {}

    ViewerConfig& Config() override { return config_; }
    fs::path StartDirectory() const override { return start_; }
    // kind is read here and by the play host's lambda, so a test that assigns kind changes what
    // both the panel and the play control see.
    int LoadedKind() const override { return kind; }
    void SetLoadedKind(int value) override { kind = value; }
    void ShowAboutBox() override { ++aboutBoxes; }
    void MinimizeWindow() override { ++minimized; }
    void PostCloseRequest() override { ++closeRequests; }
    CMgrDBSearch* Search() override { return &search.search; }
    CMgrPlayControl* PlayControl() override { return playControl.get(); }
    CVolumeOutMaster* Volume() override { return &volume; }
    ICardCheckHost* CardChecks() override { return nullptr; }
    // Plain string comparison with no path normalisation, so a root with a trailing slash does not
    // match.
    bool IsRemovableCard(const std::string& root) override { return root == removableRoot; }
    void SetModalDialog(bool) override {}

    int kind = kLoadedNone;
    int aboutBoxes = 0, minimized = 0, closeRequests = 0;
    std::string removableRoot;
    SearchFixture search;
    CSimulatedPlayClock clock;
    CManualPlayTimer videoTimer, logTimer;
    NoRecordings recordings;
    // The lambda captures this, so the play host reads kind live at each call rather than a value
    // taken at construction.
    NullPlayHost playHost{[this] { return kind; }};
    // Filled in by MakePanel only after the panel exists, because it needs the panel's PlayViews.
    // ReleasePanel resets it before the panel.
    std::unique_ptr<CMgrPlayControl> playControl;
    FakeVolume volume;

private:
    ViewerConfig& config_;
    fs::path start_;
};

// The event carries both the local and the global position. The reported button is always
// LeftButton, while buttons holds the held state, so a release passes NoButton.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    const QPointF local(pos);
    const QPointF global(widget->mapToGlobal(pos));
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Press then release at the same point. The default (3,3) lies inside any widget at least 4 pixels
// wide and high.
void Click(QWidget* widget, QPoint pos = QPoint(3, 3)) {
    SendMouse(widget, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    SendMouse(widget, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// One flattened menu entry. id is whatever CommandOfAction reports for the action, and depth
// counts submenu nesting from 0.
struct ShownItem {
    std::string key;
    std::string text;
    int id;
    bool enabled;
    bool checked;
    int depth;
};

// Every entry of a menu, depth first, separators as "-".
void Collect(const QMenu& menu, int depth, std::vector<ShownItem>& out) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            // Separators get the key "-" and id 0, so they take part in key-sequence comparisons.
            out.push_back({"-", "", 0, true, false, depth});
            continue;
        }
        out.push_back({action->objectName().toStdString(), action->text().toStdString(),
                       CommandOfAction(action), action->isEnabled(), action->isChecked(), depth});
        // The recursion runs after the parent is pushed, so submenu entries follow their parent
        // item one level deeper.
        if (action->menu() != nullptr)
            Collect(*action->menu(), depth + 1, out);
    }
}

std::vector<ShownItem> Items(const QMenu& menu) {
    std::vector<ShownItem> items;
    Collect(menu, 0, items);
    return items;
}

// Returns the first entry with the key, or null. The pointer points into items and is only valid
// while that vector lives.
const ShownItem* Find(const std::vector<ShownItem>& items, std::string_view key) {
    for (const ShownItem& item : items)
        if (item.key == key)
            return &item;
    return nullptr;
}

// Each test gets a fresh temporary folder with the generated skin copied into a start folder.
// Panels are built on demand by MakePanel, which may run several times in one test.
class MainPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test at once when the skin was not generated. The .chk companion is copied
        // without a separate check.
        ASSERT_TRUE(fs::exists(RunDir() / "trevix.dsc")) << "the generated skin is missing";
        start_ = temp_.Path() / "start";
        fs::create_directories(start_);
        // The start folder belongs to this test's temp_, so the copies land in a folder that was
        // just created.
        fs::copy_file(RunDir() / "trevix.dsc", start_ / "trevix.dsc");
        fs::copy_file(RunDir() / "trevix.chk", start_ / "trevix.chk");
        // skin_ reads the same copy, so ItemRect matches what the panel loads. A test that later
        // rewrites start_/trevix.dsc changes the panel's skin but not skin_.
        skin_.Load(start_ / "trevix.dsc", nullptr);
    }

    // The panel with the given Vender in the installed settings file.
    CMainBackPanel& MakePanel(int vendor = 0, std::string_view extraSettings = "") {
        // Destroys any previous play control, panel and host first, so a second call starts from a
        // new configuration and a new host. The fixture's caught messages, URLs and fakes carry
        // over.
        ReleasePanel();
        const fs::path work = temp_.Path() / "work";
        fs::create_directories(work);
        // Writes CRLF lines: a GUI section with Vender, then a RunParam section left open for
        // extraSettings. For example, "CurrentModel=21\r\n" becomes a RunParam key. The temporary
        // stream closes before ReadAll below.
        std::ofstream(work / "vedoredu.ini") << "[GUI]\r\nVender=" << vendor << "\r\n[RunParam]\r\n"
                                             << extraSettings;
        UserFolders folders{work, temp_.Path() / "appdata", temp_.Path() / "docs", temp_.Path()};
        fs::create_directories(folders.documents);
        config_ = std::make_unique<ViewerConfig>(folders, [] { return 1; });
        config_->ReadAll();
        host_ = std::make_unique<FakeHost>(*config_, start_);
        PanelServices services{&messages_, &folders_, &urls_, &skinMessages_};
        // The services point at fixture members, which outlive every panel made in the test.
        panel_ = std::make_unique<CMainBackPanel>(*host_, services);
        // The play control is built from the panel's PlayViews, so it can only be made after the
        // panel. It is stored in the host the panel already holds.
        host_->playControl = std::make_unique<CMgrPlayControl>(
            host_->clock, host_->videoTimer, host_->logTimer, host_->recordings, host_->playHost,
            panel_->PlayViews());
        host_->playControl->SetVendor(vendor);
        // Routes the panel's file-list and pane commands to the fakes, whose fields the tests read
        // and set.
        panel_->SetFileListWindow(nullptr, &fileList_);
        panel_->SetPanePanel(nullptr, &panes_);
        return *panel_;
    }

    QRect ItemRect(int item) const {
        QRect rect;
        // A missing item records a non-fatal failure naming it, and the empty rectangle is
        // returned.
        EXPECT_TRUE(skin_.GetRect(item, rect)) << "item " << item;
        return rect;
    }

    // Clicks the menu's button and, while the popup is open, flattens its entries, stores its
    // global top-left and optionally grabs it. Returns an empty list if the button is absent or
    // nothing dropped down.
    std::vector<ShownItem> DropAndCollect(PanelMenu menu, QPixmap* shot = nullptr) {
        std::vector<ShownItem> items;
        CZVButton* button = panel_->Button(MenuButtonId(menu));
        EXPECT_NE(button, nullptr);
        if (button == nullptr)
            return items;
        const bool seen = WithDroppedMenu([&] { Click(button); },
                                          [&](QMenu& dropped) {
                                              items = Items(dropped);
                                              dropTopLeft_ = dropped.geometry().topLeft();
                                              if (shot != nullptr)
                                                  *shot = dropped.grab();
                                          });
        EXPECT_TRUE(seen) << "menu " << static_cast<int>(menu) << " did not drop down";
        return items;
    }

    TempDir temp_;
    fs::path start_;
    CSkin skin_{nullptr};
    std::unique_ptr<ViewerConfig> config_;
    std::unique_ptr<FakeHost> host_;
    CaughtMessages messages_;
    CaughtSkinMessages skinMessages_;
    FakeFolderBrowser folders_;
    CaughtUrls urls_;
    FakeFileList fileList_;
    FakePanePanel panes_;
    std::unique_ptr<CMainBackPanel> panel_;
    // Set by DropAndCollect to the global top-left of the last dropped menu.
    QPoint dropTopLeft_;

    void TearDown() override { ReleasePanel(); }

    // The play control reports to the panel, so it goes first.
    void ReleasePanel() {
        if (host_ != nullptr)
            host_->playControl.reset();
        // The panel was given a reference to the host, so the host is destroyed after the panel.
        panel_.reset();
        host_.reset();
    }
};

using Message = std::pair<std::string, std::string>;

} // namespace

// Each entry of kPanelButtons is compared with its skin item's rectangle, its command id and its
// default tip.
TEST_F(MainPanelTest, EveryButtonStandsOnItsSkinItemWithItsTip) {
    CMainBackPanel& panel = MakePanel();
    EXPECT_TRUE(skinMessages_.missing.empty());
    EXPECT_EQ(panel.objectName(), "MainBackPanel");
    for (const PanelButton& entry : kPanelButtons) {
        // The mute box's item is skipped here and checked below through MuteBox instead.
        if (entry.skinItem == kSkinMuteBox)
            continue;
        CZVButton* button = panel.Button(entry.id);
        ASSERT_NE(button, nullptr) << entry.id;
        EXPECT_EQ(button->parentWidget(), &panel);
        EXPECT_EQ(button->geometry(), ItemRect(entry.skinItem)) << entry.id;
        EXPECT_EQ(button->ControlId(), entry.id);
        EXPECT_EQ(button->toolTip().toStdString(), std::string(entry.tipDefault)) << entry.id;
    }
    // Two tips are also pinned by literal value: one set and one empty.
    EXPECT_EQ(panel.Button(kGoogleEarth)->toolTip(), "Run Google Earth");
    EXPECT_TRUE(panel.Button(kHomepage)->toolTip().isEmpty());
    ASSERT_NE(panel.MuteBox(), nullptr);
    EXPECT_EQ(panel.MuteBox()->geometry(), ItemRect(kSkinMuteBox));
    EXPECT_EQ(panel.MuteBox()->toolTip(), "Mute");
    EXPECT_EQ(panel.SpeedIndicatorRect(), ItemRect(kSkinSpeedIndicator));
}

// Visibility is compared with isVisibleTo(panel), which gives an answer even though the panel
// itself is never shown.
TEST_F(MainPanelTest, ChildWindowsTakeTheirItemsRectangleAndVisibility) {
    CMainBackPanel& panel = MakePanel();
    const std::vector<std::pair<int, const char*>> children = {{kSkinPanePanel, "PanePanel"},
                                                               {kSkinGSensor, "GSensor"},
                                                               {kSkinGpsMap, "GpsMap"},
                                                               {kSkinFileList, "FileList"}};
    for (const auto& [item, name] : children) {
        auto* child = panel.findChild<QWidget*>(name);
        ASSERT_NE(child, nullptr) << name;
        EXPECT_EQ(child->geometry(), ItemRect(item)) << name;
        EXPECT_EQ(child->isVisibleTo(&panel), skin_.Lookup(item)->IsVisible()) << name;
    }
    EXPECT_EQ(panel.PanePanel()->objectName(), "PanePanel");
    EXPECT_EQ(panel.FileListWindow()->objectName(), "FileList");
}

TEST_F(MainPanelTest, MissingBackupItemIsReportedOnceAndOnlyThatButtonIsAbsent) {
    // Item 15 is dropped from the copy the panel will load, after SetUp already loaded the full
    // skin into skin_.
    WriteSkinWithout(RunDir() / "trevix.dsc", start_ / "trevix.dsc", 15);
    CMainBackPanel& panel = MakePanel();
    // Exactly one report comes, for item 15, with a text naming both skin files.
    EXPECT_EQ(skinMessages_.missing, std::vector<int>{15});
    ASSERT_EQ(skinMessages_.texts.size(), 1u);
    EXPECT_EQ(skinMessages_.texts[0], "Check File : .dsc,.chk");
    EXPECT_EQ(panel.Button(kBackup), nullptr);
    // Only the button with the removed item is absent. Every other button, the mute box and the
    // pane panel still exist.
    for (const PanelButton& entry : kPanelButtons) {
        if (entry.id == kBackup || entry.skinItem == kSkinMuteBox)
            continue;
        EXPECT_NE(panel.Button(entry.id), nullptr) << entry.id;
    }
    EXPECT_NE(panel.MuteBox(), nullptr);
    EXPECT_NE(panel.PanePanel(), nullptr);
}

TEST_F(MainPanelTest, EachMenuDropsDownBelowItsButtonWithItsItems) {
    MakePanel(0);
    // The panel is shown so each popup is placed against its button's position on screen.
    panel_->show();
    const std::vector<std::pair<PanelMenu, std::vector<std::string>>> expected = {
        {PanelMenu::File,
         {"FileSelectFolder", "FileLoad", "FileLoadEvent", "FileLoadNormal", "FileLoadMemo",
          "FileLoadLog", "FileList", "-", "FilePrint", "-", "FileExit"}},
        {PanelMenu::Edit, {"EditSelectAll", "EditUnselectAll"}},
        {PanelMenu::View,
         {"ViewLayout", "ViewLayoutSingle", "ViewLayoutSingle1", "ViewLayoutSingle2",
          "ViewLayoutSingle4", "ViewLayoutSingle3", "ViewLayoutThumb", "ViewLayoutQuad",
          "ViewGSgraph", "ViewGSgraphScale1", "ViewGSgraphScale2", "ViewGSgraphScale3",
          "ViewGSgraphScale4"}},
        {PanelMenu::Play,
         {"PlayPlay", "PlayFastPlay", "PlayNextFrame", "PlayReversePlay", "PlayPreviousFrame",
          "PlayFastReverse", "PlayStop", "-", "VolumeDown", "VolumeUp", "VolumeMute"}},
        {PanelMenu::Tool,
         {"ToolModel", "ToolModelRX110", "ToolModelRX201", "ToolModelRX200T", "ToolModelRX211",
          "ToolModelRX210T", "ToolSpeed", "ToolSpeedGPS", "ToolSpeedPulse", "ToolSetting", "-",
          "ToolSdInit", "-", "ToolSaveAvi", "ToolSaveJpg", "ToolConvertKml", "-", "ToolBackup"}},
        {PanelMenu::Help, {"HelpVersion", "-", "HelpHomepage"}},
    };
    // Indexed by the PanelMenu value, so these names must follow the enum's values from File to
    // Help.
    const char* names[] = {"file", "edit", "view", "play", "tool", "help"};
    for (const auto& [menu, keys] : expected) {
        QPixmap shot;
        const std::vector<ShownItem> items = DropAndCollect(menu, &shot);
        std::vector<std::string> shownKeys;
        for (const ShownItem& item : items)
            shownKeys.push_back(item.key);
        EXPECT_EQ(shownKeys, keys);
        CZVButton* button = panel_->Button(MenuButtonId(menu));
        // Each menu opens with its top-left at its button's bottom-left corner, in screen
        // coordinates.
        EXPECT_EQ(dropTopLeft_, button->mapToGlobal(QPoint(0, button->height())));
        ASSERT_FALSE(shot.isNull());
        shot.save(QString::fromStdString(
            (ScreenshotDir() /
             ("panel_menu_" + std::string(names[static_cast<int>(menu)]) + ".png"))
                .string()));
    }
}

TEST_F(MainPanelTest, MenuItemsCarryTheirTextsAndIdentifiers) {
    MakePanel(0);
    // Casts each integer below kMenuCount to PanelMenu. The menus are built straight from the
    // current context, without being dropped down.
    for (int m = 0; m < kMenuCount; ++m) {
        const auto menu = static_cast<PanelMenu>(m);
        const std::unique_ptr<QMenu> built =
            BuildPanelMenu(menu, panel_->CurrentContext(), panel_.get());
        const std::vector<ShownItem> items = Items(*built);
        for (const MenuEntry& entry : MenuEntries(menu)) {
            if (entry.kind == MenuEntryKind::Separator)
                continue;
            const ShownItem* item = Find(items, entry.key);
            ASSERT_NE(item, nullptr) << entry.key;
            EXPECT_EQ(item->text, std::string(entry.text));
            EXPECT_EQ(item->depth, entry.depth) << entry.key;
            // Ids are compared only for plain items. Submenu headers and other entry kinds are
            // checked for text and depth alone.
            if (entry.kind == MenuEntryKind::Item) {
                EXPECT_EQ(item->id, entry.id) << entry.key;
            }
        }
    }
}

TEST_F(MainPanelTest, NoFolderGraysLoadEditAndTransportAndBackupRefuses) {
    MakePanel(0);
    panel_->show();
    const std::vector<ShownItem> file = DropAndCollect(PanelMenu::File);
    // A fresh panel has no root folder. Load, list and print are greyed out, while choosing a
    // folder stays available.
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(Find(file, "FileLoad")->enabled);
    EXPECT_FALSE(Find(file, "FileList")->enabled);
    EXPECT_FALSE(Find(file, "FilePrint")->enabled);
    EXPECT_TRUE(Find(file, "FileSelectFolder")->enabled);
    const std::vector<ShownItem> edit = DropAndCollect(PanelMenu::Edit);
    ASSERT_EQ(edit.size(), 2u);
    EXPECT_FALSE(edit[0].enabled);
    EXPECT_FALSE(edit[1].enabled);
    const std::vector<ShownItem> play = DropAndCollect(PanelMenu::Play);
    EXPECT_FALSE(Find(play, "PlayPlay")->enabled);
    // The volume entries do not depend on a folder.
    EXPECT_TRUE(Find(play, "VolumeUp")->enabled);

    // The backup button is not disabled. It runs and refuses with a message.
    Click(panel_->Button(kBackup));
    EXPECT_EQ(messages_.shown, (std::vector<Message>{{"Backup", "No Event is loaded"}}));
}

TEST_F(MainPanelTest, HelpMenuOfVendor999HoldsOnlyVersion) {
    MakePanel(999);
    panel_->show();
    const std::vector<ShownItem> help = DropAndCollect(PanelMenu::Help);
    // For vendor 999 the separator and homepage entries are gone, leaving a single entry.
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].key, "HelpVersion");
    EXPECT_EQ(help[0].id, kMenuVersion);
}

TEST_F(MainPanelTest, ChoosingModelAndSpeedWritesTheSettingsAndMovesTheCheckMark) {
    // The settings hold model 21 and an out-of-range DisplaySpeed of 7.
    MakePanel(0, "CurrentModel=21\r\nDisplaySpeed=7\r\n");
    // Creation keeps DisplaySpeed only as 0 or 1.
    EXPECT_EQ(config_->ReadDisplaySpeed(), 0);

    // Model commands write model numbers whatever was stored: RX211 writes 23 and RX110 writes 20.
    panel_->OnPanelCommand(kMenuModelRx211);
    EXPECT_EQ(config_->ReadCurrentModel(), 23);
    panel_->OnPanelCommand(kMenuModelRx110);
    EXPECT_EQ(config_->ReadCurrentModel(), 20);
    panel_->OnPanelCommand(kMenuSpeedPulse);
    EXPECT_EQ(config_->ReadDisplaySpeed(), 1);

    // The check marks are read from the dropped menu, so they reflect the settings written just
    // above.
    panel_->show();
    const std::vector<ShownItem> tool = DropAndCollect(PanelMenu::Tool);
    ASSERT_FALSE(tool.empty());
    EXPECT_TRUE(Find(tool, "ToolModelRX110")->checked);
    EXPECT_FALSE(Find(tool, "ToolModelRX201")->checked);
    EXPECT_TRUE(Find(tool, "ToolSpeedPulse")->checked);
    EXPECT_FALSE(Find(tool, "ToolSpeedGPS")->checked);

    panel_->OnPanelCommand(kMenuSpeedGps);
    EXPECT_EQ(config_->ReadDisplaySpeed(), 0);
}

TEST_F(MainPanelTest, DisplaySpeedOneSurvivesCreation) {
    // Unlike 7, the value 1 is kept when the panel is created.
    MakePanel(0, "DisplaySpeed=1\r\n");
    EXPECT_EQ(config_->ReadDisplaySpeed(), 1);
}

TEST_F(MainPanelTest, OpenChoosesAFolderAndScansTheCard) {
    // The stored OpenSDFolder is what the folder browser is given as its starting folder.
    MakePanel(0, "OpenSDFolder=/media/card\r\n");
    TempDir card;
    // The card holds one event and one log, so each of those lists gets one entry after the scan.
    WriteTestCard(card, "event fps=1 size=360x240 audio=none\nlog start=0 seconds=30\n");
    // The answer ends in a slash, and the search root comes back without it, as the RootPath check
    // shows.
    folders_.answer = QString::fromStdString(card.Str() + "/");

    Click(panel_->Button(kOpen));
    ASSERT_EQ(folders_.titles.size(), 1u);
    EXPECT_EQ(folders_.titles[0], "Select SD Card Drive or Backup folder");
    EXPECT_EQ(folders_.starts[0], "/media/card");
    EXPECT_EQ(host_->search.search.RootPath(), card.Str());
    EXPECT_EQ(host_->search.views.List(SearchList::Event).size(), 1u);
    EXPECT_EQ(host_->search.views.List(SearchList::Log).size(), 1u);

    // With a folder chosen the Load items are offered.
    EXPECT_FALSE(panel_->CurrentContext().rootPathEmpty);
    EXPECT_TRUE(MenuItemEnabled(kMenuLoadEvent, panel_->CurrentContext()));
}

TEST_F(MainPanelTest, CancelledFolderChoiceChangesNothing) {
    MakePanel(0);
    host_->search.search.SetRootPath("/previous");
    // An empty answer from the browser means Cancel: the root set beforehand stays, and the lists
    // are not cleared.
    folders_.answer.reset();
    panel_->OnPanelCommand(kKeyOpen);
    EXPECT_EQ(folders_.titles.size(), 1u);
    EXPECT_EQ(host_->search.search.RootPath(), "/previous");
    EXPECT_EQ(host_->search.views.clearLists, 0);
}

TEST_F(MainPanelTest, AboutOpensTheAboutBoxOrForVendor1TheHelpFile) {
    MakePanel(0);
    // Vendor 0 opens the about box and opens no URL.
    Click(panel_->Button(kAbout));
    EXPECT_EQ(host_->aboutBoxes, 1);
    EXPECT_TRUE(urls_.opened.empty());

    // The new host restarts aboutBoxes at 0, while messages_ and urls_ keep their contents.
    MakePanel(1);
    Click(panel_->Button(kAbout));
    EXPECT_EQ(host_->aboutBoxes, 0);
    EXPECT_EQ(messages_.shown, (std::vector<Message>{{"Trevix", "No help file(*.chm)"}}));

    // Once the HTML file exists in the start folder, the same command opens it as a local-file URL
    // and adds no message.
    std::ofstream(start_ / "zoza.html") << "<html></html>";
    panel_->OnPanelCommand(kKeyHelp);
    ASSERT_EQ(urls_.opened.size(), 1u);
    EXPECT_EQ(urls_.opened[0],
              QUrl::fromLocalFile(QString::fromStdString((start_ / "zoza.html").string())));
    EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(MainPanelTest, HomepageOpensTheVendorsAddress) {
    MakePanel(0);
    // The button and the menu command both open vendor 0's address.
    Click(panel_->Button(kHomepage));
    panel_->OnPanelCommand(kMenuHomepage);
    ASSERT_EQ(urls_.opened.size(), 2u);
    EXPECT_EQ(urls_.opened[0].toString().toStdString(), std::string(HomepageUrl(0)));

    // urls_ still holds those two entries, so vendor 1's link becomes the third.
    MakePanel(1);
    panel_->show();
    Click(panel_.get(), QPoint(900, 45)); // the vendor link of vendor 1
    ASSERT_EQ(urls_.opened.size(), 3u);
    EXPECT_EQ(urls_.opened[2].toString().toStdString(), std::string(HomepageUrl(1)));
}

TEST_F(MainPanelTest, RefusalsOfTheToolCommandsWithNothingLoaded) {
    MakePanel(0);
    Click(panel_->Button(kSaveImage));
    Click(panel_->Button(kPrintImage));
    Click(panel_->Button(kSaveAvi));
    Click(panel_->Button(kGoogleEarth));
    panel_->OnPanelCommand(kMenuSaveJpeg);
    panel_->OnPanelCommand(kKeyPrint);
    // Each refusal shows one message, in call order. Google Earth asks for a loaded log, while the
    // other tools ask for an event.
    EXPECT_EQ(messages_.shown, (std::vector<Message>{
                                   {"Save images as Jpeg", "No Event is loaded"},
                                   {"Print Images", "No Event is loaded"},
                                   {"Save as AVI", "No Event is loaded"},
                                   {"Convert to KML", "No Log is loaded."},
                                   {"Save images as Jpeg", "No Event is loaded"},
                                   {"Print Images", "No Event is loaded"},
                               }));
}

TEST_F(MainPanelTest, PrintOfALogListIsRefusedOnlyForVendor1) {
    // Vendor 1 refuses to print a log list outright.
    MakePanel(1);
    host_->kind = kLoadedLog;
    panel_->OnPanelCommand(kKeyPrint);
    EXPECT_EQ(messages_.shown,
              (std::vector<Message>{{"Print Images", "Can not print in current mode."}}));

    // Vendor 0 prints: the JPEG dialog in print mode chooses the pictures.
    MakePanel(0);
    host_->kind = kLoadedLog;
    messages_.shown.clear();
    QString caption;
    // OnPanelCommand returns only after the dialog closes. The timer therefore checks every 20 ms
    // for the modal JPEG dialog, records its caption and rejects it.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CDlgSaveJpeg*>(QApplication::activeModalWidget())) {
            caption = dialog->windowTitle();
            dialog->reject();
        }
    });
    closer.start(20);
    panel_->OnPanelCommand(kKeyPrint);
    EXPECT_EQ(caption, "Print");
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(MainPanelTest, MemoAndLogRefusalsOfSaveImage) {
    MakePanel(0);
    host_->kind = kLoadedMemo;
    Click(panel_->Button(kSaveImage));
    host_->kind = kLoadedLog;
    // The log list's panes lack a preview picture, which gives the AVI refusal.
    panes_.preview = false;
    Click(panel_->Button(kSaveAvi));
    fileList_.tickedMemos = 1;
    host_->kind = kLoadedMemo;
    Click(panel_->Button(kSaveImage)); // a ticked memo passes the check
    EXPECT_EQ(messages_.shown,
              (std::vector<Message>{
                  {"Save images as Jpeg", "No Memo is selected"},
                  {"Save as AVI", "No Preview image"},
                  // The ticked memos come from the file-list window, which this panel lacks.
                  {"Save images as Jpeg", "No Memo is selected"}}));
}

TEST_F(MainPanelTest, SavingStopsPlaybackBeforeItsChecks) {
    MakePanel(0);
    host_->kind = kLoadedEvent;
    // Play on an event list starts normal playback.
    Click(panel_->Button(kPlay));
    ASSERT_EQ(host_->playControl->PlayState(), kPlayNormal);
    // The save click stops playback and its timer before refusing, so the stop happens even when
    // the save is refused.
    Click(panel_->Button(kSaveImage));
    EXPECT_EQ(host_->playControl->PlayState(), kPlayStopped);
    EXPECT_FALSE(host_->playControl->TimerActive());
    EXPECT_EQ(messages_.shown,
              (std::vector<Message>{{"Save images as Jpeg", "No Event is loaded"}}));

    // Google Earth does not stop playback.
    Click(panel_->Button(kPlay));
    // Playback was restarted just above, and the state is checked after this click.
    Click(panel_->Button(kGoogleEarth));
    EXPECT_EQ(host_->playControl->PlayState(), kPlayNormal);
}

TEST_F(MainPanelTest, CardToolsRefuseFoldersThatAreNoRemovableCard) {
    // A plain temporary folder is not the removable root, so the card tool refuses right after the
    // browser returns it.
    MakePanel(0);
    TempDir folder;
    folders_.answer = QString::fromStdString(folder.Str());
    panel_->OnPanelCommand(kMenuSdInitialize);
    EXPECT_EQ(folders_.titles, std::vector<std::string>{"Select SD Card Drive"});
    EXPECT_EQ(messages_.shown, (std::vector<Message>{{"Setting", "Not SD Card Drive"}}));

    // A removable "card": the temporary folder's file system may be of any size, so either the
    // size refusal comes or the question before the format, which is cancelled: nothing else.
    host_->removableRoot = folder.Str();
    messages_.shown.clear();
    bool asked = false;
    // Rejects a modal message box if the next command opens one, and notes that it was asked.
    WhenModal<QMessageBox>(*panel_, [&](QMessageBox& question) {
        asked = true;
        question.reject();
    });
    panel_->OnPanelCommand(kMenuSdInitialize);
    if (asked)
        EXPECT_TRUE(messages_.shown.empty());
    else
        EXPECT_EQ(messages_.shown,
                  (std::vector<Message>{{"Setting", "SD Card of not supported size."}}));
}

TEST_F(MainPanelTest, DeviceSettingChoosesAFolderAndOpensTheDialogOfTheModel) {
    // Model 23 is stored, and the dialog that opens must be a CDlgSetting25.
    MakePanel(0, "CurrentModel=23\r\n");
    TempDir card;
    WriteTestCard(card, "event fps=1 size=360x240 audio=none\n");
    folders_.answer = QString::fromStdString(card.Str());
    // The card's settings file is read before any dialog, so a cancelled dialog can be shown to
    // leave it byte for byte unchanged.
    const std::string settingsBefore = ReadFile(card.Path() / "config" / "set.ini");
    std::vector<std::string> roots;
    // Arms a handler for the next modal settings dialog that records its root and cancels it. It
    // is armed again before each click.
    const auto closeDialog = [&] {
        WhenModal<CDlgSettingBase>(*panel_, [&](CDlgSettingBase& dialog) {
            EXPECT_NE(qobject_cast<CDlgSetting25*>(&dialog), nullptr);
            roots.push_back(dialog.Root());
            dialog.reject();
        });
    };
    closeDialog();
    Click(panel_->Button(kSetup));
    EXPECT_EQ(folders_.titles.size(), 1u);
    EXPECT_EQ(host_->search.search.RootPath(), card.Str());
    EXPECT_TRUE(host_->search.views.List(SearchList::Event).empty()); // no scan for settings
    closeDialog();
    Click(panel_->Button(kSetup));
    EXPECT_EQ(folders_.titles.size(), 1u); // the root is kept
    EXPECT_EQ(roots, (std::vector<std::string>{card.Str(), card.Str()}));
    EXPECT_EQ(ReadFile(card.Path() / "config" / "set.ini"),
              settingsBefore); // Cancel writes nothing
}

TEST_F(MainPanelTest, LoadTabsSelectAllAndDisplayFileListReachTheFileList) {
    MakePanel(0);
    // Load commands, from menu and keys alike, reach the file list as the matching list, in call
    // order.
    panel_->OnPanelCommand(kMenuLoadEvent);
    panel_->OnPanelCommand(kMenuLoadNormal);
    panel_->OnPanelCommand(kMenuLoadMemo);
    panel_->OnPanelCommand(kKeyLoadLog);
    EXPECT_EQ(fileList_.shownLists, (std::vector<SearchList>{SearchList::Event, SearchList::Normal,
                                                             SearchList::Memo, SearchList::Log}));
    panel_->OnPanelCommand(kKeySelectAll);
    panel_->OnPanelCommand(kMenuUnselectAll);
    EXPECT_EQ(fileList_.checkAll, 1);
    EXPECT_EQ(fileList_.uncheckAll, 1);

    // Sets up a loaded log with two recordings, one log file and the log layout, all of which
    // Display File List must undo.
    host_->kind = kLoadedLog;
    panel_->Recordings().Resize(2);
    panel_->LoadedSet().ResizeLogFiles(1);
    panes_.layout = PaneLayout::Log;
    panel_->OnPanelCommand(kMenuFileList);
    EXPECT_EQ(fileList_.closed, 1);
    EXPECT_EQ(fileList_.tabsShown, 1);
    EXPECT_EQ(host_->kind, kLoadedNone);
    EXPECT_EQ(panel_->Recordings().Count(), 0);
    EXPECT_EQ(panel_->LoadedSet().LogFileCount(), 0);
    EXPECT_EQ(host_->search.search.CurrentRecording(), -1);
    EXPECT_EQ(panes_.layout, PaneLayout::Quad);
    EXPECT_EQ(panes_.cleared, 1);
}

TEST_F(MainPanelTest, LayoutButtonsFollowTheirGuards) {
    MakePanel(0);
    // With nothing loaded, the layout buttons change nothing.
    Click(panel_->Button(kQuad));
    Click(panel_->Button(kFrontView));
    EXPECT_TRUE(panes_.layouts.empty()); // nothing loaded

    host_->kind = kLoadedEvent;
    panel_->Recordings().Resize(1);
    // With an event list of one recording, SideView selects a single pane on channel 3.
    Click(panel_->Button(kSideView));
    Click(panel_->Button(kThumbnail));
    // The second Thumbnail click is ignored because the layout already is thumbnail. Quad then
    // goes through the key command.
    Click(panel_->Button(kThumbnail)); // already thumbnail
    panel_->OnPanelCommand(kKeyQuad);
    EXPECT_EQ(panes_.layouts,
              (std::vector<std::pair<PaneLayout, int>>{
                  {PaneLayout::Single, 3}, {PaneLayout::Thumbnail, 0}, {PaneLayout::Quad, 0}}));

    // A log list keeps its layout: the channel buttons change the preview picture.
    host_->kind = kLoadedLog;
    panes_.layout = PaneLayout::Log;
    panes_.layouts.clear();
    Click(panel_->Button(kFrontView));
    // FrontView and RearView set preview channels 0 and 2, and no layout is set.
    Click(panel_->Button(kRearView));
    EXPECT_EQ(panes_.previewChannels, (std::vector<int>{0, 2}));
    EXPECT_TRUE(panes_.layouts.empty());
}

TEST_F(MainPanelTest, VolumeCommandsAndMuteBoxDriveTheSystemVolume) {
    MakePanel(0);
    // Volume Up from 95 is capped at 100, and Volume Down from 5 stops at 0, with steps of 10
    // (95+10=105 becomes 100, 5-10=-5 becomes 0).
    panel_->ShowVolume(95);
    panel_->OnPanelCommand(kMenuVolumeUp);
    panel_->ShowVolume(5);
    panel_->OnPanelCommand(kMenuVolumeDown);
    EXPECT_EQ(host_->volume.percents, (std::vector<int>{100, 0}));

    // The first mute sends off. ShowMute then reports the mixer's muted state, so the second mute
    // and the mute-box click both send on.
    panel_->OnPanelCommand(kMenuVolumeMute);
    panel_->ShowMute(true); // the mixer's answer
    EXPECT_TRUE(panel_->CurrentContext().soundOff);
    EXPECT_EQ(panel_->MuteBox()->State(), 0);
    panel_->OnPanelCommand(kMenuVolumeMute);
    Click(panel_->MuteBox()); // off -> on
    EXPECT_EQ(host_->volume.calls, (std::vector<std::string>{"off", "on", "on"}));
}

TEST_F(MainPanelTest, VolumeBarShowsTheSystemVolumeAndItsDragSetsItAtEveryStep) {
    MakePanel(0);
    CZVSlideBar& bar = *panel_->VolumeBar();
    EXPECT_EQ(bar.geometry(), CZVSlideBar::PanelRect(SlideBarKind::Volume));
    EXPECT_EQ(bar.Position(), CMainBackPanel::kVolumeStart);
    // A mixer value of 140 is clamped to 100 on the bar.
    panel_->ShowVolume(140); // the mixer above its maximum
    EXPECT_EQ(bar.Position(), 100);
    panel_->ShowVolume(60);
    EXPECT_EQ(bar.Position(), 60);

    // Press on the thumb, move to 20 and then 80, release at 80. Each move sets the volume and the
    // release sets it once more. Pixels map back to values only within a few percent, hence the
    // tolerance of 3.
    const int y = bar.height() / 2;
    SendMouse(&bar, QEvent::MouseButtonPress, QPoint(bar.Model().ThumbCentre(), y), Qt::LeftButton);
    SendMouse(&bar, QEvent::MouseMove, QPoint(bar.Model().PixelOfValue(20), y), Qt::LeftButton);
    SendMouse(&bar, QEvent::MouseMove, QPoint(bar.Model().PixelOfValue(80), y), Qt::LeftButton);
    SendMouse(&bar, QEvent::MouseButtonRelease, QPoint(bar.Model().PixelOfValue(80), y),
              Qt::NoButton);
    const std::vector<int>& percents = host_->volume.percents;
    ASSERT_GE(percents.size(), 3u); // two moves and the release
    EXPECT_NEAR(percents[0], 20, 3);
    EXPECT_NEAR(percents[1], 80, 3);
    EXPECT_EQ(percents.back(), bar.Position());
    // Volume Up counts from where the bar stands.
    panel_->OnPanelCommand(kMenuVolumeUp);
    EXPECT_EQ(percents.back(), std::min(100, bar.Position() + 10));

    // Disabling the volume disables both the bar and the mute box.
    panel_->DisableVolume();
    EXPECT_FALSE(bar.isEnabled());
    EXPECT_FALSE(panel_->MuteBox()->isEnabled());
}

TEST_F(MainPanelTest, StatusDisplaysStandAtTheirPlacesAndTakeValuesFromAnyThread) {
    MakePanel(0);
    // The date-time display is placed from the pane panel's right edge. The other displays stand
    // at their own classes' panel rectangles.
    const QRect panes = panel_->PanePanel()->geometry();
    EXPECT_EQ(panel_->DateTimeDisplay()->geometry(),
              CZVDigitDateTime::PanelRect(panes.x() + panes.width()));
    EXPECT_EQ(panel_->SpeedDisplay()->geometry(), CZVDigitSpeed::PanelRect());
    EXPECT_EQ(panel_->GValueDisplay(2)->geometry(), CZVDigitGVal::PanelRect(GAxis::Z));
    EXPECT_EQ(panel_->GpsDisplay()->geometry(), CZVDigitGps::PanelRect());
    EXPECT_EQ(panel_->CarSignalDisplay()->geometry(), CZVCarSignal::PanelRect());
    EXPECT_EQ(panel_->TimeBar()->geometry(), CZVSlideBar::PanelRect(SlideBarKind::Time));

    // A normal list's time bar, set while the user-interface thread waits for a worker.
    host_->kind = kLoadedNormal;
    // A one-minute range (60000 ms) on a normal list gives a time-bar maximum of 60.
    const std::int64_t start = 1'715'938'200'000;
    panel_->SetTimeRange(start, start + 60'000, start);
    EXPECT_EQ(panel_->TimeBar()->Maximum(), 60);
    IStatusDisplays& status = *panel_->PlayViews().status;
    GPSINFO fix;
    fix.byGpsValid = 1;
    fix.wLatDeg = 35;
    fix.wGpsA = 40;
    // The worker calls every status setter off the user-interface thread.
    std::thread worker([&] {
        status.ShowDateTime(FromRecorderMs(start + 12'345));
        status.ShowGValues(0.25f, -0.5f, 1.5f);
        status.ShowSpeed(42, fix);
        status.ShowGps(fix);
        status.ShowCarSignal(0x0A);
        status.ShowTimeSlider(12);
        status.ShowSpeedIndicator("2");
    });
    worker.join();
    // Right after join the bar still stands at 0. The values arrive only when processEvents runs
    // the queued updates.
    EXPECT_EQ(panel_->TimeBar()->Position(), 0); // not touched from the worker
    QApplication::processEvents();
    EXPECT_EQ(panel_->DateTimeDisplay()->Time().wSecond, FromRecorderMs(start + 12'345).wSecond);
    EXPECT_FLOAT_EQ(panel_->GValueDisplay(0)->Value(), 0.25f);
    EXPECT_FLOAT_EQ(panel_->GValueDisplay(1)->Value(), -0.5f);
    EXPECT_FLOAT_EQ(panel_->GValueDisplay(2)->Value(), 1.5f);
    EXPECT_EQ(panel_->SpeedDisplay()->Reading().pulseSpeed, 42);
    EXPECT_EQ(panel_->GpsDisplay()->Fix().wLatDeg, 35);
    EXPECT_EQ(panel_->CarSignalDisplay()->Bits(), 0x0A);
    EXPECT_EQ(panel_->TimeBar()->Position(), 12);
    EXPECT_EQ(panel_->SpeedIndicatorText(), "2");

    // Any other list leaves the bar empty, and a position for it changes nothing.
    host_->kind = kLoadedEvent;
    panel_->SetTimeRange(start, start + 60'000, start);
    // Checked after an event list's range: the maximum stays 0 and the position for the bar is
    // ignored.
    status.ShowTimeSlider(30);
    EXPECT_EQ(panel_->TimeBar()->Maximum(), 0);
    EXPECT_EQ(panel_->TimeBar()->Position(), 0);
}

TEST_F(MainPanelTest, MinimizeExitAndTheExitCorner) {
    MakePanel(0);
    panel_->show();
    Click(panel_->Button(kMinimize));
    EXPECT_EQ(host_->minimized, 1);
    Click(panel_->Button(kExit));
    EXPECT_EQ(host_->closeRequests, 1);

    // A double-click at (30,30) leaves the window open, while one at (10,10) asks to close it. The
    // exit corner therefore includes (10,10) but not (30,30).
    SendMouse(panel_.get(), QEvent::MouseButtonDblClick, QPoint(30, 30), Qt::LeftButton);
    EXPECT_EQ(host_->closeRequests, 1);
    SendMouse(panel_.get(), QEvent::MouseButtonDblClick, QPoint(10, 10), Qt::LeftButton);
    EXPECT_EQ(host_->closeRequests, 2);
}

TEST_F(MainPanelTest, DraggingTheTopRowsMovesTheWindow) {
    MakePanel(0);
    panel_->move(100, 100);
    panel_->show();
    const QPoint before = panel_->pos();
    // A drag that starts in a top row (y=10) moves the window by the mouse's offset, here (30,20).
    SendMouse(panel_.get(), QEvent::MouseButtonPress, QPoint(400, 10), Qt::LeftButton);
    SendMouse(panel_.get(), QEvent::MouseMove, QPoint(430, 30), Qt::LeftButton);
    SendMouse(panel_.get(), QEvent::MouseButtonRelease, QPoint(430, 30), Qt::NoButton);
    EXPECT_EQ(panel_->pos(), before + QPoint(30, 20));

    const QPoint after = panel_->pos();
    // A drag that starts at y=300 leaves the window where it was.
    SendMouse(panel_.get(), QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton);
    SendMouse(panel_.get(), QEvent::MouseMove, QPoint(450, 330), Qt::LeftButton);
    SendMouse(panel_.get(), QEvent::MouseButtonRelease, QPoint(450, 330), Qt::NoButton);
    EXPECT_EQ(panel_->pos(), after);
}

TEST_F(MainPanelTest, MenuKeysDoNothingWhileThePanesAreEnlarged) {
    MakePanel(0);
    panel_->show();
    // With the fake reporting enlarged panes, the File menu key must not open its menu.
    panes_.enlarged = true;
    // No menu drops down, so the call returns at once.
    const bool seen = WithDroppedMenu([&] { panel_->OnPanelCommand(kKeyMenuFile); }, [](QMenu&) {});
    EXPECT_FALSE(seen);
}

TEST_F(MainPanelTest, ScreenshotShowsTheSkinBackgroundAndSpeedIndicator) {
    CMainBackPanel& panel = MakePanel(0);
    host_->kind = kLoadedEvent;
    // Play on an event list makes the play control ask for the indicator text. The text arrives
    // after processEvents as "1".
    Click(panel.Button(kPlay)); // the play control asks for the indicator text
    QApplication::processEvents();
    EXPECT_EQ(panel.SpeedIndicatorText(), "1");
    panel.show();
    const QImage shot = panel.grab().toImage();
    shot.save(QString::fromStdString((ScreenshotDir() / "panel.png").string()));
    ASSERT_EQ(shot.size(), panel.size());

    // The background picture's pixel is read relative to its own rectangle's top-left, two pixels
    // in from its bottom-left corner.
    SkinPicture background;
    ASSERT_TRUE(skin_.LoadPicture(kSkinBackground, background));
    // A background pixel outside every child and button keeps the skin's picture.
    const QPoint probe(background.rect.left() + 2, background.rect.bottom() - 2);
    bool covered = false;
    // Only direct children are checked. If any visible child covers the probe, the pixel
    // comparison is skipped.
    for (QWidget* child : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        covered = covered || (child->isVisible() && child->geometry().contains(probe));
    if (!covered) {
        EXPECT_EQ(shot.pixelColor(probe),
                  background.image.pixelColor(probe - background.rect.topLeft()));
    }
}
