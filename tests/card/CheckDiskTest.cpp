// The device choice of the repair and the format, refusal by refusal through a fake mount table
// and against the real one of this machine; the repair of a FAT image mounted through FUSE; a
// busy card and a cancelled repair.
#include "card/CheckDisk.h"
#include "card/CardDevice.h"

#include "tests/support/ShellCommand.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace trevix;
using test::RunCommand;
using test::TempDir;
namespace fs = std::filesystem;

namespace {

// Mounts with their removable flag and whole disk.
struct FakeMount {
    // The entry that `FakeTable::Find` compares against what `Mounts` returned.
    MountEntry entry;
    bool removable = false;
    std::string disk;
};

// A mount table held in memory, so every refusal case can be set up without real devices.
class FakeTable final : public IMountTable {
public:
    void Add(std::string mountPoint, std::string source, std::string fsType, unsigned minor,
             bool removable, std::string disk) {
        MountEntry entry;
        // Ids count up from 1 in the order the entries are added; major 8 is the same for every
        // entry.
        entry.mountId = static_cast<int>(mounts_.size()) + 1;
        entry.major = 8;
        entry.minor = minor;
        entry.mountPoint = std::move(mountPoint);
        entry.source = std::move(source);
        entry.fsType = std::move(fsType);
        mounts_.push_back({entry, removable, std::move(disk)});
    }
    std::vector<MountEntry> Mounts() const override {
        std::vector<MountEntry> entries;
        for (const FakeMount& mount : mounts_)
            entries.push_back(mount.entry);
        return entries;
    }
    // An entry the table does not hold gets the default `none`: not removable, with no whole disk.
    bool IsRemovable(const MountEntry& entry) const override { return Find(entry).removable; }
    std::string WholeDiskOf(const MountEntry& entry) const override { return Find(entry).disk; }

private:
    const FakeMount& Find(const MountEntry& entry) const {
        for (const FakeMount& mount : mounts_)
            if (mount.entry == entry)
                return mount;
        // A function-local static, so the reference returned stays valid after the call.
        static const FakeMount none;
        return none;
    }
    std::vector<FakeMount> mounts_;
};

// The system with a card on sdb1, as the tests start from.
FakeTable SystemWithCard() {
    // A fixed disk `sda` holds `/` and `/home`; the card is `sdb1`, the only partition of the
    // removable `sdb`.
    FakeTable table;
    table.Add("/", "/dev/sda2", "ext4", 2, false, "sda");
    table.Add("/home", "/dev/sda3", "ext4", 3, false, "sda");
    table.Add("/media/card", "/dev/sdb1", "vfat", 17, true, "sdb");
    return table;
}

CardDeviceRefusal Refusal(const FakeTable& table, std::string_view root) {
    // Home is always `/home/user`, which the `HoldsSystem` case for a home partition depends on.
    return FindCardDevice(table, root, "/home/user").refusal;
}

// Counts both calls; `unmountWorks` lets a test make the unmount fail, as for a card that is still
// in use.
class RecordingMounter final : public ICardMounter {
public:
    bool Unmount(const CardDevice&) override {
        ++unmounts;
        return unmountWorks;
    }
    bool Mount(const CardDevice&) override {
        ++mounts;
        return true;
    }
    bool unmountWorks = true;
    int unmounts = 0, mounts = 0;
};

} // namespace

TEST(CardDevice, RefusesEveryDeviceThatIsNotOnlyTheRemovableCard) {
    FakeTable card = SystemWithCard();
    // The trailing slash is accepted: the root still matches the mount point `/media/card`.
    const CardDeviceDecision chosen = FindCardDevice(card, "/media/card/", "/home/user");
    ASSERT_TRUE(chosen.device);
    EXPECT_EQ(chosen.device->device, "/dev/sdb1");
    EXPECT_EQ(chosen.device->mountPoint, "/media/card");

    // A folder inside a mount, a folder on another disk and an empty root are all refused as not
    // being a mount point.
    EXPECT_EQ(Refusal(card, "/media/card/ch1"), CardDeviceRefusal::NotMountPoint);
    EXPECT_EQ(Refusal(card, "/home/user/backup"), CardDeviceRefusal::NotMountPoint);
    EXPECT_EQ(Refusal(card, ""), CardDeviceRefusal::NotMountPoint);
    // `/` is a mount point, but its disk `sda` is fixed.
    EXPECT_EQ(Refusal(card, "/"), CardDeviceRefusal::NotRemovable);

    FakeTable fixed = SystemWithCard();
    fixed.Add("/media/disk", "/dev/sdc1", "vfat", 33, false, "sdc");
    EXPECT_EQ(Refusal(fixed, "/media/disk"), CardDeviceRefusal::NotRemovable);

    FakeTable noDevice = SystemWithCard();
    // The source is not a device path and no whole disk is known.
    noDevice.Add("/media/fuse", "fusefat", "fuse.fusefat", 40, true, "");
    EXPECT_EQ(Refusal(noDevice, "/media/fuse"), CardDeviceRefusal::NoDevice);

    FakeTable notFat = SystemWithCard();
    notFat.Add("/media/stick", "/dev/sdd1", "ext4", 49, true, "sdd");
    // Removable but ext4, so it is refused as not FAT.
    EXPECT_EQ(Refusal(notFat, "/media/stick"), CardDeviceRefusal::NotFat);

    // A second partition of the card's disk is mounted elsewhere.
    FakeTable shared = SystemWithCard();
    shared.Add("/media/other", "/dev/sdb2", "vfat", 18, true, "sdb");
    EXPECT_EQ(Refusal(shared, "/media/card"), CardDeviceRefusal::SharedDevice);

    // The same device mounted a second time, and a removable disk that carries the system.
    FakeTable twice = SystemWithCard();
    twice.Add("/mnt/again", "/dev/sdb1", "vfat", 17, true, "sdb");
    EXPECT_EQ(Refusal(twice, "/media/card"), CardDeviceRefusal::SharedDevice);
    FakeTable system;
    system.Add("/", "/dev/sdb2", "ext4", 18, true, "sdb");
    system.Add("/media/card", "/dev/sdb1", "vfat", 17, true, "sdb");
    EXPECT_EQ(Refusal(system, "/media/card"), CardDeviceRefusal::HoldsSystem);
    FakeTable home = SystemWithCard();
    // `/home/user` is the home passed by `Refusal`, and here it sits on the card's disk.
    home.Add("/home/user", "/dev/sdb2", "ext4", 18, true, "sdb");
    EXPECT_EQ(Refusal(home, "/media/card"), CardDeviceRefusal::HoldsSystem);
}

