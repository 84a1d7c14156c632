/*
 * Formats a card device or an image file as FAT and lays down the recorder's folder tree.
 * ChooseFormat picks FAT16 or FAT32, a label and a cluster size from the byte count. FormatDevice
 * optionally zeroes the device through Overwrite, then runs mkfs.fat. FormatMountedCard checks
 * sizes, unmounts, formats, remounts and makes the folders. InitialiseCardImage sizes an image,
 * formats it and copies a staged tree with default settings in through mcopy.
 */
#include "card/CardFormat.h"

#include "card/RecorderSettings.h"
#include "card/SettingsFiles.h"

#include "platform/ChildProcess.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

namespace trevix {
namespace {

constexpr std::uint64_t kFat16MaxClusters = 65524;
constexpr std::size_t kOverwritePiece = 4u << 20;

class Descriptor {
public:
    Descriptor(const std::string& path, int flags)
        : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0666)) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Writes zeros over the whole device, reporting 0 ... 90 percent.
FormatResult Overwrite(const std::string& device, std::uint64_t bytes, IFormatProgress* progress,
                       const std::atomic<bool>& cancel) {
    const Descriptor out(device, O_WRONLY);
    if (out.Get() < 0)
        return FormatResult::Fail;
    const auto zeros = std::make_unique<char[]>(kOverwritePiece);
    std::fill_n(zeros.get(), kOverwritePiece, 0);
    // Progress is reported only when the percent changes. For example, 8 MiB written in two 4 MiB
    // pieces reports 45, then 90.
    int shown = -1;
    for (std::uint64_t done = 0; done < bytes;) {
        if (cancel.load())
            return FormatResult::Cancelled;
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kOverwritePiece, bytes - done));
        // Each write goes at the running offset; a short write just advances done, and zero or a
        // negative count fails.
        const ssize_t written = ::pwrite(out.Get(), zeros.get(), piece, static_cast<off_t>(done));
        if (written <= 0)
            return FormatResult::Fail;
        done += static_cast<std::uint64_t>(written);
        const int percent = static_cast<int>(done * 90 / bytes);
        if (progress != nullptr && percent != shown)
            progress->OnPercent(shown = percent);
    }
    // The zeros must reach the device before mkfs.fat runs, so a failed fsync fails the format.
    return ::fsync(out.Get()) == 0 ? FormatResult::Ok : FormatResult::Fail;
}

} // namespace

std::string CardVolumeLabel(int modelCode) {
    return modelCode == kModelThreeChannel ? "DRIVEREC3" : "DRIVEREC4";
}

FormatChoice ChooseFormat(std::uint64_t sizeBytes, int modelCode, bool quick) {
    FormatChoice choice;
    // More than kLargeCardMegabytes MiB gives FAT32; exactly that size or less gives FAT16.
    choice.kind = (sizeBytes >> 20) > kLargeCardMegabytes ? FatKind::Fat32 : FatKind::Fat16;
    choice.label = CardVolumeLabel(modelCode);
    choice.quick = quick;
    // A FAT16 card whose cluster count at the base size would exceed the limit gets clusters twice
    // as large, which halves the count.
    if (choice.kind == FatKind::Fat16 && sizeBytes / kCardClusterBytes > kFat16MaxClusters)
        choice.clusterBytes = 2 * kCardClusterBytes;
    return choice;
}

std::vector<std::string> MkfsCommand(const std::string& device, const FormatChoice& choice) {
    // With 512-byte sectors, -s is sectors per cluster; for example, 32768-byte clusters give "-s
    // 64".
    return {"mkfs.fat",   "-F", choice.kind == FatKind::Fat32 ? "32" : "16", "-S",
            "512",        "-s", std::to_string(choice.clusterBytes / 512),   "-n",
            choice.label,
            "-I", // a card without a partition table is formatted whole
            device};
}

