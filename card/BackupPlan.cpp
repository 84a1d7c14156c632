/*
 * Builds the list of files a backup copies and where each goes below the backup folder.
 * PlanSelectedBackup feeds ticked recordings through PlanBuilder, which drops repeated paths,
 * records sizes, notes missing files and maps each source with RelativeTarget. PlanFullBackup
 * walks the card instead. ItemsNewerInBackup and PlanWithout let a caller drop items whose
 * existing copy would be overwritten.
 */
#include "card/BackupPlan.h"

#include "platform/CardPath.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace trevix {
namespace {

namespace fs = std::filesystem;

// The path of source below root with its folders in lower case (the card's file system ignores
// case, the backup folder's may not), the file name as spelled on the card.
std::string RelativeTarget(std::string_view root, std::string_view source) {
    // For example, root "/card" and source "/card/CH1/Event/A.avi" give "ch1/event/A.avi". A
    // source outside the root, such as "/tmp/B.avi", gives "B.avi".
    std::string_view inside = source;
    const std::string prefix = std::string(root) + "/";
    if (StartsWithNoCase(source, prefix))
        inside.remove_prefix(prefix.size());
    else
        inside = NameOfPath(source); // not below the root: keep only the name
    const std::string_view folder = ParentOfPath(inside);
    // A file directly below the root has no folder and keeps only its name.
    if (folder.empty() || folder == inside)
        return std::string(NameOfPath(inside));
    return ToLowerAscii(folder) + "/" + std::string(NameOfPath(inside));
}

class PlanBuilder {
public:
    explicit PlanBuilder(std::string_view root) : root_(root) {}

    // Adds the file when it exists; a file a recording names but the card lacks is traced.
    void Add(const std::string& source) {
        // Duplicates are caught by exact path string before anything else, so a file named twice
        // is sized, traced or listed once.
        if (!seen_.insert(source).second)
            return;
        std::error_code error;
        const std::uint64_t bytes = fs::file_size(source, error);
        // A file whose size cannot be read goes to missing and not into items.
        if (error) {
            TRACE("File : %s", source.c_str());
            plan_.missing.push_back(source);
            return;
        }
        plan_.items.push_back({source, RelativeTarget(root_, source), bytes});
        plan_.totalBytes += bytes;
    }
    void AddDataAndIndex(const std::string& data) {
        Add(data);
        Add(IndexPathForData(data));
    }

    BackupPlan Take() { return std::move(plan_); }

private:
    std::string root_;
    std::set<std::string> seen_;
    BackupPlan plan_;
};

// The video data files of every camera of the recording of videoPath.
std::vector<std::string> CamerasOf(const std::string& videoPath) {
    std::vector<std::string> files;
    // Every channel is asked, so a recording found only in channels 1 and 3 adds two files.
    for (int channel = 1; channel <= kMaxChannels; ++channel)
        if (const auto file = SameRecordingInChannel(videoPath, channel))
            files.push_back(*file);
    if (files.empty())
        files.push_back(videoPath); // a file outside the usual shape still goes
    return files;
}

void AddVideo(PlanBuilder& plan, const std::vector<std::string>& recordings,
              std::vector<std::string>& audio) {
    for (const std::string& path : recordings) {
        for (const std::string& camera : CamerasOf(path))
            plan.AddDataAndIndex(camera);
        // Audio is collected here and added by the caller after all video, so in the plan it
        // follows both event and normal video.
        if (const auto sound = AudioOfRecording(path))
            audio.push_back(*sound);
    }
}

bool IsSkippedRootFolder(std::string_view name) {
    return EqualsNoCase(name, "config") || EqualsNoCase(name, "pcsw") ||
           EqualsNoCase(name, "program");
}

} // namespace

std::vector<std::string> BackupTreeFolders() {
    // The empty first entry stands for the backup folder itself.
    std::vector<std::string> folders{""};
    for (const char* kind : {"event", "normal"})
        for (int channel = 1; channel <= kMaxChannels; ++channel)
            folders.push_back("ch" + std::to_string(channel) + "/" + kind);
    folders.insert(folders.end(), {"audio/event", "audio/normal", "memo"});
    for (int camera = 1; camera <= kMaxChannels; ++camera)
        folders.push_back("memo" + std::to_string(camera));
    folders.insert(folders.end(), {"memoaudio", "log", "config"});
    return folders;
}

