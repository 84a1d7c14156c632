/*
 * Runs ffprobe and ffmpeg as shell commands through RunCommand and reads what they print. Probe
 * returns csv lines of chosen entries, and DecodeErrors returns the error log of a full decode.
 * FindSyncMarks decodes the film twice, once to tiny gray frames and once to 8 kHz mono samples,
 * and times the bright frames and the loud samples.
 */
#include "tests/support/MediaProbe.h"

#include "tests/support/ShellCommand.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace trevix::test {

std::string Probe(const std::filesystem::path& file, const std::string& entries) {
    return RunCommand("ffprobe -v error -count_packets -show_entries " + entries +
                      " -of csv=p=0 '" + file.string() + "'")
        .output;
}

// stderr is folded into the captured output. A nonzero exit adds the "failed: " prefix, so a
// failing decode never returns empty, even when ffmpeg printed nothing.
std::string DecodeErrors(const std::filesystem::path& file) {
    const CommandResult result =
        RunCommand("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1");
    return result.status == 0 ? result.output : "failed: " + result.output;
}

SyncMarksSeen FindSyncMarks(const std::filesystem::path& file, double fps) {
    constexpr std::size_t kPixels = 64;
    constexpr double kBright = 200;
    constexpr int kLoud = 16000;
    SyncMarksSeen seen;
    const std::string luma = RunCommand("ffmpeg -v error -i '" + file.string() +
                                        "' -vf scale=8:8 -f rawvideo -pix_fmt gray -")
                                 .output;
    bool wasBright = false;
    // Each frame scaled to 8x8 gray is 64 bytes, and a trailing partial frame is skipped. A flash
    // is a frame whose mean luma exceeds 200 right after a darker one, timed as frame/fps, e.g.
    // frame 50 at 25 fps is 2.0 s.
    for (std::size_t frame = 0; (frame + 1) * kPixels <= luma.size(); ++frame) {
        const auto* pixels = reinterpret_cast<const std::uint8_t*>(luma.data() + frame * kPixels);
        const bool bright = std::accumulate(pixels, pixels + kPixels, 0.0) / kPixels > kBright;
        if (bright && !wasBright)
            seen.flashes.push_back(static_cast<double>(frame) / fps);
        wasBright = bright;
    }
    const std::string sound =
        RunCommand("ffmpeg -v error -i '" + file.string() + "' -f s16le -ac 1 -ar 8000 -").output;
    // Byte i starts sample i/2, at (i/2)/8000 s. A loud sample within 0.5 s of the last click
    // joins that click instead of starting a new one.
    for (std::size_t i = 0; i + 1 < sound.size(); i += 2) {
        std::int16_t sample = 0;
        std::memcpy(&sample, sound.data() + i, 2);
        const double at = static_cast<double>(i / 2) / 8000.0;
        if (std::abs(sample) > kLoud && (seen.clicks.empty() || at > seen.clicks.back() + 0.5))
            seen.clicks.push_back(at);
    }
    return seen;
}

} // namespace trevix::test