std::optional<std::uint64_t> DeviceBytes(const std::string& device) {
    const Descriptor in(device, O_RDONLY);
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0)
        return std::nullopt;
    // An image file's size is its length, and a block device is asked through BLKGETSIZE64.
    // Anything else has no size.
    if (S_ISREG(info.st_mode))
        return static_cast<std::uint64_t>(info.st_size);
    std::uint64_t bytes = 0;
    if (S_ISBLK(info.st_mode) && ::ioctl(in.Get(), BLKGETSIZE64, &bytes) == 0)
        return bytes;
    return std::nullopt;
}

FormatResult FormatDevice(const std::string& device, const FormatChoice& choice,
                          IFormatProgress* progress, const std::atomic<bool>& cancel) {
    if (progress != nullptr)
        progress->OnPercent(0);
    // A quick format skips the overwrite; cancel is seen only during the overwrite, never during
    // mkfs.fat.
    if (!choice.quick) {
        const std::optional<std::uint64_t> bytes = DeviceBytes(device);
        if (!bytes)
            return FormatResult::Fail;
        if (const FormatResult overwrite = Overwrite(device, *bytes, progress, cancel);
            overwrite != FormatResult::Ok)
            return overwrite;
    }
    const ChildOutcome made = RunChild(MkfsCommand(device, choice));
    if (made.exitCode != 0) {
        TRACE("mkfs.fat failed : %s", made.output.c_str());
        return FormatResult::Fail;
    }
    if (progress != nullptr)
        progress->OnPercent(100);
    return FormatResult::Ok;
}

std::vector<std::string> CardFolders(int modelCode) {
    std::vector<std::string> folders{"config", "log", "audio", "audio/event", "audio/normal"};
    // ch1 to ch3 and memo come with every model, while ch4, memo1 to memo4 and memoaudio come only
    // with four cameras. Parents precede children because create_directory makes one level.
    const int cameras = modelCode == kModelThreeChannel ? 3 : 4;
    for (int camera = 1; camera <= 3; ++camera)
        for (const char* kind : {"", "/event", "/normal"})
            folders.push_back("ch" + std::to_string(camera) + kind);
    folders.push_back("memo");
    if (cameras == 4) {
        folders.insert(folders.end(), {"ch4", "ch4/event", "ch4/normal"});
        for (int camera = 1; camera <= 4; ++camera)
            folders.push_back("memo" + std::to_string(camera));
        folders.push_back("memoaudio");
    }
    return folders;
}

bool CreateCardFolders(std::string_view root, int modelCode) {
    bool ok = true;
    for (const std::string& folder : CardFolders(modelCode)) {
        std::error_code error;
        // An existing folder is not an error here, and a failure does not stop the remaining
        // folders.
        std::filesystem::create_directory(std::filesystem::path(root) / folder, error);
        ok = ok && !error;
    }
    return ok;
}

