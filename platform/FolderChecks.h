// The checks every dialog that writes into a folder the user picked makes before it writes: the
// folder exists, a file can be created in it, and it does not lie on a drive that cannot take
// the files (an optical disc, or a removable or network file system that does not answer).
#pragma once

#include "platform/MountTable.h"

#include <filesystem>

namespace trevix {

// The path names an existing file-system object.
bool FolderExists(const std::filesystem::path& folder);
// A file can be created in folder (and is removed again); an existing test.dat is never
// touched.
bool FolderWritable(const std::filesystem::path& folder);
// The file system holding path is an optical disc (iso9660, udf), or a removable or network file
// system whose volume information cannot be read.
bool IsUnusableDrive(const IMountTable& mounts, const std::filesystem::path& path);

} // namespace trevix
