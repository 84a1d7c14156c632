// trevix-tool timeline ROOT PATH --kind event|normal [--goto TIME] [--step next|prev --count N]:
// loads the recording of PATH as the viewer does, goes to TIME (recorder milliseconds, or
// "+SECONDS" after the recording's begin; the begin by default) and steps N times. Prints one
// JSON line for the load and one per step: per channel the current file, frame, picture time
// and whether a picture was decoded and handed to the pane, and the second of audio that
// would be fed for the shown time.
#include "catalogue/SearchListRows.h"
#include "recorder/CardLayout.h"
#include "recorder/DriveRecInfo.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <cstdio>
#include <cstdlib>

namespace trevix::tool {
namespace {

// Pane view that ignores every frame and repaint. The per-channel picture results are read back
// from LastShow instead.
class CountingPanes : public IPaneView {
public:
    void SetFrame(std::uint8_t, std::uint8_t, const PaneFrame&) override {}
    void RepaintAll() override {}
};

// Writes one object per channel. Without a current file it prints file as null and fileIndex as
// -1, and without a current frame it prints time and type as null.
void WriteChannels(JsonWriter& json, const CDriveRecInfo& recording) {
    json.Key("channels").BeginArray();
    for (const CDriveRecChannel& channel : recording.Channels()) {
        json.BeginObject().Field("channel", channel.m_nChannel);
        json.Field("files", static_cast<int>(channel.m_arrFiles.size()));
        const CInfoVdxFile* file = channel.CurrentFile();
        const FRAMEINFOVIDEO* frame = channel.CurrentFrame();
        if (file != nullptr) {
            json.Field("file", std::string(TitleOfPath(file->m_strName)));
            json.Field("fileIndex", channel.m_nCurFile);
        } else {
            json.Key("file").Null();
            json.Field("fileIndex", -1);
        }
        json.Field("frame", channel.CurrentFrameIndex());
        if (frame != nullptr)
            json.Field("time", ToRecorderMs(frame->stTime)).Field("type", int{frame->byType});
        else
            json.Key("time").Null().Key("type").Null();
        // Reports whether the last show for this channel handed a picture to the pane and whether
        // it cleared it.
        const auto& show = recording.LastShow(channel.m_nChannel);
        json.Field("decoded", show.handedPicture).Field("cleared", show.cleared);
        json.EndObject();
    }
    json.EndArray();
}

int RunTimeline(std::span<const std::string> args) {
    const std::vector<std::string> words =
        Positionals(args, {"--kind", "--goto", "--step", "--count"});
    // Unlike the usage text, --kind is optional here and defaults to event.
    const std::string kind = OptionValue(args, "--kind", "event");
    const std::string step = OptionValue(args, "--step");
    // Count defaults to 1 when --step is given and to 0 otherwise. A non-numeric value reads as 0,
    // and a negative one is rejected below.
    const int count = std::atoi(OptionValue(args, "--count", step.empty() ? "0" : "1").c_str());
    if (words.size() != 2 || (kind != "event" && kind != "normal") ||
        (!step.empty() && step != "next" && step != "prev") || count < 0) {
        std::fprintf(stderr, "usage: trevix-tool timeline ROOT PATH --kind event|normal "
                             "[--goto TIME] [--step next|prev --count N]\n");
        return 2;
    }
    const std::string root = RecorderRoot(words[0]);
    const std::string& path = words[1];

    CDriveRecInfo recording(RecordingOptions::FromConfig());
    CBasicPlayStatus status;
    CountingPanes panes;
    // The status collects the shown time and the panes receive the pictures; the third view is
    // left null.
    recording.SetViews({&status, &panes, nullptr});
    CBasicLoadProgress loader;
    // A normal recording also needs its group, taken from the list of files of PATH's channel
    // under root.
    if (kind == "event")
        recording.StartLoadEvent(path, &loader);
    else
        recording.StartLoadNormal(path, NormalGroupFrom(path, NormalListOfChannel(root, path)),
                                  &loader);
    // Loading is started asynchronously and waited for here, so LoadState is final when it is
    // read.
    recording.WaitForLoad();
    // Only the failed state counts as not loaded; any other end state counts as loaded.
    const bool loaded = loader.LoadState() != kLoadStateFailed;
    {
        JsonWriter json;
        json.BeginObject().Field("loaded", loaded).Field("mode", recording.Mode());
        json.Field("keyChannel", recording.KeyChannel()).Field("videoKind", recording.VideoKind());
        json.Field("begin", recording.BeginMs()).Field("end", recording.EndMs());
        json.Field("audioFiles", static_cast<int>(recording.Audio().m_arrFiles.size()));
        json.Key("channelFiles").BeginArray();
        for (const CDriveRecChannel& channel : recording.Channels())
            json.Value(static_cast<int>(channel.m_arrFiles.size()));
        json.EndArray().EndObject();
        std::printf("%s\n", json.Text().c_str());
    }
    if (!loaded)
        return 1;

    // TIME starts at the begin. "+SECONDS" adds to it, so with begin 5000 and "+1.5" the target is
    // 6500. Any other text is taken as absolute recorder milliseconds.
    std::int64_t target = recording.BeginMs();
    const std::string gotoText = OptionValue(args, "--goto");
    if (!gotoText.empty() && gotoText[0] == '+')
        target += static_cast<std::int64_t>(std::atof(gotoText.c_str() + 1) * 1000.0);
    else if (!gotoText.empty())
        target = std::atoll(gotoText.c_str());

    // Runs count + 1 times: pass 0 always goes to the target, and each later pass steps one frame.
    for (int i = 0; i <= count; ++i) {
        bool result = false;
        const char* action = "goto";
        if (i == 0) {
            result = recording.GotoTime(target);
        } else if (step == "next") {
            action = "next";
            result = recording.StepNextFrame();
        } else {
            action = "prev";
            result = recording.StepPrevFrame();
        }
        JsonWriter json;
        json.BeginObject().Field("step", i).Field("action", action).Field("result", result);
        // The shown time is read from the status after the action, so it reflects the picture that
        // action produced.
        json.Field("shown", status.ShownTimeMs());
        WriteChannels(json, recording);
        // The second the sound output would be given for this picture.
        recording.SeekAudio(status.ShownTimeMs());
        const AudioFeedResult fed = recording.FeedAudio(std::chrono::milliseconds(0));
        json.Key("audio").BeginObject().Field("fed", fed.HasData());
        // The block time is printed only when the feed returned data and a fed time exists;
        // otherwise it is null.
        if (const auto block = recording.LastFedAudioTime(); fed.HasData() && block)
            json.Field("block", *block);
        else
            json.Key("block").Null();
        json.Field("samples", static_cast<int>(fed.samples.size())).EndObject();
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
    }
    return 0;
}

const CommandRegistration registration(
    "timeline", "timeline ROOT PATH --kind event|normal [--goto TIME] [--step next|prev --count N]",
    RunTimeline);

} // namespace
} // namespace trevix::tool
