// The format of a card: FAT for cards up to 3000 MB, FAT32 above, 32 KB clusters and the
// recorder's volume label, by mkfs.fat on the device (or image) chosen for the card; a full
// format first overwrites the whole device in pieces, with progress and cancel. Then the
// recorder's folder tree for the model.
#pragma once

#include "card/CheckDisk.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

// Cards above this size are formatted FAT32, smaller ones FAT.
inline constexpr std::uint64_t kLargeCardMegabytes = 3000;
inline constexpr int kCardClusterBytes = 32768;

enum class FatKind { Fat16, Fat32 };

struct FormatChoice {
    FatKind kind = FatKind::Fat32;
    std::string label;
    bool quick = true;
    int clusterBytes = kCardClusterBytes;
};

// "DRIVEREC3" for the three-channel model, "DRIVEREC4" otherwise.
std::string CardVolumeLabel(int modelCode);
// The format of a card of sizeBytes for model. A FAT card too large for 32 KB clusters (FAT holds
// at most 65524 clusters) gets 64 KB clusters instead, so that every card up to the large size
// can be formatted.
FormatChoice ChooseFormat(std::uint64_t sizeBytes, int modelCode, bool quick);

// The mkfs.fat command line for device.
std::vector<std::string> MkfsCommand(const std::string& device, const FormatChoice& choice);

class IFormatProgress {
public:
    virtual ~IFormatProgress() = default;
    virtual void OnPercent(int percent) = 0; // on the formatting thread
};

enum class FormatResult { Ok = 0, Fail = 1, Cancelled = 2 };

// Formats device (a block device or an image file, unmounted); a full format overwrites it with
// zeros first. Only the quick step runs without a cancel.
FormatResult FormatDevice(const std::string& device, const FormatChoice& choice,
                          IFormatProgress* progress, const std::atomic<bool>& cancel);

// The recorder's folders below root, relative, in the order they are made.
std::vector<std::string> CardFolders(int modelCode);
// Makes them; false when one could not be made.
bool CreateCardFolders(std::string_view root, int modelCode);

// The size of a block device or an image file in bytes.
std::optional<std::uint64_t> DeviceBytes(const std::string& device);

struct ImageInitOutcome {
    FormatResult result = FormatResult::Fail;
    FormatChoice choice;
    std::string error; // why it failed
};

// Initialises a FAT image file (never a device): made or resized to sizeBytes when given,
// formatted as a card of its size, then given the recorder's folder tree and the model's
// default settings (copied in with mtools, so that no mount is needed).
ImageInitOutcome InitialiseCardImage(const std::string& image, int modelCode, bool quick,
                                     std::optional<std::uint64_t> sizeBytes,
                                     IFormatProgress* progress, const std::atomic<bool>& cancel);

// The file system's size agrees with its device: not larger, and not less than half of it (a
// file system much smaller than its device is not the card the device holds).
bool CardSizeAgrees(std::uint64_t deviceBytes, std::uint64_t fileSystemBytes);

struct CardFormatOutcome {
    FormatResult result = FormatResult::Fail;
    FormatChoice choice;
};

// Formats the mounted card chosen by FindCardDevice: its size is read from the device (large
// decides when it cannot be, as the user answered) and must agree with the mounted file
// system's; the card is unmounted, formatted, mounted again and given the model's folder tree.
// A card that cannot be unmounted is left untouched.
CardFormatOutcome FormatMountedCard(const CardDevice& card, ICardMounter& mounter, int modelCode,
                                    bool quick, std::optional<bool> large,
                                    IFormatProgress* progress, const std::atomic<bool>& cancel);

} // namespace trevix
