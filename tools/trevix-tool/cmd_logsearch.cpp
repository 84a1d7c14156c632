// trevix-tool logsearch LOG... [--speed S] [--gx X] [--gy Y] [--gz Z]: the rows the log search
// lists for the loaded logs. Each option given ticks its condition (any G value ticks the
// G-sensor condition and that axis); the recording names come from the card's preview, as in
// the viewer.
#include "recorder/InfoLogFile.h"
#include "telemetry/LogSearch.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/LogPhases.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

namespace trevix::tool {
namespace {

constexpr const char* kUsage =
    "usage: trevix-tool logsearch LOG... [--speed S] [--gx X] [--gy Y] [--gz Z]\n";

// The conditions the options tick; empty when a value is not a number.
std::optional<LogSearchConditions> ConditionsOf(std::span<const std::string> args) {
    LogSearchConditions conditions;
    conditions.speed = HasOption(args, "--speed");
    conditions.x = HasOption(args, "--gx");
    conditions.y = HasOption(args, "--gy");
    conditions.z = HasOption(args, "--gz");
    conditions.gSensor = conditions.x || conditions.y || conditions.z;
    const auto speed = NumberOption(args, "--speed", conditions.speedKmh);
    const auto x = NumberOption(args, "--gx", conditions.xG);
    const auto y = NumberOption(args, "--gy", conditions.yG);
    const auto z = NumberOption(args, "--gz", conditions.zG);
    if (!speed || !x || !y || !z)
        return std::nullopt;
    conditions.speedKmh = *speed;
    conditions.xG = *x;
    conditions.yG = *y;
    conditions.zG = *z;
    return conditions;
}

int RunLogSearch(std::span<const std::string> args) {
    const std::vector<std::string> paths = Positionals(args, {"--speed", "--gx", "--gy", "--gz"});
    const std::optional<LogSearchConditions> conditions = ConditionsOf(args);
    if (paths.empty() || !conditions) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::vector<CInfoLogFile> logs(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (logs[i].Load(paths[i]) != 1) {
            std::fprintf(stderr, "cannot load log %s\n", paths[i].c_str());
            return 1;
        }
    }

    // The card holding the logs (ROOT/log/NAME.log) gives the preview the phases come from.
    const std::filesystem::path root =
        std::filesystem::path(paths.front()).parent_path().parent_path();
    const std::vector<GSensorSample> samples = LogSamplesWithPhases(root.string(), logs);
    const std::vector<LogSearchHit> hits = SearchLogs(logs, *conditions);
    const RecordingNames names(samples);

    JsonWriter json;
    json.BeginObject();
    json.Key("rows").BeginArray();
    int number = 0;
    for (const LogSearchHit& hit : hits) {
        const LogSample* sample = logs[static_cast<std::size_t>(hit.file)].GetSample(hit.sample);
        if (sample == nullptr)
            continue;
        const LogSearchRowTexts row = RowTexts(++number, *sample, hit.sample, names);
        json.BeginObject();
        json.Field("no", number);
        json.Field("time", row.dateTime);
        json.Field("file", hit.file);
        json.Field("sample", hit.sample);
        json.Field("record", row.recordName);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

const CommandRegistration registration("logsearch",
                                       "logsearch LOG... [--speed S] [--gx X] [--gy Y] [--gz Z]",
                                       RunLogSearch);

} // namespace
} // namespace trevix::tool
