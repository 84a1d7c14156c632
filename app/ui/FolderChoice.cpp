/*
 * Turns the folder box's text into a path and runs Browse, dropping a chosen folder whose drive
 * the mount table marks unusable.
 */
#include "app/ui/FolderChoice.h"

#include "app/ui/CommandHandler.h"
#include "platform/FolderChecks.h"

namespace trevix {

std::filesystem::path FolderPath(const QString& text) {
    return std::filesystem::path(text.trimmed().toStdString());
}

std::optional<QString> ChooseUsableFolder(const FolderChooser& choose, const IMountTable* mounts,
                                          const QString& start) {
    if (!choose)
        return std::nullopt;
    std::optional<QString> chosen = choose(LangText("GUI", "SelectFolder", "Select Folder"), start);
    // Without a mount table, the chosen folder is returned unchecked.
    if (chosen && mounts != nullptr && IsUnusableDrive(*mounts, FolderPath(*chosen)))
        return std::nullopt;
    return chosen;
}

} // namespace trevix
