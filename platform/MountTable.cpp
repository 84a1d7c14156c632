/*
 * Parses the kernel's mountinfo text into MountEntry values and finds the mount holding a path by
 * the longest matching mount point. SystemMountTable rereads the mountinfo file on each Mounts()
 * call. For IsRemovable it finds a device's whole-disk folder by scanning sysfs class/block for a
 * dev file that matches major:minor. It then checks that folder's removable flag, or a USB or MMC
 * component in its device path. IsRemovableCardRoot and MountPointOf combine a fresh table with
 * MountHolding.
 */
#include "platform/MountTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <system_error>

namespace trevix {

namespace {

bool IsOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Splits a line at spaces; mountinfo fields never hold a raw space (it is escaped).
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        if (pos >= line.size())
            break;
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

template <typename T>
bool ParseNumber(std::string_view text, T& value) {
    // from_chars rejects overflow, and the end check rejects trailing text, so "12x" fails.
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// "major:minor".
bool ParseDevice(std::string_view text, unsigned& major, unsigned& minor) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    return ParseNumber(text.substr(0, colon), major) && ParseNumber(text.substr(colon + 1), minor);
}

std::optional<MountEntry> ParseLine(std::string_view line) {
    // id parent major:minor root mountpoint options [optional fields...] - fstype source opts
    const auto fields = SplitFields(line);
    // Ten is the least a well-formed line has: six fixed fields, the "-" separator, fs type,
    // source and options, as in "25 1 8:1 / /media/card rw - vfat /dev/sdb1 rw".
    if (fields.size() < 10)
        return std::nullopt;
    MountEntry entry;
    if (!ParseNumber(fields[0], entry.mountId) || !ParseNumber(fields[1], entry.parentId) ||
        !ParseDevice(fields[2], entry.major, entry.minor))
        return std::nullopt;
    // Root and mount point must be absolute paths.
    if (fields[3].empty() || fields[3][0] != '/' || fields[4].empty() || fields[4][0] != '/')
        return std::nullopt;
    entry.root = DecodeMountField(fields[3]);
    entry.mountPoint = DecodeMountField(fields[4]);
    // Optional fields start at index 6 and end at the lone "-"; fs type and source are the two
    // fields after it.
    const auto separator = std::find(fields.begin() + 6, fields.end(), std::string_view("-"));
    // A difference below 3 means fewer than two fields follow the separator.
    if (separator == fields.end() || fields.end() - separator < 3)
        return std::nullopt;
    entry.fsType = DecodeMountField(*(separator + 1));
    entry.source = DecodeMountField(*(separator + 2));
    return entry;
}

std::string ReadFirstLine(const std::filesystem::path& path) {
    // Reads at most 4096 bytes and keeps what comes before the first line break; empty when the
    // file cannot be read.
    auto text = ReadWholeFile(path, 4096);
    if (!text)
        return {};
    const auto end = text->find_first_of("\r\n");
    if (end != std::string::npos)
        text->resize(end);
    return *text;
}

// The sysfs path of a device carried on a USB or MMC bus has such a component
// (".../usb2/2-1/...", ".../mmc_host/mmc0/...").
bool OnUsbOrMmcBus(const std::filesystem::path& deviceFolder) {
    // Any component starting with usb or mmc counts, and the caller passes a path relative to the
    // sysfs root.
    for (const auto& component : deviceFolder) {
        const std::string name = component.string();
        if (name.starts_with("usb") || name.starts_with("mmc"))
            return true;
    }
    return false;
}

} // namespace

std::string DecodeMountField(std::string_view field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // i + 3 < size makes sure three characters follow the backslash; "a\040b" decodes to "a
        // b".
        if (field[i] == '\\' && i + 3 < field.size() && IsOctalDigit(field[i + 1]) &&
            IsOctalDigit(field[i + 2]) && IsOctalDigit(field[i + 3])) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 0777 (511); a value above 0xFF does not fit a byte, so the
            // backslash is kept literally.
            if (value <= 0xFF) {
                decoded.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        decoded.push_back(field[i]);
    }
    return decoded;
}

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
    std::vector<MountEntry> mounts;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        // A CR before the line break is dropped; a last line without a break is still parsed,
        // after which pos passes the end.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (auto entry = ParseLine(line))
            mounts.push_back(std::move(*entry));
        pos = end + 1;
    }
    return mounts;
}

