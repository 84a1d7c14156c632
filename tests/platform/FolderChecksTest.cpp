// The output-folder checks: an optical disc and a removable or network file system that does not
// answer are unusable; a local disk, and a removable one that answers, are fine.
#include "platform/FolderChecks.h"

#include <gtest/gtest.h>

namespace trevix {
namespace {

class FixedTable final : public IMountTable {
public:
    std::vector<MountEntry> Mounts() const override { return mounts; }
    bool IsRemovable(const MountEntry& mount) const override {
        return mount.mountPoint.starts_with("/media");
    }
    std::vector<MountEntry> mounts;
};

MountEntry Mount(std::string point, std::string type) {
    MountEntry entry;
    entry.mountPoint = std::move(point);
    entry.fsType = std::move(type);
    return entry;
}

TEST(FolderChecks, UnusableDrives) {
    FixedTable table;
    table.mounts = {Mount("/", "ext4"), Mount("/media/disc", "iso9660"),
                    Mount("/media/gone", "vfat"), Mount("/tmp", "tmpfs"),
                    Mount("/net/gone", "nfs4")};
    EXPECT_FALSE(IsUnusableDrive(table, "/home/user"));
    EXPECT_TRUE(IsUnusableDrive(table, "/media/disc/files"));
    // A removable or network mount whose folder cannot be asked for its volume.
    EXPECT_TRUE(IsUnusableDrive(table, "/media/gone/x"));
    EXPECT_TRUE(IsUnusableDrive(table, "/net/gone"));
    EXPECT_FALSE(IsUnusableDrive(table, "/tmp/x"));
    table.mounts.push_back(Mount("/media", "vfat")); // a removable drive that answers
    EXPECT_FALSE(IsUnusableDrive(table, "/media/x"));
}

} // namespace
} // namespace trevix
