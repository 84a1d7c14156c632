// What reading a recorder file had to make up for: an index rebuilt from its data file, pictures
// or sound blocks that are missing, a file that could not be read at all or was removed. The
// readers and the scan note it per file, so that the user can be told what was damaged.
#pragma once

#include <cstdint>
#include <string>

namespace trevix {

// Ordered from the least to the most severe: a file keeps the worst that was found of it.
enum class FileDamage : std::uint8_t {
    None,
    RecordingCut, // the index lists pictures or blocks the data file does not hold whole
    IndexRebuilt, // the index was missing, too short or without its trailer: rebuilt or salvaged
    Unreadable,   // the file could not be opened or read, and is not listed
    Removed,      // the file was too short to hold anything, and was deleted
};

struct DamagedFile {
    std::string path; // the recording's data file as spelled on disk
    FileDamage damage = FileDamage::None;
};

} // namespace trevix