std::string NormalMountPath(std::string_view path) {
    std::filesystem::path p{std::string(path)};
    if (p.is_relative()) {
        std::error_code error;
        p = std::filesystem::absolute(p, error);
    }
    // lexically_normal removes "." and ".." and repeated slashes but keeps a trailing separator,
    // which the loop trims: "/media/card/" becomes "/media/card".
    std::string normal = p.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

bool PathIsUnder(std::string_view path, std::string_view mountPoint) {
    // The root mount holds every absolute path.
    if (mountPoint == "/")
        return !path.empty() && path.front() == '/';
    if (!path.starts_with(mountPoint))
        return false;
    // The next character must be '/' or the end, so "/media/ab" is not under "/media/a".
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

const MountEntry* MountHolding(std::span<const MountEntry> mounts, std::string_view path) {
    const std::string normal = NormalMountPath(path);
    const MountEntry* best = nullptr;
    for (const auto& mount : mounts) {
        if (!PathIsUnder(normal, mount.mountPoint))
            continue;
        // The >= lets a later line with the same mount point replace an earlier one; mount points
        // are compared as stored, and only path is normalized.
        if (best == nullptr || mount.mountPoint.size() >= best->mountPoint.size())
            best = &mount;
    }
    return best;
}

bool IsRemovableCardRoot(const IMountTable& table, std::string_view root) {
    if (root.empty())
        return false;
    const auto mounts = table.Mounts();
    const MountEntry* holder = MountHolding(mounts, root);
    // Requires root to be the mount point itself, not a folder below it; the pointer into mounts
    // stays valid for this expression.
    return holder != nullptr && holder->mountPoint == NormalMountPath(root) &&
           table.IsRemovable(*holder);
}

std::string MountPointOf(const IMountTable& table, std::string_view path) {
    const auto mounts = table.Mounts();
    const MountEntry* holder = MountHolding(mounts, path);
    return holder != nullptr ? holder->mountPoint : std::string();
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text;
    std::array<char, 16384> chunk{};
    // Reads in chunks until end of file instead of trusting a size, so /proc files reporting 0 are
    // read whole; reading stops silently at maxBytes.
    while (text.size() < maxBytes) {
        const std::size_t want = std::min(chunk.size(), maxBytes - text.size());
        in.read(chunk.data(), static_cast<std::streamsize>(want));
        const auto got = in.gcount();
        if (got <= 0)
            break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    // End of file and the fail bit it sets are normal here; only bad() counts as a read error.
    if (in.bad())
        return std::nullopt;
    return text;
}

SystemMountTable::SystemMountTable(std::filesystem::path mountInfo, std::filesystem::path sysfsRoot)
    : mountInfo_(std::move(mountInfo)), sysfsRoot_(std::move(sysfsRoot)) {}

std::vector<MountEntry> SystemMountTable::Mounts() const {
    // The file is reread on each call, so mounts made since the last call show up.
    const auto text = ReadWholeFile(mountInfo_);
    return text ? ParseMountInfo(*text) : std::vector<MountEntry>{};
}

std::filesystem::path SystemMountTable::DiskFolder(unsigned major, unsigned minor) const {
    namespace fs = std::filesystem;
    const std::string wanted = std::to_string(major) + ":" + std::to_string(minor);
    std::error_code error;
    fs::directory_iterator it(sysfsRoot_ / "class" / "block", error);
    if (error)
        return {};
    for (const auto& entry : it) {
        // Each class/block entry's dev file holds major:minor; the first match wins.
        if (ReadFirstLine(entry.path() / "dev") != wanted)
            continue;
        // weakly_canonical resolves links into the device tree, where a partition's folder holds a
        // partition file and sits inside its disk's folder.
        fs::path folder = fs::weakly_canonical(entry.path(), error);
        if (error)
            folder = entry.path();
        // A partition's folder lies inside the folder of its disk.
        if (fs::exists(folder / "partition", error))
            folder = folder.parent_path();
        return folder;
    }
    return {};
}

std::string SystemMountTable::WholeDiskOf(const MountEntry& mount) const {
    // Major 0 marks a file system without a block device and gives an empty name; otherwise the
    // disk folder's last component, such as sdb, is returned.
    if (mount.major == 0)
        return {};
    return DiskFolder(mount.major, mount.minor).filename().string();
}

bool SystemMountTable::IsRemovable(const MountEntry& mount) const {
    if (mount.major == 0)
        return false; // no block device (tmpfs, proc, network file systems)
    const auto disk = DiskFolder(mount.major, mount.minor);
    if (disk.empty())
        return false;
    // A removable flag of 1 settles it; otherwise the bus is judged from the device path.
    if (ReadFirstLine(disk / "removable") == "1")
        return true;
    std::error_code error;
    const auto sysfs = std::filesystem::weakly_canonical(sysfsRoot_, error);
    // The path is made relative to the canonical sysfs root, so that the root's own components are
    // not tested; if canonicalizing fails, the whole disk path is tested.
    return OnUsbOrMmcBus(error ? disk : disk.lexically_relative(sysfs));
}

} // namespace trevix
