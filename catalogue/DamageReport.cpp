/*
 * Collects damage per file, keeping one entry per path with the greatest FileDamage value, and
 * turns it into a one-line summary and one line per file. The texts come from the GUI language
 * section, with English defaults. Merge folds another report in through Add, so duplicates across
 * reports also collapse. The summary names kinds in table order; detail lines follow insertion
 * order.
 */
#include "catalogue/DamageReport.h"

#include "app/Lang.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace trevix {
namespace {

// The texts of one kind of damage: its count's word in the singular and the plural, and what
// was done to a file.
struct DamageTexts {
    FileDamage damage;
    std::string_view oneKey, oneDefault;
    std::string_view manyKey, manyDefault;
    std::string_view doneKey, doneDefault;
};

// In the order the summary names them.
constexpr std::array<DamageTexts, 4> kDamageTexts = {{
    {FileDamage::IndexRebuilt, "DamageIndexRebuilt", "index rebuilt", "DamageIndexesRebuilt",
     "indexes rebuilt", "DamageDoneIndexRebuilt", "index rebuilt from the recording"},
    {FileDamage::RecordingCut, "DamageCutRecording", "cut recording", "DamageCutRecordings",
     "cut recordings", "DamageDoneCut", "recording cut short, missing pictures skipped"},
    {FileDamage::Unreadable, "DamageUnreadableFile", "unreadable file", "DamageUnreadableFiles",
     "unreadable files", "DamageDoneUnreadable", "cannot be read, not listed"},
    {FileDamage::Removed, "DamageRemovedFile", "empty file removed", "DamageRemovedFiles",
     "empty files removed", "DamageDoneRemoved", "too short to hold anything, removed"},
}};

std::string Counted(int count, std::string_view oneKey, std::string_view oneDefault,
                    std::string_view manyKey, std::string_view manyDefault) {
    // Only a count of exactly 1 takes the singular; 0 and 2 or more take the plural, e.g. 3 gives
    // "3 cut recordings".
    const std::string word =
        count == 1 ? Lang("GUI", oneKey, oneDefault) : Lang("GUI", manyKey, manyDefault);
    return std::to_string(count) + " " + word;
}

// The path as the user knows it on the card: without the root and its separator.
std::string_view ShownPath(std::string_view path, std::string_view root) {
    // Example: root "/media/card" turns "/media/card/ch1/event/a.vdd" into "ch1/event/a.vdd". The
    // path itself, or "/media/cardX/a.vdd", stays unchanged because a separator and at least one
    // more character are required.
    if (!root.empty() && path.size() > root.size() + 1 && path.starts_with(root) &&
        path[root.size()] == '/')
        path.remove_prefix(root.size() + 1);
    return path;
}

} // namespace

void DamageReport::Add(const std::string& path, FileDamage damage) {
    // None is never stored. A path seen again keeps only the greater of its two damages, found by
    // a linear search.
    if (damage == FileDamage::None)
        return;
    const auto known = std::find_if(files.begin(), files.end(),
                                    [&](const DamagedFile& file) { return file.path == path; });
    if (known == files.end())
        files.push_back({path, damage});
    else
        known->damage = std::max(known->damage, damage);
}

void DamageReport::Merge(const DamageReport& other) {
    for (const DamagedFile& file : other.files)
        Add(file.path, file.damage);
}

int DamageReport::Count(FileDamage damage) const {
    return static_cast<int>(std::count_if(
        files.begin(), files.end(), [damage](const auto& file) { return file.damage == damage; }));
}

std::string DamageSummaryText(const DamageReport& report) {
    if (report.Empty())
        return {};
    // The total counts distinct paths. Example: 2 rebuilt indexes and 1 removed file give "3
    // damaged files: 2 indexes rebuilt, 1 empty file removed".
    std::string text = Counted(static_cast<int>(report.files.size()), "DamagedFile", "damaged file",
                               "DamagedFiles", "damaged files");
    std::string_view separator = ": ";
    for (const DamageTexts& kind : kDamageTexts) {
        const int count = report.Count(kind.damage);
        // A kind with no files is left out, and the separator changes only after a kind has been
        // written.
        if (count == 0)
            continue;
        text += separator;
        text += Counted(count, kind.oneKey, kind.oneDefault, kind.manyKey, kind.manyDefault);
        separator = ", ";
    }
    return text;
}

std::vector<std::string> DamageDetailLines(const DamageReport& report) {
    std::vector<std::string> lines;
    for (const DamagedFile& file : report.files) {
        const auto kind =
            std::find_if(kDamageTexts.begin(), kDamageTexts.end(),
                         [&](const auto& texts) { return texts.damage == file.damage; });
        // A damage without a table entry produces no line.
        if (kind == kDamageTexts.end())
            continue;
        lines.push_back(std::string(ShownPath(file.path, report.root)) + " \u2013 " +
                        Lang("GUI", kind->doneKey, kind->doneDefault));
    }
    return lines;
}

} // namespace trevix
