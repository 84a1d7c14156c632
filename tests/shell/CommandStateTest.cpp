/*
 * Tests the functions that decide, from a plain CommandContext value, which menu items gray or
 * carry a check mark, which panel command a key runs, which commands stop playback first, and
 * which transport or channel a command means. The helpers build contexts in steps: WithFolder
 * clears rootPathEmpty, WithRecordings adds a loaded kind and two recordings, and WithLogs adds
 * kind 4 with a log file. Grayed runs MenuItemEnabled over a list of ids, so expectations compare
 * whole vectors. Each test copies or builds its own context, so no state is shared between tests.
 */
#include "shell/CommandState.h"

#include "playback/MgrPlayControl.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trevix;
using namespace trevix::cmd;

namespace {

// Clearing only rootPathEmpty gives a folder with nothing loaded. A default context, by contrast,
// is treated as no folder at all.
CommandContext WithFolder() {
    CommandContext context;
    context.rootPathEmpty = false;
    return context;
}

// Sets both a loaded kind, 1 unless given, and a nonzero recordingCount. The transport, scale and
// layout tests below rely on this context enabling their items.
CommandContext WithRecordings(int kind = 1) {
    CommandContext context = WithFolder();
    context.loadedKind = kind;
    context.recordingCount = 2;
    return context;
}

// Besides kind 4 and one log file, this context sets the Log layout and a visible loaded list.
// recordingCount keeps its default, and tests that want a recording in the log layout set it to 1
// themselves.
CommandContext WithLogs() {
    CommandContext context = WithFolder();
    context.loadedKind = 4;
    context.logFileCount = 1;
    context.layout = PaneLayout::Log;
    context.loadedLogListVisible = true;
    return context;
}

// Keeps the ids that MenuItemEnabled rejects, in input order. Comparing the result with the whole
// input list therefore means every item grays, and an empty result means none does.
std::vector<int> Grayed(const std::vector<int>& ids, const CommandContext& context) {
    std::vector<int> grayed;
    for (int id : ids)
        if (!MenuItemEnabled(id, context))
            grayed.push_back(id);
    return grayed;
}

// Menu ids checked together. Expected sublists must keep the order of these vectors, because
// Grayed reports in that order.
const std::vector<int> kLoadItems = {kSubmenuLoad, kMenuLoadEvent, kMenuLoadNormal, kMenuLoadMemo,
                                     kMenuLoadLog};
const std::vector<int> kTransportItems = {kMenuPlayPlay,    kMenuFastPlay,      kMenuNextFrame,
                                          kMenuReversePlay, kMenuPreviousFrame, kMenuFastReverse,
                                          kMenuStop};
const std::vector<int> kLayoutEntries = {kSubmenuSingle, kMenuThumbnail, kMenuQuad};
const std::vector<int> kSingleItems = {kMenuSingleFront, kMenuSingleInterior, kMenuSingleSide,
                                       kMenuSingleRear};
const std::vector<int> kScaleItems = {kMenuScale1, kMenuScale2, kMenuScale3, kMenuScale4};

} // namespace

// A default-constructed context counts as no folder selected: every load item and both select
// items gray.
TEST(CommandStateFileEdit, NoFolderGraysLoadAndEditItems) {
    const CommandContext none;
    EXPECT_EQ(Grayed(kLoadItems, none), kLoadItems);
    EXPECT_FALSE(MenuItemEnabled(kMenuSelectAll, none));
    EXPECT_FALSE(MenuItemEnabled(kMenuUnselectAll, none));
    // Selecting a folder and exiting are always possible.
    EXPECT_TRUE(MenuItemEnabled(kMenuSelectFolder, none));
    EXPECT_TRUE(MenuItemEnabled(kMenuExit, none));

    const CommandContext folder = WithFolder();
    EXPECT_TRUE(Grayed(kLoadItems, folder).empty());
    EXPECT_TRUE(MenuItemEnabled(kMenuSelectAll, folder));
}

// Loaded kind 3 enables both items even with no recordings, while a folder alone enables neither.
// Recordings or logs enable them as well.
TEST(CommandStateFileEdit, FileListAndPrintNeedSomethingLoadedOrAMemoList) {
    CommandContext context = WithFolder();
    EXPECT_FALSE(MenuItemEnabled(kMenuFileList, context));
    EXPECT_FALSE(MenuItemEnabled(kMenuPrint, context));
    context.loadedKind = 3; // a memo list loads no recording
    EXPECT_TRUE(MenuItemEnabled(kMenuFileList, context));
    EXPECT_TRUE(MenuItemEnabled(kMenuPrint, context));
    EXPECT_TRUE(MenuItemEnabled(kMenuPrint, WithRecordings()));
    EXPECT_TRUE(MenuItemEnabled(kMenuFileList, WithLogs()));
}

