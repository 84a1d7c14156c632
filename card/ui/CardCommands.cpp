#include "card/ui/CardCommands.h"

#include "app/CommandIds.h"
#include "catalogue/MgrDBSearch.h"

#include <sys/statvfs.h>

#include <optional>

namespace trevix {

using namespace cmd;

namespace {

// Total size of the file system holding path, in MB; nullopt when it cannot be read.
std::optional<std::uint64_t> TotalMegabytes(const std::string& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    return (static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize) >> 20;
}

} // namespace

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
    if (surroundings_.Facts().rootPathEmpty)
        surroundings_.ShowMessage(caption, "NoEventLoaded", "No Event is loaded");
    else
        surroundings_.ShowNotAvailable(caption);
}

bool CCardCommands::RefuseSmallCard(const std::string& root, const QString& caption) {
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
    if (!host_.IsRemovableCard(root) || !RefuseSmallCard(root, caption))
        surroundings_.ShowNotAvailable(caption);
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
    if (!RefuseSmallCard(root, caption))
        surroundings_.ShowNotAvailable(caption);
}

} // namespace trevix
