// Which device a card tool may work on. The repair and the format act on the device under the
// card's mount point, and only when everything says it is the card: it is mounted exactly at the
// card root, its device is removable, it holds a FAT file system, and neither the device nor any
// other partition of its disk carries another mounted file system (the root, home or anything
// else). Every decision is read from the mount table, so that tests drive each refusal.
#pragma once

#include "platform/MountTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace trevix {

enum class CardDeviceRefusal {
    None,
    NotMountPoint, // the root is not itself a mount point (a folder on some disk)
    NotRemovable,
    NoDevice,     // the mount has no device or image path to work on
    NotFat,       // the file system is not FAT
    HoldsSystem,  // the device or its disk carries the root or the home folder
    SharedDevice, // the device or its disk carries another mounted file system
};

struct CardDevice {
    std::string device;     // block device or image file
    std::string mountPoint; // the card root
    std::string fsType;
    bool fuse = false; // mounted through FUSE (an image); unmounted with fusermount
};

struct CardDeviceDecision {
    std::optional<CardDevice> device;
    CardDeviceRefusal refusal = CardDeviceRefusal::None;
};

// home: the user's home folder, which the device must not carry.
CardDeviceDecision FindCardDevice(const IMountTable& table, std::string_view root,
                                  std::string_view home);

} // namespace trevix