// fileListShowsLoaded grays the select items even though recordings are loaded.
TEST(CommandStateFileEdit, EditItemsGrayedWhileTheLoadedListIsShown) {
    CommandContext context = WithRecordings();
    context.fileListShowsLoaded = true;
    EXPECT_FALSE(MenuItemEnabled(kMenuSelectAll, context));
    EXPECT_FALSE(MenuItemEnabled(kMenuUnselectAll, context));
}

// With nothing loaded, every layout, single-channel and scale item grays, yet the Layout submenu
// entry stays enabled. The WithRecordings context grays only Quad, Thumbnail layout grays only
// Thumbnail, and Single layout grays none, so the current layout's own entry is the one grayed.
// The log context grays all three entries even with one recording, but keeps the single-channel
// items.
TEST(CommandStateView, LayoutEntriesFollowLayoutAndLoadedRecordings) {
    const CommandContext nothing = WithFolder();
    EXPECT_EQ(Grayed(kLayoutEntries, nothing), kLayoutEntries);
    EXPECT_EQ(Grayed(kSingleItems, nothing), kSingleItems);
    EXPECT_EQ(Grayed(kScaleItems, nothing), kScaleItems);
    EXPECT_TRUE(MenuItemEnabled(kSubmenuLayout, nothing)); // the Layout entry itself stays

    CommandContext quad = WithRecordings();
    EXPECT_EQ(Grayed(kLayoutEntries, quad), std::vector<int>{kMenuQuad});
    EXPECT_TRUE(Grayed(kSingleItems, quad).empty());
    EXPECT_TRUE(Grayed(kScaleItems, quad).empty());

    CommandContext thumbnail = quad;
    thumbnail.layout = PaneLayout::Thumbnail;
    EXPECT_EQ(Grayed(kLayoutEntries, thumbnail), std::vector<int>{kMenuThumbnail});

    CommandContext single = quad;
    single.layout = PaneLayout::Single;
    EXPECT_TRUE(Grayed(kLayoutEntries, single).empty());

    CommandContext log = WithLogs();
    log.recordingCount = 1;
    EXPECT_EQ(Grayed(kLayoutEntries, log), kLayoutEntries);
    EXPECT_TRUE(Grayed(kSingleItems, log).empty());
}

// Logs enable the scale items, but a memo list alone leaves them all grayed.
TEST(CommandStateView, ScalesNeedRecordingsOrLogs) {
    EXPECT_TRUE(Grayed(kScaleItems, WithLogs()).empty());
    CommandContext memo = WithFolder();
    memo.loadedKind = 3;
    EXPECT_EQ(Grayed(kScaleItems, memo), kScaleItems);
}

// Loaded kind 3 leaves exactly play and stop enabled among the seven transport items. Recordings
// or logs enable all seven, and the volume items stay enabled with nothing loaded.
TEST(CommandStatePlay, TransportGrayedWithNothingLoadedButMemoPlayAndStop) {
    const CommandContext nothing = WithFolder();
    EXPECT_EQ(Grayed(kTransportItems, nothing), kTransportItems);
    CommandContext memo = nothing;
    memo.loadedKind = 3;
    EXPECT_EQ(Grayed(kTransportItems, memo),
              (std::vector<int>{kMenuFastPlay, kMenuNextFrame, kMenuReversePlay, kMenuPreviousFrame,
                                kMenuFastReverse}));
    EXPECT_TRUE(Grayed(kTransportItems, WithRecordings()).empty());
    EXPECT_TRUE(Grayed(kTransportItems, WithLogs()).empty());
    // The volume items never gray.
    EXPECT_TRUE(MenuItemEnabled(kMenuVolumeDown, nothing));
    EXPECT_TRUE(MenuItemEnabled(kMenuVolumeMute, nothing));
}

// The Thumbnail layout grays the five items that start or stop playback and keeps the two frame
// steps enabled.
TEST(CommandStatePlay, ThumbnailLayoutGraysClockCommandsButNotFrameSteps) {
    CommandContext context = WithRecordings();
    context.layout = PaneLayout::Thumbnail;
    EXPECT_EQ(Grayed(kTransportItems, context),
              (std::vector<int>{kMenuPlayPlay, kMenuFastPlay, kMenuReversePlay, kMenuFastReverse,
                                kMenuStop}));
}

