// trevix-tool play ROOT PATH --kind event|normal [--state S] [--from SECONDS] [--seconds N]
// [--tick MS] [--step next|prev --count N]: loads the recording of PATH and plays it with the
// play control on simulated time, printing one JSON line per tick (or per frame step).
#include "catalogue/SearchViews.h"
#include "playback/MgrPlayControl.h"
#include "recorder/CardLayout.h"
#include "recorder/DriveRecInfo.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"
#include "tools/trevix-tool/RecordOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace trevix::tool {
namespace {

// Takes recorder milliseconds and converts them with FromRecorderMs before formatting. The inner
// call is qualified because this function has the same name.
std::string TimeText(std::int64_t ms) {
    return tool::TimeText(FromRecorderMs(ms));
}

// A catalogue that holds exactly one recording. Selecting any index other than 0 leaves no current
// recording (-1), and the car pulse speed is always 0.
class OneRecordingCatalogue final : public IPlayCatalogue {
public:
    explicit OneRecordingCatalogue(CDriveRecInfo& recording) : recording_(recording) {}
    int CurrentRecording() const override { return current_; }
    int RecordingCount() const override { return 1; }
    CDriveRecInfo* Recording(int index) override { return index == 0 ? &recording_ : nullptr; }
    void SelectRecording(int index) override { current_ = index == 0 ? 0 : -1; }
    int CarPulseSpeed(int) const override { return 0; }

private:
    // Borrowed, not owned: the recording must outlive the catalogue. RunPlay keeps this by
    // declaring the recording before the catalogue.
    CDriveRecInfo& recording_;
    int current_ = 0;
};

// Prints one JSON line with the control's state, position and shown time. For each camera, it adds
// the current file name, frame index, picture time, and whether the last show handed a picture or
// cleared it.
void PrintLine(int tick, const CMgrPlayControl& control, const CDriveRecInfo& recording,
               const std::optional<std::int64_t>& audioFed, bool audioAsked) {
    JsonWriter json;
    json.BeginObject();
    json.Field("tick", tick);
    json.Field("state", control.PlayState());
    json.Field("position", control.Position());
    json.Field("shown", TimeText(control.ShownTimeMs()));
    json.Key("channels").BeginArray();
    // Channels without files are skipped, so the array can hold fewer than four entries; each
    // entry therefore carries its own channel number.
    for (int channel = 0; channel < 4; ++channel) {
        const CDriveRecChannel& camera = recording.Channel(channel);
        if (camera.m_arrFiles.empty())
            continue;
        const CDriveRecInfo::ChannelShow& show = recording.LastShow(channel);
        json.BeginObject();
        json.Field("channel", channel);
        const CInfoVdxFile* file = camera.CurrentFile();
        json.Key("file");
        if (file != nullptr)
            json.Value(std::filesystem::path(file->m_strName).filename().string());
        else
            json.Null();
        json.Field("frame", camera.CurrentFrameIndex());
        json.Key("pictureTime");
        if (const FRAMEINFOVIDEO* frame = camera.CurrentFrame())
            json.Value(TimeText(ToRecorderMs(frame->stTime)));
        else
            json.Null();
        json.Field("decoded", show.handedPicture);
        json.Field("cleared", show.cleared);
        json.EndObject();
    }
    json.EndArray();
    json.Key("audio");
    // A time is printed only when this tick asked for sound and data came back. A tick that did
    // not ask and a request that returned nothing both print null.
    if (audioAsked && audioFed)
        json.Value(TimeText(*audioFed));
    else
        json.Null();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
}

constexpr const char* kUsage =
    "usage: trevix-tool play ROOT PATH --kind event|normal [--state S] [--from SECONDS] "
    "[--seconds N] [--tick MS] [--step next|prev --count N]\n"
    "  S is a playing state (2 ... 13), MS at most 60000, SECONDS from the recording's start\n";

// The options of one run, checked before anything is loaded.
struct PlayOptions {
    // Either kLoadedEvent or kLoadedNormal, taken from --kind.
    int kind = kLoadedEvent;
    double fromSeconds = 0;
    std::string step; // empty, "next" or "prev"
    int count = 1;
    int state = kPlayNormal;
    int tickMs = 0; // 0: the state's own period
    // Length of the simulated play in seconds, from 0 to one day.
    double seconds = 10;
};

// Whether value is a whole number within [low, high].
bool IsWholeIn(const std::optional<double>& value, double low, double high) {
    return value && *value >= low && *value <= high && std::floor(*value) == *value;
}

// Empty for an unknown kind or step, a negative --from, or a non-whole or out-of-range count, tick
// or state. It is also empty for a state IsPlayingState rejects. A fractional --from is allowed
// and is checked against the recording's length only after loading.
std::optional<PlayOptions> ReadPlayOptions(std::span<const std::string> args) {
    PlayOptions options;
    const std::string kind = OptionValue(args, "--kind", "event");
    if (kind != "event" && kind != "normal")
        return std::nullopt;
    options.kind = kind == "event" ? kLoadedEvent : kLoadedNormal;
    options.step = OptionValue(args, "--step");
    if (!options.step.empty() && options.step != "next" && options.step != "prev")
        return std::nullopt;
    const std::optional<double> from = NumberOption(args, "--from", 0);
    const std::optional<double> count = NumberOption(args, "--count", 1);
    const std::optional<double> state = NumberOption(args, "--state", kPlayNormal);
    const std::optional<double> tick = NumberOption(args, "--tick", 0);
    const std::optional<double> seconds = NumberOption(args, "--seconds", 10);
    // IsWholeIn is tested first, so the state is cast to int only when it is a whole number in 0
    // ... 99.
    if (!from || *from < 0 || !IsWholeIn(count, 0, 1e6) || !IsWholeIn(state, 0, 99) ||
        !IsPlayingState(static_cast<int>(*state)) || !IsWholeIn(tick, 0, 60000) || !seconds ||
        *seconds < 0 || *seconds > 24 * 3600)
        return std::nullopt;
    options.fromSeconds = *from;
    options.count = static_cast<int>(*count);
    options.state = static_cast<int>(*state);
    options.tickMs = static_cast<int>(*tick);
    options.seconds = *seconds;
    return options;
}

int RunPlay(std::span<const std::string> args) {
    const std::vector<std::string> words = Positionals(
        args, {"--kind", "--state", "--from", "--seconds", "--tick", "--step", "--count"});
    const std::optional<PlayOptions> options = ReadPlayOptions(args);
    if (words.size() != 2 || !options) {
        std::fprintf(stderr, "%s", kUsage);
        return 2;
    }
    const int kind = options->kind;
    CDriveRecInfo recording;
    const bool event = kind == kLoadedEvent;
    if (!LoadRecordingNow(recording, words[1], event,
                          event ? std::vector<std::string>{}
                                : NormalListOfChannel(RecorderRoot(words[0]), words[1]))) {
        std::fprintf(stderr, "trevix-tool play: %s cannot be loaded\n", words[1].c_str());
        return 1;
    }
    // Compared as a double first, so that no huge value is cast.
    const double lengthSeconds =
        static_cast<double>(recording.EndMs() - recording.BeginMs()) / 1000.0;
    // A --from equal to the length is accepted and starts at the very end.
    if (options->fromSeconds > lengthSeconds) {
        std::fprintf(stderr, "trevix-tool play: --from is past the recording's end (%.3f s)\n",
                     lengthSeconds);
        return 2;
    }
    // Fractions of a millisecond are truncated, so --from 2.5 gives 2500 ms and 1.0005 gives 1000
    // ms.
    const auto fromMs = static_cast<std::int64_t>(options->fromSeconds * 1000.0);

    // The clock and both timers are simulated, so nothing waits in real time. The loop below
    // advances the clock and fires the video timer by hand.
    CSimulatedPlayClock clock;
    CManualPlayTimer videoTimer, logTimer;
    OneRecordingCatalogue catalogue(recording);
    NullPlayHost host(kind);
    CMgrPlayControl control(clock, videoTimer, logTimer, catalogue, host);
    // Connects the control as the recording's view before the first GotoTime positions the
    // recording.
    recording.SetViews(RecordingViews{&control, nullptr, nullptr});
    recording.GotoTime(recording.BeginMs() + fromMs, true, true);

    // Step mode ignores --state, --tick and --seconds. It prints one line per step, numbered from
    // 0, and never asks for audio.
    if (!options->step.empty()) {
        for (int i = 0; i < options->count; ++i) {
            options->step == "prev" ? control.CmdPrevFrame() : control.CmdNextFrame();
            PrintLine(i, control, recording, std::nullopt, false);
        }
        return 0;
    }

    const int state = options->state;
    // Reach the state through the commands, as the panel's buttons do.
    for (int press = 0; press < 8 && control.PlayState() != state; ++press) {
        if (state == kPlayHalf || state == kPlayNormal)
            control.CmdPlay();
        else if (state <= kPlayFast16)
            control.CmdFastPlay();
        else if (state <= kPlayReverse)
            control.CmdReverse();
        else
            control.CmdFastReverse();
    }
    // Without --tick, the video timer's period after the state change is used, at least 1 ms so
    // the division below never divides by zero. For example, 10 seconds at a 33 ms period gives
    // 10000 / 33 = 303 ticks.
    const int tick = options->tickMs > 0 ? options->tickMs : std::max(1, videoTimer.Period());
    const auto ticks = static_cast<int>(options->seconds * 1000.0 / tick);
    std::int64_t simulated = 0;
    std::int64_t nextFeed = 0;
    // Ends early once the control turns its timer off.
    for (int i = 0; i < ticks && control.TimerActive(); ++i) {
        clock.Advance(static_cast<std::uint32_t>(tick));
        simulated += tick;
        // Calls the entry the real timer would fire: the precise timer's callback or the ordinary
        // timer handler.
        if (control.UsesPreciseTimer())
            control.TimeProc(kVideoTimerId);
        else
            control.OnTimer(kVideoTimerId);
        // The sound output asks for one second ahead once every second at x1.
        std::optional<std::int64_t> fed;
        bool asked = false;
        // Sound is requested only at kPlayNormal. Because nextFeed starts at 0, the first tick
        // asks. With a 33 ms tick the next request comes on the 31st tick, at 1023 ms, the first
        // at or past 1000.
        if (state == kPlayNormal && simulated >= nextFeed) {
            nextFeed += 1000;
            asked = true;
            if (recording.FeedAudio(std::chrono::seconds(1)).HasData())
                fed = recording.LastFedAudioTime();
        }
        PrintLine(i, control, recording, fed, asked);
    }
    return 0;
}

const CommandRegistration registration(
    "play",
    "play ROOT PATH --kind event|normal [--state S] [--from SECONDS] [--seconds N] [--tick MS] "
    "[--step next|prev --count N]",
    RunPlay);

} // namespace
} // namespace trevix::tool