std::vector<std::string> BackupSettingsFiles() {
    return {"set.ini", "system.ini", "version.ini"};
}

BackupPlan PlanSelectedBackup(std::string_view root, const BackupSelection& selection) {
    PlanBuilder plan(root);
    std::vector<std::string> audio;
    AddVideo(plan, selection.event, audio);
    AddVideo(plan, selection.normal, audio);
    for (const std::string& sound : audio)
        plan.AddDataAndIndex(sound);
    for (const std::string& memo : selection.memo) {
        // For a memo audio file, the picture of each camera goes first and then the audio; any
        // other memo file is added alone.
        if (EndsWithNoCase(memo, kMemoAudioExt)) {
            for (int channel = 1; channel <= kMaxChannels; ++channel)
                if (const auto picture = MemoPictureForAudio(memo, channel))
                    plan.Add(*picture);
        }
        plan.Add(memo);
    }
    for (const std::string& log : selection.log)
        plan.Add(log);
    return plan.Take();
}

BackupPlan PlanFullBackup(std::string_view root) {
    BackupPlan plan;
    std::error_code error;
    fs::recursive_directory_iterator walk(fs::path(root),
                                          fs::directory_options::skip_permission_denied, error);
    // A walk error ends the loop and is traced below; the items found so far are still returned.
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        const fs::directory_entry& entry = *walk;
        std::error_code statError;
        // symlink_status does not follow links. A link is therefore neither folder nor regular
        // file here and is skipped, as are devices and pipes.
        const fs::file_status status = entry.symlink_status(statError);
        if (fs::is_directory(status)) {
            // Only the root's own folders of these names are skipped, matched without case; deeper
            // folders with the same names are walked.
            if (walk.depth() == 0 && IsSkippedRootFolder(entry.path().filename().string()))
                walk.disable_recursion_pending();
            continue;
        }
        if (!fs::is_regular_file(status))
            continue;
        const std::string source = entry.path().string();
        const std::uint64_t bytes = entry.file_size(statError);
        // A size that cannot be read counts as 0 bytes rather than dropping the file.
        plan.items.push_back({source, RelativeTarget(root, source), statError ? 0 : bytes});
        plan.totalBytes += plan.items.back().bytes;
    }
    if (error)
        TRACE("Backup walk stopped : %s", error.message().c_str());
    std::sort(plan.items.begin(), plan.items.end(),
              [](const BackupItem& a, const BackupItem& b) { return a.relative < b.relative; });
    return plan;
}

std::vector<std::size_t> ItemsNewerInBackup(const BackupPlan& plan, const fs::path& target) {
    std::vector<std::size_t> newer;
    for (std::size_t item = 0; item < plan.items.size(); ++item) {
        std::error_code error;
        const fs::path copy = target / plan.items[item].relative;
        const fs::file_time_type copyTime = fs::last_write_time(copy, error);
        // A copy whose time cannot be read is taken as absent and is never listed.
        if (error)
            continue; // nothing there yet
        const std::uint64_t copyBytes = fs::file_size(copy, error);
        const fs::file_time_type sourceTime = fs::last_write_time(plan.items[item].source, error);
        // An item is listed only when the source's time is readable and the copy is later or
        // larger. For example, a 10 MB copy of a 9 MB source is listed even if it is older.
        if (!error && (copyTime > sourceTime || copyBytes > plan.items[item].bytes))
            newer.push_back(item);
    }
    return newer;
}

BackupPlan PlanWithout(const BackupPlan& plan, const std::vector<std::size_t>& items) {
    BackupPlan kept;
    kept.missing = plan.missing;
    std::size_t skip = 0;
    for (std::size_t item = 0; item < plan.items.size(); ++item) {
        // This walks in step with items, so the indices must ascend. An index that is repeated or
        // out of order stops the later ones from matching, and those items are kept.
        if (skip < items.size() && items[skip] == item) {
            ++skip;
            continue;
        }
        kept.items.push_back(plan.items[item]);
        kept.totalBytes += plan.items[item].bytes;
    }
    return kept;
}

std::string BackupSizeLine(std::string_view label, std::uint64_t bytes) {
    // The fraction is kilobytes, not decimal. 1,572,864 bytes give "1.512 MB", and 1 MiB plus 5
    // KiB gives "1.5 MB".
    return std::string(label) + " : " + std::to_string(bytes >> 20) + "." +
           std::to_string((bytes >> 10) & 1023u) + " MB";
}

} // namespace trevix
