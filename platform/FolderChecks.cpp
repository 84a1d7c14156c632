/*
 * Decides whether a folder can take files. The folder must exist, and a probe file must be
 * creatable there with O_EXCL and then removed. Its file system must be neither an optical disc
 * nor a removable or network mount whose volume statvfs cannot query.
 */
#include "platform/FolderChecks.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

namespace {

constexpr std::array<std::string_view, 2> kOpticalFileSystems = {"iso9660", "udf"};
constexpr std::array<std::string_view, 8> kNetworkFileSystems = {
    "nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs", "fuse.sshfs", "9p"};

template <std::size_t N>
bool IsOneOf(std::string_view value, const std::array<std::string_view, N>& names) {
    for (const std::string_view name : names)
        if (value == name)
            return true;
    return false;
}

} // namespace

bool FolderExists(const std::filesystem::path& folder) {
    std::error_code error;
    // The error_code form turns a failed lookup into false instead of an exception.
    return !folder.empty() && std::filesystem::exists(folder, error);
}

bool FolderWritable(const std::filesystem::path& folder) {
    // Try test.dat first; when a file of that name already exists, a fresh name is used so
    // that the user's file is never truncated or removed.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string name =
            attempt == 0 ? std::string("test.dat")
                         : "test.dat." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        const std::filesystem::path probe = folder / name;
        // O_EXCL fails with EEXIST on an existing name, so an existing file is never opened; later
        // attempts use names such as test.dat.<pid>.1, up to seven of them.
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        // Any other error, such as missing permission, means the folder is not writable.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool IsUnusableDrive(const IMountTable& mounts, const std::filesystem::path& path) {
    const std::vector<MountEntry> table = mounts.Mounts();
    const MountEntry* mount = MountHolding(table, path.string());
    if (mount == nullptr)
        return false;
    if (IsOneOf(mount->fsType, kOpticalFileSystems))
        return true;
    // Only network and removable file systems reach statvfs; for a network type the removable test
    // is skipped.
    if (!IsOneOf(mount->fsType, kNetworkFileSystems) && !mounts.IsRemovable(*mount))
        return false;
    struct statvfs volume {};
    return ::statvfs(mount->mountPoint.c_str(), &volume) != 0;
}

} // namespace trevix