// The mute item's check mark follows soundOff alone, and the default context leaves it unchecked.
TEST(CommandStatePlay, MuteCheckedWhileSoundIsOff) {
    CommandContext context;
    EXPECT_FALSE(MenuItemChecked(kMenuVolumeMute, context));
    context.soundOff = true;
    EXPECT_TRUE(MenuItemChecked(kMenuVolumeMute, context));
}

// Codes 20 to 24 check one item each, in menu-id order from kMenuModelRx110 to kMenuModelRx210T.
// Codes 25, 0 and -3 fall back to the first item. ModelForMenuItem inverts this as 20 plus the
// offset from kMenuModelRx110, e.g. offset 3 gives 23, so the loops need those ids to be
// contiguous. An id outside that range yields a value that tests false.
TEST(CommandStateTool, ModelCheckMarkWithUnknownCodesOnRx110) {
    const std::vector<std::pair<int, int>> expected = {
        {20, kMenuModelRx110}, {21, kMenuModelRx201},  {22, kMenuModelRx200T},
        {23, kMenuModelRx211}, {24, kMenuModelRx210T}, {25, kMenuModelRx110},
        {0, kMenuModelRx110},  {-3, kMenuModelRx110}};
    for (const auto& [model, item] : expected) {
        CommandContext context;
        context.currentModel = model;
        for (int id = kMenuModelRx110; id <= kMenuModelRx210T; ++id)
            EXPECT_EQ(MenuItemChecked(id, context), id == item) << "model " << model;
    }
    for (int id = kMenuModelRx110; id <= kMenuModelRx210T; ++id)
        EXPECT_EQ(ModelForMenuItem(id), 20 + id - kMenuModelRx110);
    EXPECT_FALSE(ModelForMenuItem(kMenuSpeedGps));
}

// Display speed 0 checks the GPS item and 1 checks the pulse item. NormalizedDisplaySpeed keeps 1
// and maps every other tested value, 0, 2 and -1, to 0.
TEST(CommandStateTool, SpeedCheckMarkAndNormalisation) {
    CommandContext context;
    context.displaySpeed = 0;
    EXPECT_TRUE(MenuItemChecked(kMenuSpeedGps, context));
    EXPECT_FALSE(MenuItemChecked(kMenuSpeedPulse, context));
    context.displaySpeed = 1;
    EXPECT_FALSE(MenuItemChecked(kMenuSpeedGps, context));
    EXPECT_TRUE(MenuItemChecked(kMenuSpeedPulse, context));

    EXPECT_EQ(NormalizedDisplaySpeed(1), 1);
    EXPECT_EQ(NormalizedDisplaySpeed(0), 0);
    EXPECT_EQ(NormalizedDisplaySpeed(2), 0);
    EXPECT_EQ(NormalizedDisplaySpeed(-1), 0);
}

// Recordings enable everything except the KML conversion. Logs enable the conversion, but the AVI
// and JPEG exports also need hasPreviewPicture. WithLogs must leave that field true, since its
// plain context grays nothing.
TEST(CommandStateTool, ExportAndBackupItems) {
    const std::vector<int> items = {kMenuSaveAvi, kMenuSaveJpeg, kMenuConvertKml, kMenuBackup};
    EXPECT_EQ(Grayed(items, CommandContext{}), items);

    CommandContext video = WithRecordings();
    EXPECT_EQ(Grayed(items, video), std::vector<int>{kMenuConvertKml});

    CommandContext logWithoutPicture = WithLogs();
    logWithoutPicture.hasPreviewPicture = false;
    EXPECT_EQ(Grayed(items, logWithoutPicture), (std::vector<int>{kMenuSaveAvi, kMenuSaveJpeg}));
    EXPECT_TRUE(Grayed(items, WithLogs()).empty());
    // Device setting and card initialisation are always offered.
    EXPECT_TRUE(MenuItemEnabled(kMenuDeviceSetting, CommandContext{}));
    EXPECT_TRUE(MenuItemEnabled(kMenuSdInitialize, CommandContext{}));
}

// Of the vendors tried, only 999 hides the homepage entry. Vendor 1 has its own address, while 0
// and 999 share one.
TEST(CommandStateVendor, HelpHomepageHiddenOnlyForVendor999) {
    EXPECT_TRUE(HelpShowsHomepage(0));
    EXPECT_TRUE(HelpShowsHomepage(1));
    EXPECT_TRUE(HelpShowsHomepage(2));
    EXPECT_FALSE(HelpShowsHomepage(999));
    EXPECT_NE(HomepageUrl(1), HomepageUrl(0));
    EXPECT_EQ(HomepageUrl(0), HomepageUrl(999));
    EXPECT_TRUE(HomepageUrl(1).starts_with("https://"));
}

