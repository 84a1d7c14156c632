// Reading exported films as a player does, through ffprobe and ffmpeg: the errors of a whole
// decode, and the times at which the pictures flash and the sound clicks (the synchronisation
// marks the card generator puts into a recording).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace trevix::test {

// ffprobe's csv lines of entries (e.g. "stream=codec_name"), packets counted.
std::string Probe(const std::filesystem::path& file, const std::string& entries);
// What ffmpeg reports while decoding the whole file: empty when all went well.
std::string DecodeErrors(const std::filesystem::path& file);

struct SyncMarksSeen {
    std::vector<double> flashes; // seconds into the film
    std::vector<double> clicks;
};
// The film's pictures at fps turning bright, and its sound turning loud.
SyncMarksSeen FindSyncMarks(const std::filesystem::path& file, double fps);

} // namespace trevix::test