TEST(CardDevice, RealMountTableNeverOffersADeviceThatIsNotRemovable) {
    const SystemMountTable table;
    const char* home = std::getenv("HOME");
    int refused = 0;
    for (const MountEntry& mount : table.Mounts()) {
        const CardDeviceDecision decision =
            FindCardDevice(table, mount.mountPoint, home != nullptr ? home : "");
        if (!table.IsRemovable(mount)) {
            EXPECT_FALSE(decision.device) << mount.mountPoint << " " << mount.source;
            ++refused;
        }
        if (!decision.device)
            continue;
        EXPECT_TRUE(table.IsRemovable(mount)) << mount.mountPoint;
    }
    // Assumes this machine has at least one fixed mount, as a root file system usually is.
    EXPECT_GT(refused, 0);
}

TEST(CheckDisk, BusyCardIsLeftAloneAndCancelRemountsIt) {
    const CardDevice card{"/nonexistent/card.img", "/nonexistent/mnt", "vfat", true};
    RecordingMounter busy;
    busy.unmountWorks = false;
    const std::atomic<bool> noCancel{false};
    // The last argument is the command run as the repair; since the unmount fails, this one must
    // never start.
    const std::vector<std::string> never{"false"};
    EXPECT_EQ(RunCardRepair(card, busy, nullptr, noCancel, never).result, CheckDiskResult::Fail);
    // A busy card is never remounted, because it was never unmounted.
    EXPECT_EQ(busy.mounts, 0);

    RecordingMounter mounter;
    std::atomic<bool> cancel{false};
    // Sets the flag 200 ms after the start, while the repair command is still running.
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    // With `sh -c`, the word after the script becomes `$0`, so the command runs as "repair" and
    // sleeps 20 seconds.
    const std::vector<std::string> slow{"sh", "-c", "sleep 20", "repair"};
    const auto started = std::chrono::steady_clock::now();
    const CheckDiskOutcome outcome = RunCardRepair(card, mounter, nullptr, cancel, slow);
    canceller.join();
    EXPECT_EQ(outcome.result, CheckDiskResult::Cancelled);
    // Returning within 5 seconds, far before the 20-second sleep ends, shows the running command
    // is stopped on cancel.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    // The card is mounted again after the cancel.
    EXPECT_EQ(mounter.mounts, 1);
}

TEST(CheckDisk, RepairsAFatImageAndRemovesTheSalvagedFragments) {
    if (RunCommand("command -v fusefat && command -v mkfs.fat && test -w /dev/fuse").status != 0)
        GTEST_SKIP() << "needs fusefat, mkfs.fat and /dev/fuse";
    TempDir dir;
    const fs::path image = dir.Path() / "card.img";
    const fs::path mount = dir.Path() / "mnt";
    fs::create_directories(mount);
    // An 8 MB FAT image, in 1 KB blocks.
    ASSERT_EQ(RunCommand("mkfs.fat -C '" + image.string() + "' 8192").status, 0);
    const CardDevice card{image.string(), mount.string(), "fuse.fusefat", true};
    CSystemCardMounter mounter;
    ASSERT_TRUE(mounter.Mount(card));
    fs::create_directories(mount / "ch1/event");
    // The `FOUND.000` folder and the `FSCK0000.REC` and `FILE0000.CHK` files are fragments the
    // repair must delete; `keep.vdd` must survive.
    fs::create_directories(mount / "FOUND.000/inner");
    dir.Write("mnt/ch1/event/keep.vdd", "recording");
    dir.Write("mnt/FSCK0000.REC", "fragment");
    dir.Write("mnt/FOUND.000/inner/FILE0000.CHK", "fragment");

    class Percents final : public ICheckDiskProgress {
    public:
        void OnPercent(int percent) override { seen.push_back(percent); }
        std::vector<int> seen;
    } progress;
    const std::atomic<bool> cancel{false};
    // No command is passed, so the repair's own command runs on the unmounted image.
    const CheckDiskOutcome outcome = RunCardRepair(card, mounter, &progress, cancel);
    EXPECT_EQ(outcome.result, CheckDiskResult::Ok) << outcome.report;
    EXPECT_EQ(outcome.removed.size(), 2u);
    EXPECT_TRUE(fs::exists(mount / "ch1/event/keep.vdd"));
    EXPECT_FALSE(fs::exists(mount / "FSCK0000.REC"));
    EXPECT_FALSE(fs::exists(mount / "FOUND.000"));
    ASSERT_FALSE(progress.seen.empty());
    EXPECT_EQ(progress.seen.back(), 100);
    EXPECT_GT(progress.seen.size(), 3u);
    EXPECT_TRUE(mounter.Unmount(card));
    // After the unmount, a check that changes nothing confirms the repaired image has no errors.
    EXPECT_EQ(RunCommand("fsck.fat -n '" + image.string() + "'").status, 0);
}
