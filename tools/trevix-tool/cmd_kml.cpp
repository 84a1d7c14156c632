// trevix-tool kml LOG... --out FILE [--format kml|gpx|csv] [--interval N] [--width N]
// [--opacity N] [--color 0xBBGGRR] [--no-points] [--no-route]: writes the log files (in the order
// given) into FILE as the export dialog does with those choices; choices not given come from the
// viewer settings. Event marks come from the preview of the card the first log lies on. Prints
// the file and its counts: placemarks and route points for KML, track points for GPX, rows and
// rows with a fix for CSV.
#include "app/ViewerConfig.h"
#include "export/LogExport.h"
#include "platform/UserFolders.h"
#include "recorder/InfoLogFile.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/LogPhases.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace trevix::tool {
namespace {

constexpr const char* kUsage =
    "usage: trevix-tool kml LOG... --out FILE [--format kml|gpx|csv] [--interval N] [--width N] "
    "[--opacity N] [--color 0xBBGGRR] [--no-points] [--no-route]\n";

// The integer option within [low, high], fallback when absent; empty when it is given but no
// integer in range.
std::optional<int> IntOption(std::span<const std::string> args, std::string_view name, int fallback,
                             int low, int high) {
    const std::optional<double> value = NumberOption(args, name, fallback);
    if (!value || *value != std::floor(*value) || *value < low || *value > high)
        return std::nullopt;
    return static_cast<int>(*value);
}

// "0xBBGGRR" or a decimal colour value; empty when it is neither or above 0xFFFFFF.
std::optional<std::uint32_t> ColorOption(std::span<const std::string> args, int fallback) {
    const std::string text = OptionValue(args, "--color");
    if (text.empty())
        return static_cast<std::uint32_t>(fallback) & 0xFFFFFF;
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || text[0] == '-' || value > 0xFFFFFF)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

int Fail(const char* text) {
    std::fputs(text, stderr);
    return 2;
}

int RunKml(std::span<const std::string> args) {
    const std::vector<std::string> paths = Positionals(
        args, {"--out", "--format", "--interval", "--width", "--opacity", "--color", "--map-type"});
    const std::string out = OptionValue(args, "--out");
    if (paths.empty() || out.empty())
        return Fail(kUsage);
    const std::optional<LogExportFormat> format =
        ParseExportFormat(OptionValue(args, "--format", "kml"));

    std::error_code error;
    UserFolders folders;
    folders.workingDirectory = std::filesystem::current_path(error);
    ViewerConfig config(folders);
    config.ReadAll();
    const auto interval = IntOption(args, "--interval", config.PointerInterval(), 1, 30);
    const auto width = IntOption(args, "--width", config.LineWidth(), 1, 10);
    const auto opacity = IntOption(args, "--opacity", config.LineOpacity(), 0, 255);
    const auto color = ColorOption(args, config.LineColor());
    if (!format || !interval || !width || !opacity || !color)
        return Fail(kUsage);

    LogExportRequest request;
    request.format = *format;
    request.kml.points = !HasOption(args, "--no-points") && config.Pointer() != 0;
    request.kml.route = !HasOption(args, "--no-route") && config.Route() != 0;
    request.kml.interval = *interval;
    request.kml.width = *width;
    request.kml.opacity = *opacity;
    request.kml.color = *color;
    request.target = out;

    std::vector<CInfoLogFile> logs(paths.size());
    const int mapType = MapTypeOption(args);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        logs[i].SetMapType(mapType);
        if (logs[i].Load(paths[i]) != 1) {
            std::fprintf(stderr, "cannot read log %s\n", paths[i].c_str());
            return 1;
        }
    }
    request.logs = logs;
    // The card of the first log: ROOT/log/TITLE.log.
    const std::string root =
        std::filesystem::absolute(paths.front(), error).parent_path().parent_path().string();
    std::vector<EventMarkEntry> marks;
    for (const GSensorSample& sample : LogSamplesWithPhases(root, logs))
        marks.push_back({sample.timeMs, sample.eventCode});
    request.marks = marks;

    const LogExportOutcome outcome = ExportLogFiles(request, nullptr);
    if (outcome.result != LogExportResult::Done) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), std::strerror(outcome.error));
        return 1;
    }
    JsonWriter json;
    json.BeginObject()
        .Field("out", out)
        .Field("points", outcome.points)
        .Field("routePoints", outcome.routePoints)
        .EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

const CommandRegistration registration("kml",
                                       "kml LOG... --out FILE [--format kml|gpx|csv] "
                                       "[--interval N] [--width N] [--opacity N] "
                                       "[--color 0xBBGGRR] [--no-points] [--no-route]",
                                       RunKml);

} // namespace
} // namespace trevix::tool