// For vendor 0 the play/stop key becomes kPlay at play state 1 and kPause at state 3. For vendor 1
// it maps to 0, which these tests use for no command.
TEST(CommandStateVendor, SpaceTogglesPlayExceptForVendor1) {
    CommandContext context;
    context.vendor = 0;
    context.playState = 1;
    EXPECT_EQ(PanelCommandForKey(kKeyPlayStop, context), kPlay);
    context.playState = 3;
    EXPECT_EQ(PanelCommandForKey(kKeyPlayStop, context), kPause);
    context.vendor = 1;
    EXPECT_EQ(PanelCommandForKey(kKeyPlayStop, context), 0);
}

// Each vendor reaches help only through its own key, and the other vendor's help key maps to 0.
TEST(CommandStateVendor, HelpMenuKeysDependOnVendor) {
    CommandContext context;
    context.vendor = 0;
    EXPECT_EQ(PanelCommandForKey(kKeyMenuHelp, context), kMenuHelp);
    EXPECT_EQ(PanelCommandForKey(kKeyMenuHelpVendor1, context), 0);
    context.vendor = 1;
    EXPECT_EQ(PanelCommandForKey(kKeyMenuHelp, context), 0);
    EXPECT_EQ(PanelCommandForKey(kKeyMenuHelpVendor1, context), kMenuHelp);
}

// For vendor 0 the enlarge and full-screen keys map to themselves, so the key value doubles as the
// command id. Vendor 1 gets 0 for both.
TEST(CommandStateVendor, PaneKeysDoNothingForVendor1) {
    CommandContext context;
    context.vendor = 1;
    EXPECT_EQ(PanelCommandForKey(kKeyEnlarge, context), 0);
    EXPECT_EQ(PanelCommandForKey(kKeyFullScreen, context), 0);
    context.vendor = 0;
    EXPECT_EQ(PanelCommandForKey(kKeyEnlarge, context), kKeyEnlarge);
    EXPECT_EQ(PanelCommandForKey(kKeyFullScreen, context), kKeyFullScreen);
}

// Enlarging the panel turns every menu key into 0, including both vendors' help keys.
TEST(CommandStateKeys, MenuKeysDropTheirMenusUnlessThePanelIsEnlarged) {
    CommandContext context;
    EXPECT_EQ(PanelCommandForKey(kKeyMenuFile, context), kMenuFile);
    EXPECT_EQ(PanelCommandForKey(kKeyMenuEdit, context), kMenuEdit);
    EXPECT_EQ(PanelCommandForKey(kKeyMenuView, context), kMenuView);
    EXPECT_EQ(PanelCommandForKey(kKeyMenuPlay, context), kMenuPlay);
    EXPECT_EQ(PanelCommandForKey(kKeyMenuTool, context), kMenuTool);
    context.panelEnlarged = true;
    for (int key : {kKeyMenuFile, kKeyMenuTool, kKeyMenuHelp, kKeyMenuHelpVendor1})
        EXPECT_EQ(PanelCommandForKey(key, context), 0) << key;
}

// Uses the default context. Previous and PrevFrame both step back, Next and NextFrame both step
// forward, kKeyHelp maps to itself, and a key with no entry, 12345, maps to 0.
TEST(CommandStateKeys, KeysRunTheirPanelCommands) {
    const CommandContext context;
    const std::vector<std::pair<int, int>> expected = {
        {kKeyOpen, kOpen},
        {kKeyLoadEvent, kMenuLoadEvent},
        {kKeyLoadLog, kMenuLoadLog},
        {kKeyPrint, kPrintImage},
        {kKeyExit, kExit},
        {kKeySelectAll, kMenuSelectAll},
        {kKeyUnselectAll, kMenuUnselectAll},
        {kKeyPlay, kPlay},
        {kKeyStop, kPause},
        {kKeyFastPlay, kFastPlay},
        {kKeyReversePlay, kBackPlay},
        {kKeyFastReverse, kFastBackPlay},
        {kKeyPrevious, kPreviousFrame},
        {kKeyPrevFrame, kPreviousFrame},
        {kKeyNext, kNextFrame},
        {kKeyNextFrame, kNextFrame},
        {kKeyFront, kFrontView},
        {kKeyInterior, kInteriorView},
        {kKeySide, kSideView},
        {kKeyQuad, kQuad},
        {kKeyHelp, kKeyHelp},
        {12345, 0},
    };
    for (const auto& [key, command] : expected)
        EXPECT_EQ(PanelCommandForKey(key, context), command) << key;
}

