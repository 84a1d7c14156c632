/*
 * Routes the card commands to their tools: backup, the settings dialog and card initialisation.
 * Each command checks for a card root, and for a removable card its size, before handing over to
 * the card tools. Those tools are the launcher set by SetCardTools or, while none is set, the one
 * that refuses with a message.
 */
#include "card/ui/CardCommands.h"

#include "app/CommandIds.h"
#include "card/SettingsFiles.h"
#include "card/ui/DlgSetting.h"
#include "catalogue/MgrDBSearch.h"

#include <optional>

namespace trevix {

using namespace cmd;

// Backup and Setup each answer a toolbar id and a menu id, and Run maps the same pairs.
bool CCardCommands::Handles(int id) const {
    switch (id) {
    case kBackup:
    case kMenuBackup:
    case kSetup:
    case kMenuDeviceSetting:
    case kMenuSdInitialize:
        return true;
    default:
        return false;
    }
}

void CCardCommands::Run(int id) {
    switch (id) {
    case kBackup:
    case kMenuBackup:
        Backup();
        break;
    case kSetup:
    case kMenuDeviceSetting:
        DeviceSetting();
        break;
    case kMenuSdInitialize:
        InitialiseCard();
        break;
    default:
        break;
    }
}

void CCardCommands::Backup() {
    surroundings_.StopPlayback();
    const QString caption = LangText("GUI", "Backup", "Backup");
    const CMgrDBSearch* search = host_.Search();
    // Refused when the surroundings report no root or the catalogue has none loaded; what gets
    // backed up is the catalogue's root.
    if (surroundings_.Facts().rootPathEmpty || search == nullptr || search->RootPath().empty()) {
        surroundings_.ShowMessage(caption, "NoEventLoaded", "No Event is loaded");
        return;
    }
    Tools().Backup(host_.DialogParent(), search->RootPath());
}

bool CCardCommands::RefuseSmallCard(const std::string& root, const QString& caption) {
    // A size that cannot be read lets the card through; for example 1000 MB is refused and 2000 MB
    // passes the 1500 MB floor.
    const std::optional<std::uint64_t> megabytes = TotalMegabytes(root);
    if (!megabytes || *megabytes >= kMinCardMegabytes)
        return false;
    surroundings_.ShowMessage(caption, "NotSuportSD", "SD Card of not supported size.");
    return true;
}

void CCardCommands::DeviceSetting() {
    surroundings_.StopPlayback();
    CMgrDBSearch* search = host_.Search();
    if (search == nullptr)
        return;
    // With no root loaded, the chosen folder goes to the catalogue and the root is read back from
    // it, so a cancelled choice or a folder it does not take ends the command.
    if (search->RootPath().empty()) {
        const std::string chosen = surroundings_.ChooseFolder(
            LangText("GUI", "SelectSDFolder", "Select SD Card Drive or Backup folder"));
        if (!chosen.empty())
            search->SelectForSettings(chosen);
    }
    const std::string root = search->RootPath();
    if (root.empty())
        return;
    const QString caption = LangText("GUI", "Setting", "Setting");
    // Only removable cards face the size floor; a folder on a fixed disk opens the dialog whatever
    // its size.
    if (host_.IsRemovableCard(root) && RefuseSmallCard(root, caption))
        return;
    OpenSettingsDialog(root);
}

void CCardCommands::OpenSettingsDialog(const std::string& root) {
    SettingsDialogContext context;
    context.root = root;
    context.vendor = surroundings_.Facts().vendor;
    context.viewerStandard = host_.ViewerVideoStandard();
    context.utcOffsetSeconds = host_.UtcOffsetSeconds();
    context.host = &host_.SettingsDialogHost();
    context.cardTools = &Tools();
    const std::unique_ptr<CDlgSettingBase> dialog =
        MakeSettingsDialog(host_.CurrentModel(), std::move(context), host_.DialogParent());
    // When MakeSettingsDialog gives no dialog for the model, nothing opens and the window is not
    // redrawn.
    if (dialog == nullptr)
        return;
    dialog->exec();
    host_.RedrawMainWindow();
}

void CCardCommands::InitialiseCard() {
    const QString caption = LangText("GUI", "Setting", "Setting");
    const std::string root =
        surroundings_.ChooseFolder(LangText("GUI", "SelectSDInitFolder", "Select SD Card Drive"));
    if (root.empty())
        return;
    if (!host_.IsRemovableCard(root)) {
        surroundings_.ShowMessage(caption, "NotSDDrive", "Not SD Card Drive");
        return;
    }
    // A refused small card never reaches the tools, and the main window is redrawn only when the
    // initialisation reports success.
    if (!RefuseSmallCard(root, caption) &&
        Tools().InitialiseCard(host_.DialogParent(), root).initialised)
        host_.RedrawMainWindow();
}

} // namespace trevix
