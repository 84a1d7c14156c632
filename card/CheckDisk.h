// The repair of a card's file system: the card is unmounted, fsck.fat repairs it, it is mounted
// again at the same place, and the fragments the repair salvaged (FSCK*.REC files in the root,
// FOUND.* folders) are removed. Only the device FindCardDevice chose is touched.
#pragma once

#include "card/CardDevice.h"

#include <atomic>
#include <span>
#include <string>
#include <vector>

namespace trevix {

// Unmounting and mounting the card; the real one runs the system's tools, tests give their own.
class ICardMounter {
public:
    virtual ~ICardMounter() = default;
    virtual bool Unmount(const CardDevice& card) = 0;
    virtual bool Mount(const CardDevice& card) = 0;
};

// FUSE images with fusermount and fusefat; block devices with umount and mount as root, through
// udisksctl otherwise.
class CSystemCardMounter final : public ICardMounter {
public:
    bool Unmount(const CardDevice& card) override;
    bool Mount(const CardDevice& card) override;
};

// The result codes the check dialog shows.
enum class CheckDiskResult { Ok = 0, Fail = 1, Cancelled = 2 };

class ICheckDiskProgress {
public:
    virtual ~ICheckDiskProgress() = default;
    virtual void OnPercent(int percent) = 0; // 0 ... 100, on the checking thread
};

struct CheckDiskOutcome {
    CheckDiskResult result = CheckDiskResult::Fail;
    std::string report;               // what the repair printed
    std::vector<std::string> removed; // salvaged fragments removed afterwards
};

// How far the repair is, from a line it prints in its verbose mode; -1 for other lines.
int CheckDiskPercentOfLine(std::string_view line);

// The repair of card; repairCommand is the program and its options before the device.
CheckDiskOutcome RunCardRepair(const CardDevice& card, ICardMounter& mounter,
                               ICheckDiskProgress* progress, const std::atomic<bool>& cancel,
                               std::span<const std::string> repairCommand = {});

// Removes the FSCK*.REC files of root and the FOUND.* folders in it with everything inside;
// returns what was removed.
std::vector<std::string> RemoveSalvagedFragments(const std::string& root);

} // namespace trevix
