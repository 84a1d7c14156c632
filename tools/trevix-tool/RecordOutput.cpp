/*
 * Helpers that the record-printing subcommands share: parsing of the map-type, time, span and
 * camera options, text forms of recorder times and floats, loading a recording right away, and
 * settings for still pictures. Loading wraps the viewer's background loaders by starting them with
 * a local progress object and blocking on WaitForLoad, so callers get a finished object. Time
 * options are recorder milliseconds, and SpanOptions builds on ParseTimeOption and then widens the
 * span to whole seconds. MapTypeOption and StillSettings read the viewer's configuration, and
 * StillSettings also reads the skin file.
 */
#include "tools/trevix-tool/RecordOutput.h"

#include "app/SkinFile.h"
#include "app/ViewerConfig.h"
#include "catalogue/SearchListRows.h"
#include "platform/CardPath.h"
#include "platform/UserFolders.h"
#include "recorder/CardLayout.h"
#include "recorder/PictureFilterChoice.h"
#include "recorder/RecordingOptions.h"
#include "tools/trevix-tool/Command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace trevix::tool {

int MapTypeOption(std::span<const std::string> args) {
    // An explicit --map-type wins; atoi gives 0 for text that is not a number instead of failing.
    const std::string value = OptionValue(args, "--map-type");
    if (!value.empty())
        return std::atoi(value.c_str());
    // The error_code overload of current_path does not throw; on failure it yields an empty path,
    // and ViewerConfig gets that.
    std::error_code error;
    UserFolders folders;
    folders.workingDirectory = std::filesystem::current_path(error);
    return ViewerConfig(folders).MapType();
}

// Fields print as stored, zero-padded to their minimum widths, so month 3 and millisecond 42 print
// as 03 and 042; snprintf truncates rather than overruns the 64-byte buffer.
std::string TimeText(const SYSTEMTIME& t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth,
                  t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

std::vector<std::string> NormalListOfChannel(const std::string& root, const std::string& path) {
    // A negative channel from ChannelFromPath falls back to the pattern's channel 1; otherwise the
    // channel is shifted up by one for the pattern.
    const int channel = ChannelFromPath(path);
    auto entries = FindCardEntries(NormalDataPattern(root, channel < 0 ? 1 : channel + 1));
    // Sorted by name to match the file list's order; directories that match the pattern are
    // dropped just below.
    SortByName(entries);
    std::vector<std::string> paths;
    for (const CardEntry& entry : entries)
        if (!entry.isDirectory)
            paths.push_back(entry.path);
    // The list holds the path as the caller spelled it when it names the same file.
    for (std::string& listed : paths)
        if (EqualsNoCase(listed, path))
            listed = path;
    return paths;
}

std::optional<std::int64_t> ParseTimeOption(const std::string& text, std::int64_t startMs) {
    if (text.empty())
        return std::nullopt;
    // "+SECONDS" form: a finite decimal from 0 to 1e9, scaled to milliseconds with truncation and
    // added to startMs, so "+1.5" with startMs 10000 gives 11500.
    if (text[0] == '+') {
        char* end = nullptr;
        const double seconds = std::strtod(text.c_str() + 1, &end);
        // Rejects a missing number, trailing text, NaN or infinity, negatives and values above
        // 1e9; the cap keeps seconds * 1000 well inside int64.
        if (end == text.c_str() + 1 || *end != '\0' || !std::isfinite(seconds) || seconds < 0 ||
            seconds > 1e9)
            return std::nullopt;
        return startMs + static_cast<std::int64_t>(seconds * 1000.0);
    }
    // Plain form: the whole text must be a decimal integer of recorder milliseconds, taken as is;
    // from_chars takes a leading minus but no spaces.
    std::int64_t ms = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return ms;
}

// to_chars with no precision writes the shortest text that reads back as the same float; parsing
// that text as a double gives the decimal's nearest double rather than the float's exact value
// widened to double.
double Shortest(float value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    double result = 0.0;
    std::from_chars(text, end, result);
    return result;
}

// An event recording loads on its own; a normal one loads with the group that NormalGroupFrom
// picks from normalList for path. WaitForLoad runs even when the start failed, and success needs
// both a started load and a final state other than failed.
bool LoadRecordingNow(CDriveRecInfo& recording, const std::string& path, bool event,
                      const std::vector<std::string>& normalList) {
    CBasicLoadProgress progress;
    const bool started =
        event ? recording.StartLoadEvent(path, &progress)
              : recording.StartLoadNormal(path, NormalGroupFrom(path, normalList), &progress);
    recording.WaitForLoad();
    return started && progress.LoadState() != kLoadStateFailed;
}

// Both relative options count from firstMs, not from "from": "--from +2 --to +5" with firstMs
// 10250 gives 12250 and 15250, widened to 12000 through 15999. A missing option defaults to
// firstMs or lastMs.
std::optional<TimeSpan> SpanOptions(std::span<const std::string> args, std::int64_t firstMs,
                                    std::int64_t lastMs) {
    const std::optional<std::int64_t> from =
        HasOption(args, "--from") ? ParseTimeOption(OptionValue(args, "--from"), firstMs)
                                  : std::optional<std::int64_t>(firstMs);
    const std::optional<std::int64_t> to = HasOption(args, "--to")
                                               ? ParseTimeOption(OptionValue(args, "--to"), firstMs)
                                               : std::optional<std::int64_t>(lastMs);
    // The order check runs before widening, so a from and a to within the same second pass and
    // yield that whole second.
    if (!from || !to || *to < *from)
        return std::nullopt;
    return TimeSpan{*from / 1000 * 1000, *to / 1000 * 1000 + 999};
}

// Splits on commas, an empty last item included: "1,3" sets bits 0 and 2 (mask 5), while "" and
// "1," fail. Each item must be one digit from 1 to 4, and a repeated digit sets the same bit
// again.
std::optional<unsigned> ParseChannels(const std::string& text) {
    unsigned mask = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        if (item.size() != 1 || item[0] < '1' || item[0] > '4')
            return std::nullopt;
        mask |= 1u << (item[0] - '1');
        at = comma + 1;
    }
    return mask == 0 ? std::nullopt : std::optional<unsigned>(mask);
}

// Each of the four channels takes its options from the configured deblock and deinterlace
// settings, that channel's flip and the stopped play state. hiddenPicture is set only when
// trevix.dsc loads and has that item; otherwise it keeps its default.
JpegSaveSettings StillSettings() {
    const RecordingOptions recording = RecordingOptions::FromConfig();
    JpegSaveSettings settings;
    for (int channel = 0; channel < 4; ++channel)
        settings.options[static_cast<std::size_t>(channel)] = ChoosePictureOptions(
            recording.deblock, recording.deinterlace,
            recording.camFlip[static_cast<std::size_t>(channel)], kPlayStopped);
    SkinDescription skin;
    if (skin.Load("trevix.dsc")) {
        if (const SkinControl_Info* item = skin.Lookup(skin_item::kHiddenPicture))
            settings.hiddenPicture =
                ReadSkinPicture(SkinStorePath("trevix.dsc"), item->pictureOffset);
    }
    return settings;
}

} // namespace trevix::tool
