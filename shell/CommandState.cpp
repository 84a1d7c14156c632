/*
 * Answers the main panel's command questions from a CommandContext snapshot and a command
 * identifier, with no window involved. MenuItemEnabled chains four per-menu checks. Each check
 * passes every identifier it does not handle, so an item is grayed exactly when the check that
 * owns it says no. The other functions map identifiers to model codes, channels, transport
 * commands and key actions. Nothing is kept between calls.
 */
#include "shell/CommandState.h"

#include "catalogue/SearchViews.h"
#include "playback/MgrPlayControl.h"
#include "recorder/PlayState.h"
#include "telemetry/GraphRules.h"

namespace trevix {

using namespace cmd;

bool CommandContext::MemoList() const {
    return loadedKind == kLoadedMemo;
}

bool CommandContext::LogList() const {
    return loadedKind == kLoadedLog;
}

namespace {

// Load entries only need a root folder. The file list and printing need recordings, logs or a Memo
// list to be loaded.
bool FileItemEnabled(int id, const CommandContext& c) {
    switch (id) {
    case kSubmenuLoad:
    case kMenuLoadEvent:
    case kMenuLoadNormal:
    case kMenuLoadMemo:
    case kMenuLoadLog:
        return !c.rootPathEmpty;
    case kMenuFileList:
    case kMenuPrint:
        return c.RecordingsLoaded() || c.LogsLoaded() || c.MemoList();
    default:
        return true;
    }
}

// The three layout entries are grayed as a group before the switch. kSubmenuSingle has no case of
// its own, so after passing this test it ends up enabled by the default branch.
bool ViewItemEnabled(int id, const CommandContext& c) {
    const bool layoutEntry = id == kSubmenuSingle || id == kMenuThumbnail || id == kMenuQuad;
    if (layoutEntry && (c.layout == PaneLayout::Log || !c.RecordingsLoaded()))
        return false;
    // Quad and Thumbnail are grayed when that layout is already shown, so picking them always
    // changes the layout.
    switch (id) {
    case kMenuQuad:
        return c.layout != PaneLayout::Quad;
    case kMenuThumbnail:
        return c.layout != PaneLayout::Thumbnail;
    case kMenuSingleFront:
    case kMenuSingleInterior:
    case kMenuSingleSide:
    case kMenuSingleRear:
        return c.RecordingsLoaded();
    case kMenuScale1:
    case kMenuScale2:
    case kMenuScale3:
    case kMenuScale4:
        return c.RecordingsLoaded() || c.LogsLoaded();
    default:
        return true;
    }
}

// Identifiers that are not transport commands pass untouched. Frame stepping is kept apart from
// the commands that run the clock because the Thumbnail layout only blocks the latter.
bool PlayItemEnabled(int id, const CommandContext& c) {
    const bool playOrStop = id == kMenuPlayPlay || id == kMenuStop;
    const bool runsClock =
        playOrStop || id == kMenuFastPlay || id == kMenuReversePlay || id == kMenuFastReverse;
    const bool transport = runsClock || id == kMenuNextFrame || id == kMenuPreviousFrame;
    if (!transport)
        return true;
    if (runsClock && c.layout == PaneLayout::Thumbnail)
        return false;
    // With neither recordings nor logs loaded, only Play and Stop stay available, and only for a
    // Memo list. Frame steps and fast or reverse play are grayed.
    if (!c.RecordingsLoaded() && !c.LogsLoaded())
        return c.MemoList() && playOrStop;
    return true;
}

// Saving a picture needs both a root folder and a preview picture. KML conversion needs the
// loaded-log list to be visible.
bool ToolItemEnabled(int id, const CommandContext& c) {
    switch (id) {
    case kMenuSaveAvi:
    case kMenuSaveJpeg:
        return !c.rootPathEmpty && c.hasPreviewPicture;
    case kMenuConvertKml:
        return !c.rootPathEmpty && c.loadedLogListVisible;
    case kMenuBackup:
        return !c.rootPathEmpty;
    default:
        return true;
    }
}

} // namespace

// Select All and Unselect All are settled here alone. They are grayed while the file list shows
// its loaded recordings, and the per-menu checks never see them.
bool MenuItemEnabled(int id, const CommandContext& context) {
    switch (id) {
    case kMenuSelectAll:
    case kMenuUnselectAll:
        return !context.rootPathEmpty && !context.fileListShowsLoaded;
    default:
        break;
    }
    // Every check returns true for identifiers it does not own, so this conjunction reduces to the
    // verdict of the owning check.
    return FileItemEnabled(id, context) && ViewItemEnabled(id, context) &&
           PlayItemEnabled(id, context) && ToolItemEnabled(id, context);
}

bool MenuItemChecked(int id, const CommandContext& context) {
    if (id == kMenuVolumeMute)
        return context.soundOff;
    // Any identifier in the model range gets its mark by comparing it with the item chosen for the
    // current model.
    if (ModelForMenuItem(id))
        return id == MenuItemForModel(context.currentModel);
    if (id == kMenuSpeedGps)
        return context.displaySpeed == 0;
    if (id == kMenuSpeedPulse)
        return context.displaySpeed != 0;
    return false;
}

bool HelpShowsHomepage(int vendor) {
    return vendor != 999;
}

// The first model item gives 20 and each later item adds one. For example, kMenuModelRx110 + 2
// gives 22. Identifiers outside the range give nullopt.
std::optional<int> ModelForMenuItem(int id) {
    if (id < kMenuModelRx110 || id > kMenuModelRx210T)
        return std::nullopt;
    return 20 + (id - kMenuModelRx110);
}

// Models 21 to 24 map to the items at offsets 1 to 4. For example, model 23 maps to
// kMenuModelRx110 + 3. Any other value, 20 included, falls back to the first item, which
// ModelForMenuItem maps to 20.
int MenuItemForModel(int model) {
    if (model >= 21 && model <= 24)
        return kMenuModelRx110 + (model - 20);
    return kMenuModelRx110;
}

int NormalizedDisplaySpeed(int displaySpeed) {
    return displaySpeed == 1 ? 1 : 0;
}

// Each toolbar identifier is paired with its menu twin, so both routes stop playback the same way.
bool StopsPlaybackFirst(int id) {
    switch (id) {
    case kExit:
    case kMenuExit:
    case kOpen:
    case kMenuSelectFolder:
    case kSaveImage:
    case kMenuSaveJpeg:
    case kPrintImage:
    case kMenuPrint:
    case kSaveAvi:
    case kMenuSaveAvi:
    case kBackup:
    case kMenuBackup:
    case kSetup:
    case kMenuDeviceSetting:
        return true;
    default:
        return false;
    }
}

// Toolbar buttons and Play menu items map in pairs to the same transport command. Any other
// identifier gives nullopt.
std::optional<TransportCommand> TransportForCommand(int id) {
    switch (id) {
    case kFastBackPlay:
    case kMenuFastReverse:
        return TransportCommand::FastReverse;
    case kPreviousFrame:
    case kMenuPreviousFrame:
        return TransportCommand::PrevFrame;
    case kBackPlay:
    case kMenuReversePlay:
        return TransportCommand::Reverse;
    case kPause:
    case kMenuStop:
        return TransportCommand::Stop;
    case kPlay:
    case kMenuPlayPlay:
        return TransportCommand::Play;
    case kNextFrame:
    case kMenuNextFrame:
        return TransportCommand::NextFrame;
    case kFastPlay:
    case kMenuFastPlay:
        return TransportCommand::FastPlay;
    default:
        return std::nullopt;
    }
}

bool GraphZoomApplies(const CommandContext& context) {
    return GraphZoomApplies(context.recordingCount, context.logFileCount);
}

bool QuadButtonApplies(const CommandContext& context) {
    return (context.MemoList() || context.RecordingsLoaded()) && !context.LogList() &&
           context.layout != PaneLayout::Quad;
}

bool ThumbnailButtonApplies(const CommandContext& context) {
    return context.RecordingsLoaded() && !context.LogList() &&
           context.layout != PaneLayout::Thumbnail;
}

bool ChannelButtonApplies(const CommandContext& context) {
    return context.MemoList() || context.RecordingsLoaded();
}

// Rear is 2 and Side is 3, which is not the order of the buttons' names in the header comment.
std::optional<int> ChannelForCommand(int id) {
    switch (id) {
    case kFrontView:
    case kMenuSingleFront:
        return 0;
    case kInteriorView:
    case kMenuSingleInterior:
        return 1;
    case kRearView:
    case kMenuSingleRear:
        return 2;
    case kSideView:
    case kMenuSingleSide:
        return 3;
    default:
        return std::nullopt;
    }
}

bool IsAcceleratorKey(int id) {
    switch (id) {
    case kKeyPlayStop:
    case kKeyPrevious:
    case kKeyNext:
    case kKeyOpen:
    case kKeyLoadLog:
    case kKeyPrint:
    case kKeyExit:
    case kKeySelectAll:
    case kKeyUnselectAll:
    case kKeyFastPlay:
    case kKeyNextFrame:
    case kKeyReversePlay:
    case kKeyPrevFrame:
    case kKeyFastReverse:
    case kKeyStop:
    case kKeyHelp:
    case kKeyLoadEvent:
    case kKeyMenuFile:
    case kKeyMenuEdit:
    case kKeyMenuView:
    case kKeyMenuPlay:
    case kKeyMenuTool:
    case kKeyMenuHelp:
    case kKeyMenuHelpVendor1:
    case kKeyPlay:
    case kKeyFront:
    case kKeyInterior:
    case kKeySide:
    case kKeyQuad:
    case kKeyEnlarge:
    case kKeyFullScreen:
        return true;
    default:
        return false;
    }
}

// A result of 0 means the key does nothing. Vendor 1 turns off the play/stop toggle and the
// Enlarge and Full Screen keys.
int PanelCommandForKey(int keyId, const CommandContext& context) {
    const bool vendor1 = context.vendor == 1;
    switch (keyId) {
    case kKeyOpen:
        return kOpen;
    case kKeyLoadEvent:
        return kMenuLoadEvent;
    case kKeyLoadLog:
        return kMenuLoadLog;
    case kKeyPrint:
        return kPrintImage;
    case kKeyExit:
        return kExit;
    case kKeySelectAll:
        return kMenuSelectAll;
    case kKeyUnselectAll:
        return kMenuUnselectAll;
    case kKeyPlayStop:
        if (vendor1)
            return 0;
        // Any state other than stopped, reverse and fast play included, makes the toggle key
        // pause.
        return context.playState == kPlayStopped ? kPlay : kPause;
    case kKeyPlay:
        return kPlay;
    case kKeyStop:
        return kPause;
    case kKeyFastPlay:
        return kFastPlay;
    case kKeyReversePlay:
        return kBackPlay;
    case kKeyFastReverse:
        return kFastBackPlay;
    case kKeyPrevious:
    case kKeyPrevFrame:
        return kPreviousFrame;
    case kKeyNext:
    case kKeyNextFrame:
        return kNextFrame;
    case kKeyFront:
        return kFrontView;
    case kKeyInterior:
        return kInteriorView;
    case kKeySide:
        return kSideView;
    case kKeyQuad:
        return kQuad;
    case kKeyEnlarge:
    case kKeyFullScreen:
        // The pane panel's own keys come back as the key identifier itself, not as a panel
        // command.
        return vendor1 ? 0 : keyId;
    case kKeyMenuFile:
    case kKeyMenuEdit:
    case kKeyMenuView:
    case kKeyMenuPlay:
    case kKeyMenuTool:
        // The menu command is found by the key's offset from kKeyMenuFile. For example,
        // kKeyMenuTool gives kMenuFile plus that key's offset. The key constants and the menu
        // constants must therefore keep the same order.
        return context.panelEnlarged ? 0 : kMenuFile + (keyId - kKeyMenuFile);
    case kKeyMenuHelp:
        // Two keys open the Help menu. This one works only for vendors other than 1, and the next
        // one only for vendor 1. Neither works while the panel is enlarged.
        return context.panelEnlarged || vendor1 ? 0 : kMenuHelp;
    case kKeyMenuHelpVendor1:
        return context.panelEnlarged || !vendor1 ? 0 : kMenuHelp;
    case kKeyHelp:
        return kKeyHelp;
    default:
        return 0;
    }
}

// Vendor 1 gets its own address. Every other vendor gets the global one.
std::string_view HomepageUrl(int vendor) {
    return vendor == 1 ? "https://www.trevix.example/" : "https://global.trevix.example/";
}

} // namespace trevix
