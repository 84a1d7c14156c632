// The damaged files a scan or a load came across, with what was done about each, and the texts
// that tell the user: a short summary line and one line per file.
#pragma once

#include "recorder/FileDamage.h"

#include <string>
#include <vector>

namespace trevix {

struct DamageReport {
    std::string root;               // the card or folder the files lie in; empty when not known
    std::vector<DamagedFile> files; // one entry per file, in the order found

    // Notes what was found of path; a file noted again keeps the worse of the two.
    void Add(const std::string& path, FileDamage damage);
    // Notes every file of other (the root stays).
    void Merge(const DamageReport& other);
    bool Empty() const { return files.empty(); }
    int Count(FileDamage damage) const;
};

// "3 damaged files: 2 indexes rebuilt, 1 cut recording"; empty for a report without files.
std::string DamageSummaryText(const DamageReport& report);

// "ch1/event/0000000001,2024_05_17_12_00_00.vdd – index rebuilt from the recording": one line a
// file, its path relative to the root when it lies in it.
std::vector<std::string> DamageDetailLines(const DamageReport& report);

} // namespace trevix
