/*
 * Decides from a mount table whether the card root's device may be repaired or formatted.
 * FindCardDevice runs a fixed sequence of checks and returns at the first refusal, filling in the
 * device only when all of them pass. SameDeviceOrDisk lets it refuse a device that it or its disk
 * shares with any other mount.
 */
#include "card/CardDevice.h"

#include "platform/CardPath.h"

#include <vector>

namespace trevix {
namespace {

bool IsFat(std::string_view fsType) {
    return fsType == "vfat" || fsType == "msdos" || fsType == "fat" || fsType == "fuse.fusefat" ||
           fsType == "fusefat";
}

bool IsFuse(std::string_view fsType) {
    return fsType.starts_with("fuse");
}

// The two mounts come from the same device, or from devices of one disk.
bool SameDeviceOrDisk(const IMountTable& table, const MountEntry& card, const MountEntry& other) {
    // Major 0 is left out, so two mounts that both report 0 are not matched by number alone.
    if (card.major != 0 && card.major == other.major && card.minor == other.minor)
        return true;
    if (card.source == other.source && !card.source.empty() && card.source.front() == '/')
        return true;
    const std::string disk = table.WholeDiskOf(card);
    return !disk.empty() && disk == table.WholeDiskOf(other);
}

} // namespace

CardDeviceDecision FindCardDevice(const IMountTable& table, std::string_view root,
                                  std::string_view home) {
    CardDeviceDecision decision;
    const std::vector<MountEntry> mounts = table.Mounts();
    const std::string mountPoint = NormalMountPath(root);
    const MountEntry* card = root.empty() ? nullptr : MountHolding(mounts, root);
    // The containing mount must sit exactly at the normalized root; a folder inside a larger mount
    // is refused.
    if (card == nullptr || card->mountPoint != mountPoint) {
        decision.refusal = CardDeviceRefusal::NotMountPoint;
        return decision;
    }
    if (!table.IsRemovable(*card)) {
        decision.refusal = CardDeviceRefusal::NotRemovable;
        return decision;
    }
    if (card->source.empty() || card->source.front() != '/') {
        decision.refusal = CardDeviceRefusal::NoDevice;
        return decision;
    }
    if (!IsFat(card->fsType)) {
        decision.refusal = CardDeviceRefusal::NotFat;
        return decision;
    }
    const MountEntry* holdsHome = home.empty() ? nullptr : MountHolding(mounts, home);
    // holdsHome is compared by address, which works because both pointers come from the same
    // mounts vector.
    if (card->mountPoint == "/" || holdsHome == card) {
        decision.refusal = CardDeviceRefusal::HoldsSystem;
        return decision;
    }
    // The first other mount on the same device or disk decides. The system root or the home mount
    // gives HoldsSystem; anything else gives SharedDevice.
    for (const MountEntry& other : mounts) {
        if (&other == card || !SameDeviceOrDisk(table, *card, other))
            continue;
        const bool system = other.mountPoint == "/" || &other == holdsHome;
        decision.refusal =
            system ? CardDeviceRefusal::HoldsSystem : CardDeviceRefusal::SharedDevice;
        return decision;
    }
    decision.device =
        CardDevice{card->source, card->mountPoint, card->fsType, IsFuse(card->fsType)};
    return decision;
}

} // namespace trevix
