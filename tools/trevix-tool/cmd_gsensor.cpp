// trevix-tool gsensor ROOT PATH... --kind event|normal|log [--at TIME]: the G-sensor graph's
// samples of the event recording, the normal group or the log files (in the order given) at PATH
// on the card at ROOT, loaded as the viewer does. Log samples take their phases from the card's
// preview of the normal folder and then of the event folder. Prints the count, the first and
// last time, the drawn channel and the trigger times; with --at (recorder milliseconds, or
// "+SECONDS" after the first sample) the selected sample and, for normal and log, the window
// the G-sensor window shows.
#include "recorder/CardLayout.h"
#include "recorder/DriveRecInfo.h"
#include "recorder/InfoLogFile.h"
#include "telemetry/GSensorPlot.h"
#include "telemetry/GSensorSamples.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/LogPhases.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace trevix::tool {
namespace {

constexpr const char* kUsage =
    "usage: trevix-tool gsensor ROOT PATH... --kind event|normal|log [--at TIME]\n"
    "  TIME is recorder milliseconds or +SECONDS after the first sample; several PATHs only for "
    "log\n";

struct GraphSamples {
    std::vector<GSensorSample> samples;
    int drawnChannel = -1;
};

std::optional<GraphSamples> LoadRecording(const std::string& root, const std::string& path,
                                          bool event) {
    CDriveRecInfo recording;
    if (!LoadRecordingNow(recording, path, event,
                          event ? std::vector<std::string>{} : NormalListOfChannel(root, path)))
        return std::nullopt;
    return GraphSamples{EventGraphSamples(recording), GraphChannel(recording)};
}

std::optional<GraphSamples> LoadLogs(const std::string& root, std::span<const std::string> paths) {
    std::vector<CInfoLogFile> logs(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (logs[i].Load(paths[i]) != 1)
            return std::nullopt;
    return GraphSamples{LogSamplesWithPhases(root, logs), -1};
}

void WriteWindow(JsonWriter& json, const SampleWindow& window) {
    json.Key("window").BeginObject().Field("first", window.first).Field("last", window.last);
    json.EndObject();
}

int RunGSensor(std::span<const std::string> args) {
    const std::vector<std::string> words = Positionals(args, {"--kind", "--at"});
    const std::string kind = OptionValue(args, "--kind");
    const bool known = kind == "event" || kind == "normal" || kind == "log";
    if (words.size() < 2 || !known || (kind != "log" && words.size() != 2)) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::string root = RecorderRoot(words[0]);
    const std::span<const std::string> paths = std::span(words).subspan(1);
    const std::optional<GraphSamples> graph =
        kind == "log" ? LoadLogs(root, paths) : LoadRecording(root, paths[0], kind == "event");
    if (!graph) {
        std::fprintf(stderr, "trevix-tool gsensor: %s cannot be loaded\n", paths[0].c_str());
        return 1;
    }
    const std::vector<GSensorSample>& samples = graph->samples;
    const std::int64_t firstMs = samples.empty() ? 0 : samples.front().timeMs;
    std::optional<std::int64_t> at;
    if (HasOption(args, "--at")) {
        at = ParseTimeOption(OptionValue(args, "--at"), firstMs);
        if (!at) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
    }

    JsonWriter json;
    json.BeginObject().Field("kind", kind).Field("count", static_cast<int>(samples.size()));
    if (samples.empty())
        json.Key("first").Null().Key("last").Null();
    else
        json.Field("first", firstMs).Field("last", samples.back().timeMs);
    json.Field("drawnChannel", graph->drawnChannel);
    json.Key("triggers").BeginArray();
    for (const TriggerMark& mark : TriggerMarks(samples, graph->drawnChannel, TimeAxis()))
        json.Value(mark.timeMs);
    json.EndArray();
    if (kind == "log") {
        int phases[4] = {};
        for (const GSensorSample& sample : samples)
            ++phases[sample.phase <= 3 ? sample.phase : 0];
        json.Key("phases").BeginArray();
        for (int count : phases)
            json.Value(count);
        json.EndArray();
    }
    if (at) {
        json.Field("at", *at);
        if (kind == "event") {
            json.Field("selected", FindByTime(samples, *at, true));
        } else if (kind == "normal") {
            NormalGraphWindow window;
            window.Update(samples, *at);
            json.Field("selected", FindByTime(samples, *at, true));
            WriteWindow(json, window.Window());
        } else {
            const int selected = FindByTime(samples, *at, false);
            json.Field("selected", selected);
            WriteWindow(json, LogWindowAround(samples, selected));
        }
    }
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

const CommandRegistration
    registration("gsensor", "gsensor ROOT PATH... --kind event|normal|log [--at TIME]", RunGSensor);

} // namespace
} // namespace trevix::tool
