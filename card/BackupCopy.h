// The copy of a backup plan into a backup folder: the folder tree first, the card's settings
// files, then every file of the plan, each written under a temporary name and renamed when whole;
// afterwards every copy is read back and compared with its source (size and a fast hash of the
// contents). Nothing on the card is written. A cancel stops before the next file, or within a
// large file, whose partial copy is removed.
#pragma once

#include "card/BackupPlan.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

enum class BackupPhase { Copy, Verify };

// What the copy tells its dialog; called on the copying thread.
class IBackupProgress {
public:
    virtual ~IBackupProgress() = default;
    // A phase starts with steps files to go.
    virtual void OnPhase(BackupPhase phase, int steps) = 0;
    // done files of the phase are through.
    virtual void OnStep(int done) = 0;
};

struct BackupOutcome {
    int planned = 0;  // files of the plan
    int copied = 0;   // files renamed into place
    int verified = 0; // copies read back equal to their source
    // Files of the plan not copied whole or not equal to their source, by source path.
    std::vector<std::string> failed;
    std::uint64_t bytes = 0; // bytes of the files copied
    double copySeconds = 0;
    double verifySeconds = 0;
    bool cancelled = false;

    // Every file of the plan is in the backup folder, checked where checking was asked for.
    bool Whole() const { return !cancelled && failed.empty() && copied == planned; }
};

struct BackupOptions {
    bool verify = true;
    // The card's settings files go to config/ as well (failures there are traced only).
    bool settingsFiles = true;
};

BackupOutcome RunBackup(const BackupPlan& plan, std::string_view root,
                        const std::filesystem::path& target, const BackupOptions& options,
                        IBackupProgress* progress, const std::atomic<bool>& cancel);

// A fast 64-bit hash of a file's contents (not cryptographic); empty when it cannot be read.
// dropCache asks the system to forget its cached pages first, so that the disk is read.
std::optional<std::uint64_t> HashFileContents(const std::filesystem::path& path, bool dropCache,
                                              const std::atomic<bool>* cancel = nullptr);

} // namespace trevix
