// What a backup copies: the files of the ticked recordings, or every file of the card, each with
// its place in the backup folder, which keeps the card's folder layout so that the backup opens
// like a card.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

// The ticked rows of the file-list window: their hidden paths. A normal row stands for its group,
// which the caller has expanded to every file of the group.
struct BackupSelection {
    std::vector<std::string> event;  // a video data file of each ticked event recording
    std::vector<std::string> normal; // every video data file of each ticked normal group
    std::vector<std::string> memo;   // the memo audio file of each ticked memo
    std::vector<std::string> log;    // the log file of each ticked log
};

struct BackupItem {
    std::string source;   // full path on the card
    std::string relative; // path below the backup folder, "/"-separated, no leading "/"
    std::uint64_t bytes = 0;
};

struct BackupPlan {
    std::vector<BackupItem> items; // in copy order
    std::uint64_t totalBytes = 0;
    // Files a ticked recording names that are not on the card (traced, not copied).
    std::vector<std::string> missing;
};

// The folders made under the backup folder before any copy, in order.
std::vector<std::string> BackupTreeFolders();

// The recorder's settings files copied to config/ with every backup.
std::vector<std::string> BackupSettingsFiles();

// The files of the ticked recordings in copy order: the event video files (data then index, per
// camera), the normal video files, the audio files of both (data then index), the memo pictures
// and audio, the log files. A file named twice is copied once.
BackupPlan PlanSelectedBackup(std::string_view root, const BackupSelection& selection);

// Every file below root, except the root's config, pcsw and program folders, in name order.
BackupPlan PlanFullBackup(std::string_view root);

// The items whose file in the backup folder target is newer or larger than the card's: a copy
// would replace something the card does not have.
std::vector<std::size_t> ItemsNewerInBackup(const BackupPlan& plan,
                                            const std::filesystem::path& target);
// The plan without the items listed (indices in ascending order).
BackupPlan PlanWithout(const BackupPlan& plan, const std::vector<std::size_t>& items);

// "<label> : <MB>.<KB> MB": whole megabytes and the remaining kilobytes (0 ... 1023).
std::string BackupSizeLine(std::string_view label, std::uint64_t bytes);

} // namespace trevix
