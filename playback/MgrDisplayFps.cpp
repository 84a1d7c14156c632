/*
 * Rates the machine as CPU level 1, 2 or 3 from its processor speeds, with 1 for the fastest
 * (total of 3800 MHz or more). It also keeps a per-channel frame rate from measured frame
 * intervals. MinInterval combines both: in the listed play states the display interval grows with
 * the CPU level and the number of active channels. Speeds come from cpufreq's maximum frequency
 * where it exists, and otherwise from the "cpu MHz" lines of cpuinfo.
 */
#include "playback/MgrDisplayFps.h"

#include "platform/TraceLog.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace trevix {

namespace {

constexpr int kMaxProcessors = 8; // processor 0 and the keys 1 to 7

// A file that cannot be opened yields empty text, which the parsers below read as no entries or
// zero.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Leading digits of text as a number; 0 when there are none.
unsigned LeadingNumber(std::string_view text) {
    text = Trim(text);
    unsigned value = 0;
    // from_chars stops at the first non-digit and leaves value untouched on failure: "2400.000"
    // gives 2400, and "n/a" gives 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

CMgrDisplayFps::CMgrDisplayFps() : cpuLevel_(DetectCpuLevel()) {}

CMgrDisplayFps::CMgrDisplayFps(int cpuLevel) : cpuLevel_(std::clamp(cpuLevel, 1, 3)) {}

std::vector<unsigned> CMgrDisplayFps::ParseCpuInfo(std::string_view text) {
    std::vector<unsigned> speeds;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may lack a newline; npos then consumes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "cpu MHz")
            continue;
        speeds.push_back(LeadingNumber(line.substr(colon + 1)));
    }
    return speeds;
}

int CMgrDisplayFps::CpuLevelFromProcessors(std::span<const unsigned> megahertz) {
    unsigned cores = 1;
    unsigned mhz = 0;
    // Processor 0 counts as a core, but its speed is not read. The loop stops at 8 entries, and
    // mhz ends as the speed of the last entry it reads.
    for (std::size_t i = 1; i < std::min<std::size_t>(megahertz.size(), kMaxProcessors); ++i) {
        mhz = megahertz[i];
        ++cores;
    }
    const std::uint32_t total = mhz * cores;
    // Example: four entries of 1000 give 4 cores and total 4000, which is level 1. Two entries of
    // 1200 give total 2400, which is level 3. A single entry leaves mhz at 0, so the total is 0
    // and the level is 3.
    const int level = total >= 3800 ? 1 : total >= 2800 ? 2 : 3;
    TRACE("CPU Level : %d MHz, Core:%d, Level:%d", static_cast<int>(total / cores),
          static_cast<int>(cores), level);
    return level;
}

int CMgrDisplayFps::DetectCpuLevel() {
    return DetectCpuLevel("/proc/cpuinfo", "/sys/devices/system/cpu");
}

int CMgrDisplayFps::DetectCpuLevel(const std::filesystem::path& cpuInfoPath,
                                   const std::filesystem::path& cpuDir) {
    // The nominal (maximum) speed of cpufreq is steadier than the momentary "cpu MHz"; the
    // latter stands in for processors without cpufreq.
    const std::vector<unsigned> reported = ParseCpuInfo(ReadText(cpuInfoPath));
    std::vector<unsigned> speeds;
    for (int i = 0; i < kMaxProcessors; ++i) {
        const auto processor = cpuDir / ("cpu" + std::to_string(i));
        std::error_code error;
        const bool listed = std::filesystem::is_directory(processor, error);
        const bool reportedHere = static_cast<std::size_t>(i) < reported.size();
        // Processors are taken in order from cpu0, and the scan stops at the first index found
        // neither in the directory nor in cpuinfo.
        if (!listed && !reportedHere)
            break;
        const unsigned kilohertz = LeadingNumber(ReadText(processor / "cpufreq/cpuinfo_max_freq"));
        // cpuinfo_max_freq is in kHz: 3600000 becomes 3600 MHz. Otherwise the cpuinfo speed is
        // used, or 0 when neither source has one.
        speeds.push_back(kilohertz != 0 ? kilohertz / 1000 : reportedHere ? reported[i] : 0);
    }
    return CpuLevelFromProcessors(speeds);
}

void CMgrDisplayFps::MeasureFrame(int channel, std::int64_t intervalMs) {
    if (channel < 0 || channel >= kChannels)
        return;
    const std::int64_t interval = intervalMs < 0 ? -intervalMs : intervalMs;
    int& rate = channelFps_[static_cast<std::size_t>(channel)];
    // A zero interval and a gap over 15 seconds both mark the channel as idle (rate 0).
    if (interval == 0 || interval > 15000)
        rate = 0;
    else
        rate = static_cast<int>(std::clamp<std::int64_t>(1000 / interval, 1, 30));
}

void CMgrDisplayFps::ResetRates() {
    channelFps_.fill(0);
}

int CMgrDisplayFps::MinInterval(int playState) const {
    if (playState != 3 && playState != 4 && playState != 9 && playState != 10)
        return 10;
    // Example: state 3 at CPU level 2 with three channels above 1 fps gives 33 × 2 × 3 = 198 ms;
    // with no active channel the factor stays 1.
    const int base = (playState == 4 || playState == 10 ? 66 : 33) * cpuLevel_;
    const auto active =
        std::count_if(channelFps_.begin(), channelFps_.end(), [](int rate) { return rate > 1; });
    return base * static_cast<int>(std::max<std::ptrdiff_t>(active, 1));
}

int CMgrDisplayFps::ChannelFps(int channel) const {
    if (channel < 0 || channel >= kChannels)
        return 0;
    return channelFps_[static_cast<std::size_t>(channel)];
}

} // namespace trevix
