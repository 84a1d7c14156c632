// trevix-tool settings ROOT [--model 20..24] [--write-defaults]: the recorder's settings files
// of the card ROOT as the settings dialog of the model loads them (defaults for what is missing
// or out of range), as JSON. --write-defaults first writes the model's defaults into set.ini,
// as card initialisation does. The model defaults to the viewer setting CurrentModel. ROOT must
// be a recorder folder (a card, a backup or a card written by mkcard).
#include "app/ViewerConfig.h"
#include "card/SettingsFiles.h"
#include "platform/UserFolders.h"
#include "recorder/CardLayout.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace trevix::tool {
namespace {

// Printed both for a wrong number of positionals and for a model that maps to no settings family.
constexpr const char* kUsage = "usage: trevix-tool settings ROOT [--model 20..24] "
                               "[--write-defaults]\n";

// Gives the text written as "family" in the output; a value outside the four listed cases gives an
// empty string.
std::string_view FamilyName(SettingsFamily family) {
    switch (family) {
    case SettingsFamily::ThreeChannel:
        return "three-channel";
    case SettingsFamily::FourChannelV1:
        return "four-channel version 1";
    case SettingsFamily::FourChannelV2:
        return "four-channel version 2";
    case SettingsFamily::FourChannelV3:
        return "four-channel version 3";
    }
    return {};
}

// Writes any range as a JSON array under key, converting each element to int as it is read.
template <typename Numbers>
void WriteNumbers(JsonWriter& json, std::string_view key, const Numbers& numbers) {
    json.Key(key).BeginArray();
    for (const int number : numbers)
        json.Value(number);
    json.EndArray();
}

// The three-channel save writes neither memo cameras nor detection outputs.
void WriteCameras(JsonWriter& json, const CRecorderSettings& settings) {
    // For four-channel families each camera also gets memo and detectionOutput, and the camera at
    // index 2 always reports kRearCameraOutput, whatever its stored value.
    const bool four = IsFourChannel(settings.Family());
    json.Key("cameras").BeginArray();
    // CameraCount decides how many cameras are written, so it must not exceed the size of
    // Values().cameras, which is indexed directly.
    for (int index = 0; index < settings.CameraCount(); ++index) {
        const CameraSettings& camera = settings.Values().cameras[static_cast<std::size_t>(index)];
        json.BeginObject()
            .Field("inUse", camera.inUse)
            .Field("recordingMode", camera.recordingMode);
        if (four)
            json.Field("memo", camera.memo)
                .Field("detectionOutput", index == 2 ? kRearCameraOutput : camera.detectionOutput);
        json.Field("preEventSeconds", camera.preEventSeconds)
            .Field("postEventSeconds", camera.postEventSeconds)
            .Field("preEventKilobytes", camera.preEventKilobytes)
            .Field("postEventKilobytes", camera.postEventKilobytes)
            .EndObject();
    }
    json.EndArray();
}

void WriteSetIni(JsonWriter& json, const CRecorderSettings& settings) {
    const RecorderSettingValues& v = settings.Values();
    const bool four = IsFourChannel(settings.Family());
    json.Key("set.ini").BeginObject();
    WriteCameras(json, settings);
    // The chosen frame rate is followed by the list of rates the family allows, so a reader can
    // check it against them.
    json.Field("frameRate", v.frameRate);
    WriteNumbers(json, "frameRates", settings.FrameRateChoices());
    json.Field("videoQuality", v.videoQuality)
        .Field("resolution", v.resolution)
        .Field("carPulseType", v.carPulseType)
        .Field("writingMode", v.writingMode)
        .Field("recordAudio", v.recordAudio);
    // The event count limit and its allowed choices are written only for three-channel families.
    if (!four) {
        json.Field("maxEventCount", v.maxEventCount);
        WriteNumbers(json, "maxEventCounts", settings.EventRecordChoices());
    }
    json.Field("gSensorTrigger", v.gSensorTrigger)
        .Field("manualSwitchTrigger", v.manualSwitchTrigger)
        .Field("simpleMode", v.simpleMode)
        .Field("sensitivity", v.sensitivity);
    WriteNumbers(json, "axisLevels", v.axisLevels);
    // Beep, card formatting, memo, blinker, hazard and GPS fields exist only in four-channel
    // output.
    if (four)
        json.Field("triggerBeep", v.triggerBeep)
            .Field("sdFormatFunction", v.sdFormatFunction)
            .Field("startTimeMemo", v.startTimeMemo)
            .Field("intervalMemo", v.intervalMemo)
            .Field("memoInterval", v.memoInterval)
            .Field("blinkerRightOutput", v.blinkerRightOutput)
            .Field("blinkerLeftOutput", v.blinkerLeftOutput)
            .Field("hazardOutput", v.hazardOutput)
            .Field("gpsRecordHours", v.gpsRecordHours);
    // These last fields are written for every family, and they close the set.ini object.
    json.Field("recordMinutes", v.recordMinutes)
        .Field("backOutput", v.backOutput)
        .Field("eventRecordShare", v.eventRecordShare)
        .EndObject();
}

// Writes one JSON object per settings file, always in the same order: set.ini, then sdid.ini for
// four-channel families only, then time.ini and system.ini. The localTime field is the time as it
// was loaded.
void WriteSettings(JsonWriter& json, const CRecorderSettings& settings) {
    const RecorderSettingValues& v = settings.Values();
    WriteSetIni(json, settings);
    if (IsFourChannel(settings.Family()))
        json.Key("sdid.ini").BeginObject().Field("cardId", v.cardId).EndObject();
    json.Key("time.ini")
        .BeginObject()
        .Field("manualTimeSetting", v.manualTimeSetting)
        .Field("localTime", v.localTimeAsLoaded)
        .EndObject();
    json.Key("system.ini")
        .BeginObject()
        .Field("videoStandard", v.videoStandard == VideoStandard::Ntsc ? "ntsc" : "pal")
        .EndObject();
}

// Parses the arguments, resolves the model, checks the folder, optionally writes defaults, then
// loads and prints. It returns 2 for usage errors, 1 for an unusable folder or a failed write, and
// 0 on success.
int RunSettings(std::span<const std::string> args) {
    const std::vector<std::string> positionals = Positionals(args, {"--model"});
    if (positionals.size() != 1) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string root = RecorderRoot(positionals.front());
    std::error_code error;
    UserFolders folders;
    // On failure current_path leaves an empty path and the error is not checked, so the viewer
    // config is read with that folder.
    folders.workingDirectory = std::filesystem::current_path(error);
    ViewerConfig config(folders);
    // Without --model the viewer's stored CurrentModel is used.
    const std::optional<double> model = NumberOption(args, "--model", config.ReadCurrentModel());
    // The model must be a whole number below 1000 in magnitude before it is cast to int, which
    // keeps the cast in range. For example 21.5 or 5000 gives no family, and so does any model
    // FamilyOfModel rejects.
    const std::optional<SettingsFamily> family =
        model && *model == std::floor(*model) && std::fabs(*model) < 1000
            ? FamilyOfModel(static_cast<int>(*model))
            : std::nullopt;
    if (!family) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The model is checked before the folder, so a bad model gives exit code 2 even when the
    // folder is also bad.
    if (!IsRecorderFolder(root)) {
        std::fprintf(stderr, "not a recorder folder: %s\n", root.c_str());
        return 1;
    }
    // Defaults are written before loading, so the printed values show what was just written.
    if (HasOption(args, "--write-defaults")) {
        const SettingsWriteResult written = WriteDefaultSettings(*family, root);
        if (!written.ok) {
            std::fprintf(stderr, "cannot write %s\n", written.failedFile.c_str());
            return 1;
        }
    }
    // The loader receives the card's size in megabytes, the viewer's video standard and the
    // current local clock. The standard is PAL only when the config says PAL, and NTSC otherwise.
    SettingsLoadContext context;
    context.cardMegabytes = TotalMegabytes(root);
    context.viewerStandard =
        config.VideoStandard() == kVideoStandardPal ? VideoStandard::Pal : VideoStandard::Ntsc;
    context.now = CurrentLocalClock();
    const CRecorderSettings settings = LoadRecorderSettings(*family, root, context);

    JsonWriter json;
    // The model is printed as the same int that chose the family.
    json.BeginObject()
        .Field("root", root)
        .Field("model", static_cast<int>(*model))
        .Field("family", FamilyName(*family));
    WriteSettings(json, settings);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

const CommandRegistration
    registration("settings", "settings ROOT [--model 20..24] [--write-defaults]", RunSettings);

} // namespace
} // namespace trevix::tool
