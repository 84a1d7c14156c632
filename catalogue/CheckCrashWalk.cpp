/*
 * Walks the card's folders in a fixed order and checks every file for damage, reporting progress,
 * collecting the paths of removed files and the first damaged file of each folder.
 * CheckCrashFolders gives the list; only a folder with a label key changes the progress caption.
 * The unlabelled folders after it share that caption.
 */
#include "catalogue/CheckCrashWalk.h"

#include "app/Lang.h"
#include "catalogue/CardFileCheck.h"
#include "catalogue/FolderListing.h"
#include "platform/CardPath.h"
#include "platform/TraceLog.h"

#include <algorithm>
#include <array>
#include <utility>

namespace trevix {

std::vector<CheckCrashFolder> CheckCrashFolders(std::string_view root) {
    const auto at = [&](std::string_view relative) { return CardPathOnDisk(root, relative); };
    // Order: audio event, normal and memo audio; then for each camera its event, normal and memo
    // folders; then log, memo and config, 18 folders in all.
    std::vector<CheckCrashFolder> folders = {
        {"Audio", "Audio", at("audio/event")},
        {"", "", at("audio/normal")},
        {"", "", at("memoaudio")},
    };
    static constexpr std::array<std::pair<const char*, const char*>, 4> kCameras = {
        {{"FrontView", "Front"},
         {"InteriorView", "Interior"},
         {"RearView", "Rear"},
         {"SideView", "Side"}}};
    for (std::size_t i = 0; i < kCameras.size(); ++i) {
        // Camera index i maps to folders ch1 to ch4 and memo1 to memo4.
        const std::string channel = "ch" + std::to_string(i + 1);
        folders.push_back({kCameras[i].first, kCameras[i].second, at(channel + "/event")});
        folders.push_back({"", "", at(channel + "/normal")});
        folders.push_back({"", "", at("memo" + std::to_string(i + 1))});
    }
    folders.push_back({"Log", "Log", at("log")});
    folders.push_back({"Memo", "Memo", at("memo")});
    folders.push_back({"", "", at("config")});
    return folders;
}

CheckCrashResult CheckCrashWalk::Run(ICheckCrashProgress& progress) {
    CheckCrashResult result;
    const std::string title = Lang("GUI", "CheckFileValid", "Check file validation");
    for (const CheckCrashFolder& folder : CheckCrashFolders(root_)) {
        if (!folder.labelKey.empty())
            progress.SetCaption(title + " - " + Lang("GUI", folder.labelKey, folder.labelDefault));
        // Skip() is asked again for each folder. A folder adds at most one damaged path, because
        // CheckFolder stops at its first damaged file.
        std::string damaged = CheckFolder(folder.path, Skip(), progress, result);
        if (!damaged.empty()) {
            result.damagedFound = true;
            result.damaged.push_back(std::move(damaged));
        }
    }
    return result;
}

std::string CheckCrashWalk::CheckFolder(const std::string& folder, bool skip,
                                        ICheckCrashProgress& progress, CheckCrashResult& result) {
    // Name order is the recorder's writing order, whatever the file system's own order is.
    const std::vector<CardEntry> files = SortedFiles({folder, "", ""});
    // The range is set per folder, so the bar restarts for each one.
    progress.SetRange(static_cast<int>(files.size()));
    int position = 0;
    for (const CardEntry& file : files) {
        // The position advances before the skip test, so a skipped folder still runs the bar to
        // its end.
        progress.SetPos(++position);
        if (skip)
            continue;
        const CrashCheck check = CheckCrashedFile(file.path);
        if (check == CrashCheck::Deleted)
            result.deleted.push_back(file.path);
        if (check == CrashCheck::Damaged) {
            TRACE("Crash File : %s", file.path.c_str());
            // Stops this folder at its first damaged file, leaving its later files unchecked;
            // deletions already found stay in result.
            return file.path;
        }
    }
    return {};
}

} // namespace trevix
