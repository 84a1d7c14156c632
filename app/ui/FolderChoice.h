// The folder box of the export and backup dialogs: its text as a path, and Browse, which takes
// only a folder on a drive that can hold files.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace trevix {

class IMountTable;

// Shows a folder chooser titled title, starting at start; nothing when the user cancels.
using FolderChooser =
    std::function<std::optional<QString>(const QString& title, const QString& start)>;

// The folder box's text as a path, without surrounding blanks.
std::filesystem::path FolderPath(const QString& text);

// Asks choose for a folder ("Select Folder", starting at start). Nothing when there is no
// chooser, the user cancels, or the folder lies on a drive that cannot take files.
std::optional<QString> ChooseUsableFolder(const FolderChooser& choose, const IMountTable* mounts,
                                          const QString& start);

} // namespace trevix
