// trevix-tool avi ROOT PATH --kind event|normal|log|memo --out DIR [--from TIME --to TIME]
// [--fps N] [--codec jpeg|mpeg4|mp4] [--quality N] [--channels 1,2,3,4] [--grid]: writes the
// films as the viewer's AVI dialog does: a span of the recording at PATH (the whole recording
// without --from and --to), the preview video of the log at PATH, or the memo whose sound is
// PATH. Prints the files with their pictures and seconds of sound.
#include "export/AviExport.h"
#include "export/ui/AviOsdOverlay.h"
#include "recorder/CardLayout.h"
#include "recorder/InfoLogFile.h"
#include "recorder/LogPreviewInfo.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace trevix::tool {
namespace {

constexpr const char* kUsage =
    "usage: trevix-tool avi ROOT PATH --kind event|normal|log|memo --out DIR [--from TIME --to "
    "TIME] [--fps N] [--codec jpeg|mpeg4|mp4] [--quality N] [--channels 1,2,3,4] [--grid]\n"
    "  TIME is recorder milliseconds or +SECONDS after the start; without --fps the source's "
    "own rate\n";

// The JSON file list is printed even when a write failed, so partial results are still reported;
// the exit code is 0 only with no error and at least one file written.
int Print(const AviExportOutcome& outcome) {
    JsonWriter json;
    json.BeginObject().Key("files").BeginArray();
    for (const AviFileResult& file : outcome.files)
        json.BeginObject()
            .Field("path", file.path.string())
            .Field("frames", file.frames)
            .Field("audioSeconds", file.audioSeconds)
            .EndObject();
    json.EndArray().EndObject();
    std::printf("%s\n", json.Text().c_str());
    if (outcome.error)
        std::fprintf(stderr, "trevix-tool avi: a file could not be written\n");
    return !outcome.error && !outcome.files.empty() ? 0 : 1;
}

// Names are matched exactly and case-sensitively; anything else becomes a usage error.
std::optional<AviCodec> ParseCodec(const std::string& text) {
    if (text == "jpeg")
        return AviCodec::Jpeg;
    if (text == "mpeg4")
        return AviCodec::Mpeg4;
    if (text == "mp4")
        return AviCodec::Mp4;
    return std::nullopt;
}

// Checks every option before touching the disk, then branches: a memo converts directly, a log
// exports from the card's preview, and event or normal loads the recording and exports a span of
// it.
int RunAvi(std::span<const std::string> args) {
    const std::vector<std::string> words = Positionals(
        args, {"--kind", "--out", "--from", "--to", "--fps", "--codec", "--quality", "--channels"});
    const std::string kind = OptionValue(args, "--kind", "event");
    const std::string out = OptionValue(args, "--out");
    const std::optional<unsigned> cameras =
        ParseChannels(OptionValue(args, "--channels", "1,2,3,4"));
    const std::optional<double> fps = NumberOption(args, "--fps", 0);
    const std::optional<double> quality = NumberOption(args, "--quality", 70);
    const std::optional<AviCodec> codec = ParseCodec(OptionValue(args, "--codec", "jpeg"));
    // fps must be a whole number from 0 to kMaxAviRate (0 means the source's own rate) and quality
    // must be from 10 to 100; an unknown kind is also a usage error.
    if (words.size() != 2 || out.empty() || !cameras || !fps || *fps < 0 || *fps > kMaxAviRate ||
        std::floor(*fps) != *fps || !quality || *quality < 10 || *quality > 100 || !codec ||
        (kind != "event" && kind != "normal" && kind != "log" && kind != "memo")) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::filesystem::path folder(out);
    std::error_code error;
    // The error_code overload returns false instead of throwing when the path cannot be examined.
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "trevix-tool avi: %s is not a folder\n", out.c_str());
        return 1;
    }
    CAviOsdOverlay overlay;
    AviExportTools tools;
    tools.pictures = StillSettings();
    tools.overlay = &overlay;
    // A memo export takes only PATH and the tools; codec, span, rate and channel options do not
    // reach it.
    if (kind == "memo")
        return Print(ConvertMemosAvi(std::span(&words[1], 1), folder, tools));

    AviExportChoice choice;
    choice.folder = folder;
    choice.codec = *codec;
    choice.quality = static_cast<int>(*quality);
    choice.cameraMask = *cameras;
    choice.grid = HasOption(args, "--grid");
    // lastRateItem is true exactly when no rate was given, and chosenRate then holds kMaxAviRate.
    choice.chosenRate = *fps > 0 ? static_cast<int>(*fps) : kMaxAviRate;
    choice.lastRateItem = *fps == 0;
    // Nothing sets this flag, so each export runs to its end.
    const std::atomic<bool> cancel{false};
    if (kind == "log") {
        CInfoLogFile log;
        // Load must return exactly 1 and the log must hold at least one sample, because its first
        // and last samples bound the span.
        if (log.Load(words[1]) != 1 || log.m_nSampleCount <= 0) {
            std::fprintf(stderr, "trevix-tool avi: %s cannot be loaded\n", words[1].c_str());
            return 1;
        }
        const std::int64_t first = log.GetSample(0)->llTime;
        const std::int64_t last = log.GetSample(log.m_nSampleCount - 1)->llTime;
        const std::optional<TimeSpan> span = SpanOptions(args, first, last);
        // Steps to the first channel that HasCamera accepts in the mask; the preview loads for
        // that channel only.
        int channel = 0;
        while (!HasCamera(*cameras, channel))
            ++channel;
        CLogPreviewInfo preview(channel, std::chrono::milliseconds(0));
        CBasicLoadProgress progress;
        preview.StartLoad(&progress, RecorderRoot(words[0]), kLogPreviewKinds, {}, {});
        preview.WaitForLoad();
        if (!span) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
        choice.span = {span->fromMs, span->toMs};
        choice.name = AviDefaultName(FromRecorderMs(span->fromMs));
        // A log preview is written at one picture per second, whatever --fps said.
        choice.chosenRate = 1;
        // The filter accepts preview times from the start of the log's first second through its
        // last sample: with first 10250 and last 19800 it keeps 10000 through 19800.
        return Print(ExportLogPreviewAvi(
            preview.m_arrFiles, channel,
            [first, last](std::int64_t ms) { return ms >= first / 1000 * 1000 && ms <= last; },
            choice, tools, cancel));
    }

    CDriveRecInfo recording;
    const bool event = kind == "event";
    // A normal load needs the sorted list of its channel's files to choose a group; an event load
    // takes an empty list.
    if (!LoadRecordingNow(recording, words[1], event,
                          event ? std::vector<std::string>{}
                                : NormalListOfChannel(RecorderRoot(words[0]), words[1]))) {
        std::fprintf(stderr, "trevix-tool avi: %s cannot be loaded\n", words[1].c_str());
        return 1;
    }
    // The bounds come from the loaded recording, so relative times count from its first
    // millisecond.
    const std::optional<TimeSpan> span = SpanOptions(args, recording.BeginMs(), recording.EndMs());
    if (!span) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    choice.span = {span->fromMs, span->toMs};
    choice.name = AviDefaultName(FromRecorderMs(span->fromMs));
    return Print(ExportRecordingAvi(recording, choice, tools, cancel));
}

// Registers "avi" with its help line and declares that it needs text drawing.
const CommandRegistration registration(
    "avi",
    "avi ROOT PATH --kind event|normal|log|memo --out DIR [--from TIME --to TIME] [--fps N] "
    "[--codec jpeg|mpeg4|mp4] [--quality N] [--channels 1,2,3,4] [--grid]   (films as the Save "
    "AVI dialog writes them)",
    RunAvi, CommandNeeds::TextDrawing);

} // namespace
} // namespace trevix::tool
