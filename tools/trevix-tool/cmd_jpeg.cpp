// trevix-tool jpeg ROOT PATH --kind event|normal|memo --out DIR [--at TIME | --from TIME --to TIME
// --rate N] [--channels 1,2,3,4]: saves JPEG pictures as the viewer's JPEG dialog does: the
// pictures at TIME (the recording's first ones without --at), the key pictures of a span at
// N a second, or the pictures of a memo (PATH its memo sound). Prints the files written.
#include "export/JpegSnapshots.h"
#include "recorder/CardLayout.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trevix::tool {
namespace {

// Printed for every argument error, both before loading and when a TIME option cannot be read
// after the recording is loaded; each of those paths returns 2.
constexpr const char* kUsage =
    "usage: trevix-tool jpeg ROOT PATH --kind event|normal|memo --out DIR [--at TIME | --from "
    "TIME --to TIME --rate N] [--channels 1,2,3,4]\n"
    "  TIME is recorder milliseconds or +SECONDS after the recording's start; N 1 ... 30\n";

// The JSON goes to stdout even when saving failed, so the files written before a failure are still
// listed. The exit code is 0 only when the outcome succeeded and at least one file was written, so
// a run that writes no pictures also returns 1.
int Print(const JpegSaveOutcome& outcome) {
    JsonWriter json;
    json.BeginObject().Field("ok", outcome.Succeeded()).Key("files").BeginArray();
    for (const std::filesystem::path& file : outcome.files)
        json.Value(file.string());
    json.EndArray().EndObject();
    std::printf("%s\n", json.Text().c_str());
    if (outcome.failed)
        std::fprintf(stderr, "trevix-tool jpeg: a file could not be written\n");
    return outcome.Succeeded() && !outcome.files.empty() ? 0 : 1;
}

// Every option is checked before the card is touched. The run then takes one of three paths: memo
// pictures from the sound file, the pictures at one time, or the key pictures of a span for each
// chosen camera.
int RunJpeg(std::span<const std::string> args) {
    const std::vector<std::string> words =
        Positionals(args, {"--kind", "--out", "--at", "--from", "--to", "--rate", "--channels"});
    const std::string kind = OptionValue(args, "--kind", "event");
    const std::string out = OptionValue(args, "--out");
    const std::optional<unsigned> cameras =
        ParseChannels(OptionValue(args, "--channels", "1,2,3,4"));
    const std::optional<double> rate = NumberOption(args, "--rate", 1);
    const bool span = HasOption(args, "--from") || HasOption(args, "--to");
    // The rate must be a whole number from 1 to kMaxJpegRate, so 0 or 2.5 is refused. --at cannot
    // be combined with --from or --to, but either of those alone already selects the span path.
    if (words.size() != 2 || out.empty() || !cameras || !rate || *rate < 1 ||
        *rate > kMaxJpegRate || std::floor(*rate) != *rate ||
        (kind != "event" && kind != "normal" && kind != "memo") ||
        (span && HasOption(args, "--at"))) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const std::filesystem::path folder(out);
    std::error_code error;
    // Checked with an error_code, so a missing path or an unreadable parent is reported as not a
    // folder instead of throwing.
    if (!std::filesystem::is_directory(folder, error)) {
        std::fprintf(stderr, "trevix-tool jpeg: %s is not a folder\n", out.c_str());
        return 1;
    }
    CJpegPictureWriter writer(StillSettings());
    // Memo pictures are found from the memo sound at PATH alone: ROOT is not read and the time
    // options play no part.
    if (kind == "memo")
        return Print(SaveMemoPictures(words[1], *cameras, folder, writer));

    CDriveRecInfo recording;
    const bool event = kind == "event";
    // A normal recording is loaded with its channel's file list, found under the card's recorder
    // root; an event recording is passed an empty list.
    if (!LoadRecordingNow(recording, words[1], event,
                          event ? std::vector<std::string>{}
                                : NormalListOfChannel(RecorderRoot(words[0]), words[1]))) {
        std::fprintf(stderr, "trevix-tool jpeg: %s cannot be loaded\n", words[1].c_str());
        return 1;
    }
    if (!span) {
        // Without --at the default +0 is the recording's start. TIME is resolved against BeginMs,
        // so +2.5 means 2.5 seconds after the start.
        const std::optional<std::int64_t> at =
            ParseTimeOption(OptionValue(args, "--at", "+0"), recording.BeginMs());
        if (!at) {
            std::fprintf(stderr, "%s", kUsage);
            return 2;
        }
        // Positions the recording at that time, so each channel's current pictures are the ones
        // saved.
        recording.GotoTime(*at, false, false);
        return Print(SaveCurrentPictures(recording.Channels(), *cameras, folder, writer));
    }
    const std::optional<std::int64_t> from =
        ParseTimeOption(OptionValue(args, "--from", "+0"), recording.BeginMs());
    const std::optional<std::int64_t> to =
        ParseTimeOption(OptionValue(args, "--to"), recording.BeginMs());
    // A span whose end lies before its start is a usage error; a span with equal ends is accepted.
    if (!from || !to || *to < *from) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    // The rate was already checked to be whole, so the cast to int loses nothing.
    const JpegSpan pictures{*from, *to, static_cast<int>(*rate)};
    const std::atomic<bool> cancel{false};
    JpegSaveOutcome all;
    // Chosen cameras are converted one channel at a time, and each channel's files are appended to
    // the total. The first channel that fails ends the loop, so later cameras are not written, but
    // the files already written are still printed.
    for (const CDriveRecChannel& channel : recording.Channels()) {
        if (!HasCamera(*cameras, channel.m_nChannel))
            continue;
        const JpegSaveOutcome one = ConvertSpan(channel, pictures, folder, writer, cancel);
        all.files.insert(all.files.end(), one.files.begin(), one.files.end());
        if (one.failed) {
            all.failed = true;
            break;
        }
    }
    return Print(all);
}

const CommandRegistration registration(
    "jpeg",
    "jpeg ROOT PATH --kind event|normal|memo --out DIR [--at TIME | --from TIME --to TIME --rate "
    "N] [--channels 1,2,3,4]   (JPEG pictures as the Save Jpeg dialog writes them)",
    RunJpeg);

} // namespace
} // namespace trevix::tool