// Each listed button command and its menu counterpart stops playback first. The second list pins
// down commands, kPlay and kMenuFileList among them, that must not.
TEST(CommandStateCommands, StopFirstOnlyForTheListedCommands) {
    for (int id :
         {kExit, kMenuExit, kOpen, kMenuSelectFolder, kSaveImage, kMenuSaveJpeg, kPrintImage,
          kMenuPrint, kSaveAvi, kMenuSaveAvi, kBackup, kMenuBackup, kSetup, kMenuDeviceSetting})
        EXPECT_TRUE(StopsPlaybackFirst(id)) << id;
    for (int id : {kAbout, kMinimize, kGoogleEarth, kMenuConvertKml, kMenuSdInitialize, kPlay,
                   kHomepage, kMenuFileList})
        EXPECT_FALSE(StopsPlaybackFirst(id)) << id;
}

// Each transport button and its Play menu item resolve to the same TransportCommand. kZoomIn,
// outside transport, yields a value that tests false.
TEST(CommandStateCommands, ButtonsAndPlayItemsMapToTheSameTransport) {
    const std::vector<std::tuple<int, int, TransportCommand>> pairs = {
        {kFastBackPlay, kMenuFastReverse, TransportCommand::FastReverse},
        {kPreviousFrame, kMenuPreviousFrame, TransportCommand::PrevFrame},
        {kBackPlay, kMenuReversePlay, TransportCommand::Reverse},
        {kPause, kMenuStop, TransportCommand::Stop},
        {kPlay, kMenuPlayPlay, TransportCommand::Play},
        {kNextFrame, kMenuNextFrame, TransportCommand::NextFrame},
        {kFastPlay, kMenuFastPlay, TransportCommand::FastPlay},
    };
    for (const auto& [button, item, command] : pairs) {
        EXPECT_EQ(TransportForCommand(button), command);
        EXPECT_EQ(TransportForCommand(item), command);
    }
    EXPECT_FALSE(TransportForCommand(kZoomIn));
}

// The quad button applies only outside Quad layout, with recordings or a memo list. The thumbnail
// button needs recordings, which kind 3 lacks. The log context blocks both even with one
// recording. The channel button accepts a memo list, and graph zoom applies with logs.
TEST(CommandStateCommands, LayoutButtonGuards) {
    CommandContext nothing = WithFolder();
    EXPECT_FALSE(QuadButtonApplies(nothing));
    EXPECT_FALSE(ThumbnailButtonApplies(nothing));
    EXPECT_FALSE(ChannelButtonApplies(nothing));
    EXPECT_FALSE(GraphZoomApplies(nothing));

    CommandContext single = WithRecordings();
    single.layout = PaneLayout::Single;
    EXPECT_TRUE(QuadButtonApplies(single));
    EXPECT_TRUE(ThumbnailButtonApplies(single));
    single.layout = PaneLayout::Quad;
    EXPECT_FALSE(QuadButtonApplies(single));

    CommandContext memo = WithFolder();
    memo.loadedKind = 3;
    memo.layout = PaneLayout::Single;
    EXPECT_TRUE(QuadButtonApplies(memo));
    EXPECT_FALSE(ThumbnailButtonApplies(memo)); // a memo list loads no recording
    EXPECT_TRUE(ChannelButtonApplies(memo));

    CommandContext log = WithLogs();
    log.recordingCount = 1;
    EXPECT_FALSE(QuadButtonApplies(log));
    EXPECT_FALSE(ThumbnailButtonApplies(log));
    EXPECT_TRUE(GraphZoomApplies(WithLogs()));
}

// Channels run front 0, interior 1, rear 2, side 3, whether the command is a view button or a
// single-view menu item. kQuad has no channel.
TEST(CommandStateCommands, ChannelOfViewCommands) {
    EXPECT_EQ(ChannelForCommand(kFrontView), 0);
    EXPECT_EQ(ChannelForCommand(kInteriorView), 1);
    EXPECT_EQ(ChannelForCommand(kRearView), 2);
    EXPECT_EQ(ChannelForCommand(kSideView), 3);
    EXPECT_EQ(ChannelForCommand(kMenuSingleSide), 3);
    EXPECT_EQ(ChannelForCommand(kMenuSingleRear), 2);
    EXPECT_FALSE(ChannelForCommand(kQuad));
}