ImageInitOutcome InitialiseCardImage(const std::string& image, int modelCode, bool quick,
                                     std::optional<std::uint64_t> sizeBytes,
                                     IFormatProgress* progress, const std::atomic<bool>& cancel) {
    namespace fs = std::filesystem;
    ImageInitOutcome outcome;
    std::error_code error;
    const fs::file_status status = fs::status(image, error);
    // A missing path is allowed, but an existing folder or device is refused.
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        outcome.error = "not an image file";
        return outcome;
    }
    const std::optional<SettingsFamily> family = FamilyOfModel(modelCode);
    if (!family) {
        outcome.error = "unknown model";
        return outcome;
    }
    if (sizeBytes) {
        // A sparse file: only what the format writes takes room.
        const Descriptor file(image, O_WRONLY | O_CREAT);
        // ftruncate also shrinks an existing larger file to the size asked for.
        if (file.Get() < 0 || ::ftruncate(file.Get(), static_cast<off_t>(*sizeBytes)) != 0) {
            outcome.error = "cannot make the image";
            return outcome;
        }
    }
    const std::optional<std::uint64_t> bytes = DeviceBytes(image);
    if (!bytes || *bytes == 0) {
        outcome.error = "no image";
        return outcome;
    }
    outcome.choice = ChooseFormat(*bytes, modelCode, quick);
    outcome.result = FormatDevice(image, outcome.choice, progress, cancel);
    if (outcome.result != FormatResult::Ok) {
        outcome.error = "format failed";
        return outcome;
    }
    // The tree and the settings are made in a folder of their own, then copied in whole.
    const fs::path staging =
        fs::path(image).parent_path() / ("." + fs::path(image).filename().string() + ".tree");
    fs::remove_all(staging, error);
    fs::create_directories(staging, error);
    const bool made = CreateCardFolders(staging.string(), modelCode) &&
                      WriteDefaultSettings(*family, staging.string()).ok;
    // -s copies each top-level entry recursively into the image root "::/", -Q stops at the first
    // error, and -i names the image.
    std::vector<std::string> copy{"mcopy", "-s", "-Q", "-i", image};
    for (const auto& entry : fs::directory_iterator(staging, error))
        copy.push_back(entry.path().string());
    copy.push_back("::/");
    // If the folders or settings could not be made, mcopy is not run and the outcome fails.
    const ChildOutcome copied = made ? RunChild(copy) : ChildOutcome{};
    fs::remove_all(staging, error);
    if (!made || copied.exitCode != 0) {
        outcome.result = FormatResult::Fail;
        outcome.error = "folder tree: " + copied.output;
    }
    return outcome;
}

bool CardSizeAgrees(std::uint64_t deviceBytes, std::uint64_t fileSystemBytes) {
    // A file system between half and all of the device passes. For example, 7.4 GB on an 8 GB
    // device agrees, while 3 GB does not.
    return fileSystemBytes <= deviceBytes && fileSystemBytes >= deviceBytes / 2;
}

CardFormatOutcome FormatMountedCard(const CardDevice& card, ICardMounter& mounter, int modelCode,
                                    bool quick, std::optional<bool> large,
                                    IFormatProgress* progress, const std::atomic<bool>& cancel) {
    CardFormatOutcome outcome;
    const std::optional<std::uint64_t> deviceBytes = DeviceBytes(card.device);
    struct statvfs fileSystem {};
    if (::statvfs(card.mountPoint.c_str(), &fileSystem) != 0)
        return outcome;
    const std::uint64_t fileSystemBytes =
        static_cast<std::uint64_t>(fileSystem.f_blocks) * fileSystem.f_frsize;
    // On disagreement the card stays mounted and untouched, and the outcome keeps its defaults.
    if (deviceBytes && !CardSizeAgrees(*deviceBytes, fileSystemBytes)) {
        TRACE("Card size disagrees : device %llu, file system %llu",
              static_cast<unsigned long long>(*deviceBytes),
              static_cast<unsigned long long>(fileSystemBytes));
        return outcome;
    }
    if (!deviceBytes && !large)
        return outcome;
    // Without a device size, large decides the byte count. True gives one MiB over the limit
    // (FAT32), and false gives exactly the limit (FAT16).
    const std::uint64_t bytes =
        deviceBytes ? *deviceBytes : (*large ? kLargeCardMegabytes + 1 : kLargeCardMegabytes) << 20;
    outcome.choice = ChooseFormat(bytes, modelCode, quick);
    if (!mounter.Unmount(card))
        return outcome;
    outcome.result = FormatDevice(card.device, outcome.choice, progress, cancel);
    // The card is remounted even after a failed or cancelled format; a failed mount turns the
    // result into Fail.
    if (!mounter.Mount(card)) {
        outcome.result = FormatResult::Fail;
        return outcome;
    }
    // Folders are made only after a successful format, on the remounted card.
    if (outcome.result == FormatResult::Ok && !CreateCardFolders(card.mountPoint, modelCode))
        outcome.result = FormatResult::Fail;
    return outcome;
}

} // namespace trevix
