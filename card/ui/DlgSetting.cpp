/*
 * Lays out the settings dialogs of the recorder families on top of CDlgSettingBase. Each
 * constructor creates group boxes and bound controls in dialog units, then calls Load, which reads
 * the card's settings and runs every binding once. Each control pairs a getter, which reads the
 * loaded values or a camera's entry, with a setter, which writes them back or calls a model
 * method. After a list, box or slider change the base redraws all controls, so entry lists and
 * enabled states that depend on other values follow at once. MakeSettingsDialog picks the dialog
 * class from the family of a model code.
 */
#include "card/ui/DlgSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>

#include <array>
#include <string>

namespace trevix {
namespace {

// "Name<n>": object names of the controls repeated per camera or axis.
std::string Numbered(const char* name, int number) {
    // Appends the decimal number with no separator, so Numbered("Ch", 1) gives "Ch1". The axis
    // labels pass the zero-based axis and get "AxisLabel0" to "AxisLabel2".
    return std::string(name) + std::to_string(number);
}

// Joins the translated camera word and the number with one space. Callers pass the number the user
// sees, which is not always the camera index plus one.
QString CameraText(int number) {
    return QStringLiteral("%1 %2").arg(CDlgSettingBase::Text("Camera", "Camera")).arg(number);
}

// The outputs of the blinker and hazard lists: off, camera 1, camera 2, the third selectable
// camera (camera 4) and multi-channel.
std::vector<SettingChoice> SignalOutputChoices() {
    // Texts and stored values part from the fourth entry on: CameraText(3) stores 4 and
    // multi-channel stores 5. A loaded value of 3 therefore matches no entry, and AddList falls
    // back to the first entry, OFF.
    return {{CDlgSettingBase::Text("Off", "OFF"), 0},
            {CameraText(1), 1},
            {CameraText(2), 2},
            {CameraText(3), 4},
            {CDlgSettingBase::Text("MultiCH", "Multi-CH"), 5}};
}

// The detection outputs of camera (0, 1 or 3): off, the camera itself, multi-channel.
std::vector<SettingChoice> DetectionChoices(int camera) {
    // The stored values are the first three entries of the camera's output table, in the order
    // off, own camera, multi-channel. Only the labels are built here.
    const std::span<const int> outputs = DetectionOutputsOf(camera);
    // Index 3 is labelled camera 3 because index 2 is the fixed rear camera with no detection
    // list. The selectable cameras therefore read 1, 2 and 3 for indexes 0, 1 and 3.
    return {{CDlgSettingBase::Text("Off", "OFF"), outputs[0]},
            {CameraText(camera == 3 ? 3 : camera + 1), outputs[1]},
            {CDlgSettingBase::Text("MultiCH", "Multi-CH"), outputs[2]}};
}

// The G-sensor levels 0 .. 4 shown as "1" .. "5".
std::vector<SettingChoice> LevelChoices() {
    // Rebuilt on every refresh, but the entries never differ, so AddList only moves the selection.
    std::vector<SettingChoice> choices;
    for (int level = 0; level <= kMaxSensorLevel; ++level)
        choices.push_back({QString::number(level + 1), level});
    return choices;
}

// Indexed by the zero-based axis. The keys look up the translated label, and the names serve both
// as the English default and as the object name of the axis control.
constexpr std::array<const char*, 3> kAxisKeys = {"TriggerXval", "TriggerYval", "TriggerZval"};
constexpr std::array<const char*, 3> kAxisNames = {"X", "Y", "Z"};

} // namespace

// Three-channel layout: 365 x 280 dialog units.
CDlgSetting::CDlgSetting(SettingsDialogContext context, QWidget* parent)
    : CDlgSettingBase(SettingsFamily::ThreeChannel, std::move(context), "Setting", {365, 280},
                      parent) {
    // Three groups 120 units apart, each 116 wide, at x = 4, 124 and 244. The last ends at 360,
    // inside the 365-unit dialog.
    for (int camera = 0; camera < 3; ++camera) {
        QGroupBox* group =
            AddGroup(Numbered("Ch", camera + 1).c_str(), QStringLiteral("CH%1").arg(camera + 1),
                     {4 + camera * 120, 4, 116, 46});
        // The getter reads the camera's entry, while the setter goes through the model's SetInUse
        // rather than writing the field directly.
        AddBox(
            group, Numbered("Use", camera + 1).c_str(), Text("Use", "Use"), {8, 12, 100, 10},
            [this, camera] { return Camera(camera).inUse; },
            [this, camera](bool use) { Model().SetInUse(camera, use); });
        // AddModeList gives camera 0 no OFF entry, so the first camera can only be switched
        // between normal and event mode.
        AddModeList(group, camera, {8, 26, 100, 14});
    }

    QGroupBox* record = AddGroup("Record", Text("Record", "Record"), {4, 54, 176, 110});
    // Places a row's label 3 units below the row top so its text lines up with the 14-unit list,
    // and returns the list's rectangle. For y = 14 the label sits at (8, 17) and the list at (86,
    // 14, 82, 14).
    const auto row = [this, record](const char* name, const QString& text, int y) {
        AddLabel(record, name, text, {8, y + 3, 76, 8});
        return QRect(86, y, 82, 14);
    };
    AddFrameRateList(record, row("FrameRateLabel", Text("FrameRateFps", "Frame Rate"), 14));
    AddVideoQualityList(record,
                        row("VideoQualityLabel", Text("VideoQuality", "Video Quality"), 30));
    AddRecordAudioList(record, row("RecordAudioLabel", Text("RecAudio", "Record Audio"), 46));
    AddWritingModeList(record, row("WritingModeLabel", Text("WritingMode", "Writing Mode"), 62));
    // The counts come from the model on each refresh, so they follow the other settings. The
    // no-limit value is shown as "-" and every other count as its number.
    AddList(
        record, "EventRecord", row("EventRecordLabel", Text("MaxEventNum", "Event Record"), 78),
        [this] {
            std::vector<SettingChoice> choices;
            for (const int count : Model().EventRecordChoices())
                choices.push_back(
                    {count == kNoEventLimit ? QStringLiteral("-") : QString::number(count), count});
            return choices;
        },
        [this] { return Values().maxEventCount; },
        [this](int count) { Values().maxEventCount = count; });

    QGroupBox* sensor =
        AddGroup("GSensor", Text("GSensorSetting", "G-Sensor"), {184, 54, 176, 110});
    AddSimpleModeBox(sensor, {8, 12, 160, 10});
    AddLabel(sensor, "SensitivityLabel", Text("Sensitivity", "Sensitivity"), {8, 31, 76, 8});
    // Sensitivity goes through the model's SetSensitivity, whereas the per-axis levels below are
    // written straight into the values.
    QComboBox* sensitivity = AddList(
        sensor, "Sensitivity", {86, 28, 82, 14}, LevelChoices,
        [this] { return Values().sensitivity; },
        [this](int level) { Model().SetSensitivity(level); });
    // In simple mode only this single list is usable and the three axis lists are disabled.
    // Ticking or clearing the simple-mode box swaps this on the redraw that follows.
    EnableWhen(sensitivity, [this] { return Values().simpleMode; });
    // Rows are 16 units apart: labels at y = 49, 65, 81 and lists at y = 46, 62, 78. The Z row
    // therefore ends at 92 inside the 110-unit group.
    for (int axis = 0; axis < 3; ++axis) {
        // One size_t copy serves as the array index and is captured by value, so each lambda keeps
        // its own axis.
        const auto a = static_cast<std::size_t>(axis);
        AddLabel(sensor, Numbered("AxisLabel", axis).c_str(), Text(kAxisKeys[a], kAxisNames[a]),
                 {8, 49 + axis * 16, 76, 8});
        QComboBox* list = AddList(
            sensor, kAxisNames[a], {86, 46 + axis * 16, 82, 14}, LevelChoices,
            [this, a] { return Values().axisLevels[a]; },
            [this, a](int level) { Values().axisLevels[a] = level; });
        // The exact opposite of the sensitivity condition, so exactly one of the two ways of
        // setting levels is enabled at a time.
        EnableWhen(list, [this] { return !Values().simpleMode; });
    }

    QGroupBox* pulse = AddGroup("CarPulse", Text("CarPulseInfo", "Car Pulse"), {4, 168, 176, 34});
    AddLabel(pulse, "CarPulseTypeLabel", Text("CarPulseType", "Car Pulse Type"), {8, 17, 76, 8});
    AddCarPulseList(pulse, {86, 14, 82, 14});

    // The button row sits at y 258. With width 365, OK starts at 229 and Cancel at 297.
    AddButtons(258, 365);
    // The three-channel recorder has no resolution choice here: its value is kept as loaded.
    AddResolutionList(AddHiddenControls(), {0, 84, 60, 14});
    // Must come last: Load runs every binding registered above, and a control added after it would
    // stay empty until the next redraw.
    Load();
}

// Four-channel layout: 438 x 303 dialog units.
CDlgSettingFourChannel::CDlgSettingFourChannel(SettingsFamily family, SettingsDialogContext context,
                                               QWidget* parent)
    : CDlgSettingBase(family, std::move(context), "Setting", {438, 303}, parent) {
    // Groups 108 units apart, each 104 wide, at x = 4, 112, 220 and 328. The fourth ends at 432 in
    // the 438-unit dialog.
    for (int camera = 0; camera < 4; ++camera)
        AddCameraGroup(camera);
    AddRecordGroup();
    AddSensorGroup();
    QGroupBox* pulse =
        AddGroup("CarPulse", Text("CarPulseType", "Car Pulse Type"), {328, 80, 106, 34});
    AddCarPulseList(pulse, {8, 14, 90, 14});
    AddMemoGroup();
    AddSystemGroup();
    AddCameraSyncGroup();
    AddButtons(282, 438);
    // The hidden trigger, clock, standard, record-time and share controls still bind their values
    // for the save. The returned widget is unused here because the resolution list sits in the
    // record group.
    AddHiddenControls();
    Load();
}

// Builds one camera's box: a mode list and memo box for every camera, then either the fixed
// rear-camera label for index 2 or a detection label and list for the others.
void CDlgSettingFourChannel::AddCameraGroup(int camera) {
    QGroupBox* group =
        AddGroup(Numbered("Ch", camera + 1).c_str(), QStringLiteral("CH%1").arg(camera + 1),
                 {4 + camera * 108, 4, 104, 72});
    AddModeList(group, camera, {8, 12, 88, 14});
    AddBox(
        group, Numbered("Memo", camera + 1).c_str(), Text("Memo", "Memo"), {8, 29, 88, 10},
        [this, camera] { return Camera(camera).memo; },
        [this, camera](bool memo) { Model().SetMemo(camera, memo); });
    // Index 2 gets only a label and no detection list, which is why DetectionChoices is never
    // asked for it.
    if (camera == 2) {
        AddLabel(group, "RearCamera", Text("FixedRearCam", "Rear Camera"), {8, 44, 88, 8});
        return;
    }
    // Index 3 is numbered 3, matching DetectionChoices, since index 2 is not counted.
    const int number = camera == 3 ? 3 : camera + 1;
    AddLabel(group, Numbered("DetectionLabel", camera + 1).c_str(),
             QStringLiteral("%1%2 %3")
                 .arg(Text("Camera", "Camera"))
                 .arg(number)
                 .arg(Text("RDDetect", "Detection")),
             {8, 43, 88, 8});
    // The chosen output is written into the camera's entry directly, with no model call.
    AddList(
        group, Numbered("Detection", camera + 1).c_str(), {8, 53, 88, 14},
        [camera] { return DetectionChoices(camera); },
        [this, camera] { return Camera(camera).detectionOutput; },
        [this, camera](int output) { Camera(camera).detectionOutput = output; });
}

void CDlgSettingFourChannel::AddRecordGroup() {
    QGroupBox* record = AddGroup("Record", Text("Record", "Record"), {4, 80, 150, 100});
    // Same row helper as the three-channel dialog with a narrower label column: labels at x 8,
    // lists at x 66.
    const auto row = [this, record](const char* name, const QString& text, int y) {
        AddLabel(record, name, text, {8, y + 3, 56, 8});
        return QRect(66, y, 76, 14);
    };
    AddFrameRateList(record, row("FrameRateLabel", Text("FrameRateFps", "Frame Rate"), 14));
    AddVideoQualityList(record,
                        row("VideoQualityLabel", Text("VideoQuality", "Video Quality"), 30));
    AddRecordAudioList(record, row("RecordAudioLabel", Text("RecAudio", "Record Audio"), 46));
    AddWritingModeList(record, row("WritingModeLabel", Text("WritingMode", "Writing Mode"), 62));
    AddResolutionList(record, row("ResolutionLabel", Text("ImgResolution", "Resolution"), 78));
}

// Follows the three-channel sensor logic, but uses sliders, which AddSlider limits to
// 0..kMaxSensorLevel, instead of lists.
void CDlgSettingFourChannel::AddSensorGroup() {
    QGroupBox* sensor =
        AddGroup("GSensor", Text("GSensorSetting", "G-Sensor"), {158, 80, 166, 100});
    AddSimpleModeBox(sensor, {8, 12, 150, 10});
    AddLabel(sensor, "SensitivityLabel", Text("Sensitivity", "Sensitivity"), {8, 28, 50, 8});
    QSlider* sensitivity = AddSlider(
        sensor, "Sensitivity", {60, 25, 98, 14}, [this] { return Values().sensitivity; },
        [this](int level) { Model().SetSensitivity(level); });
    EnableWhen(sensitivity, [this] { return Values().simpleMode; });
    for (int axis = 0; axis < 3; ++axis) {
        const auto a = static_cast<std::size_t>(axis);
        AddLabel(sensor, Numbered("AxisLabel", axis).c_str(), Text(kAxisKeys[a], kAxisNames[a]),
                 {8, 44 + axis * 15, 50, 8});
        QSlider* slider = AddSlider(
            sensor, kAxisNames[a], {60, 41 + axis * 15, 98, 14},
            [this, a] { return Values().axisLevels[a]; },
            [this, a](int level) { Values().axisLevels[a] = level; });
        EnableWhen(slider, [this] { return !Values().simpleMode; });
    }
    // High sits under the slider's left end and Low, right-aligned, under its right end, so level
    // 0 is at the High side.
    AddLabel(sensor, "High", Text("GSHigh", "High"), {60, 88, 40, 8});
    QLabel* low = AddLabel(sensor, "Low", Text("GSLow", "Low"), {118, 88, 40, 8});
    low->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CDlgSettingFourChannel::AddMemoGroup() {
    QGroupBox* memo = AddGroup("MemoRecord", Text("MemoRecMode", "Memo"), {328, 118, 106, 62});
    AddBox(
        memo, "StartTime", Text("StartTime", "Start Time"), {8, 12, 90, 10},
        [this] { return Values().startTimeMemo; },
        [this](bool ticked) { Values().startTimeMemo = ticked; });
    AddBox(
        memo, "TimeInterval", Text("TimeInterval", "Time Interval"), {8, 26, 90, 10},
        [this] { return Values().intervalMemo; },
        [this](bool ticked) { Values().intervalMemo = ticked; });
    // Entries read "<n> minutes" for each value of kMemoIntervals. The list is usable only while
    // the time-interval box is ticked.
    QComboBox* interval = AddList(
        memo, "MemoInterval", {8, 40, 90, 14},
        [] {
            std::vector<SettingChoice> choices;
            const QString minutes = Text("MinuteInterval", "minutes");
            for (const int value : kMemoIntervals)
                choices.push_back({QStringLiteral("%1 %2").arg(value).arg(minutes), value});
            return choices;
        },
        [this] { return Values().memoInterval; },
        [this](int minutes) { Values().memoInterval = minutes; });
    EnableWhen(interval, [this] { return Values().intervalMemo; });
}

void CDlgSettingFourChannel::AddSystemGroup() {
    QGroupBox* system = AddGroup("System", Text("System", "System"), {4, 184, 216, 78});
    AddBox(
        system, "TriggerBeep", Text("TriggerBeep", "Trigger Beep"), {8, 12, 96, 10},
        [this] { return Values().triggerBeep; },
        [this](bool ticked) { Values().triggerBeep = ticked; });
    QCheckBox* format = AddBox(
        system, "SdFormatFunction", Text("SDFormatFunc", "SD Format Function"), {8, 26, 96, 10},
        [this] { return Values().sdFormatFunction; },
        [this](bool ticked) { Values().sdFormatFunction = ticked; });
    // Version 3 recorders format their cards themselves: the box is not offered.
    format->setVisible(Model().Family() != SettingsFamily::FourChannelV3);
    AddLabel(system, "SdCardIdLabel", Text("SDID", "SD Card ID"), {112, 12, 96, 8});
    AddCardIdEdit(system, {112, 22, 96, 14});
    AddLabel(system, "GpsRecordTimeLabel", Text("GpsRecTime", "GPS Record Time"), {8, 44, 96, 8});
    AddList(
        system, "GpsRecordTime", {8, 54, 96, 14},
        [] {
            // The stored values are the hour counts themselves: 24, 168 and 480.
            return std::vector<SettingChoice>{{Text("About24hours", "About 24 hours"), 24},
                                              {Text("About168hours", "About 168 hours"), 168},
                                              {Text("About480hours", "About 480 hours"), 480}};
        },
        [this] { return Values().gpsRecordHours; },
        [this](int hours) { Values().gpsRecordHours = hours; });
}

void CDlgSettingFourChannel::AddCameraSyncGroup() {
    QGroupBox* sync =
        AddGroup("CameraSync", Text("CameraSync", "Camera Sync"), {224, 184, 210, 78});
    // Ties a row's object name, translation key and English default to the field it edits through
    // a pointer to member, so one loop serves all three signal lists.
    struct SignalRow {
        const char* name;
        const char* key;
        const char* text;
        int RecorderSettingValues::*output;
    };
    const std::array<SignalRow, 3> rows = {{
        {"BlinkerRight", "BlinkRight", "Blinker Right", &RecorderSettingValues::blinkerRightOutput},
        {"BlinkerLeft", "BlinkLeft", "Blinker Left", &RecorderSettingValues::blinkerLeftOutput},
        {"Hazard", "Hazard", "Hazard", &RecorderSettingValues::hazardOutput},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SignalRow& signal = rows[i];
        // Rows are 16 units apart, at y = 14, 30 and 46.
        const int y = 14 + static_cast<int>(i) * 16;
        AddLabel(sync, Numbered("SignalLabel", static_cast<int>(i)).c_str(),
                 Text(signal.key, signal.text), {8, y + 3, 70, 8});
        // Copied out of the row so the lambdas capture the pointer to member by value, not a
        // reference into the local array.
        const auto output = signal.output;
        AddList(
            sync, signal.name, {80, y, 120, 14}, SignalOutputChoices,
            [this, output] { return Values().*output; },
            [this, output](int value) { Values().*output = value; });
    }
}

// Returns null when the model code maps to no family.
std::unique_ptr<CDlgSettingBase> MakeSettingsDialog(int modelCode, SettingsDialogContext context,
                                                    QWidget* parent) {
    const std::optional<SettingsFamily> family = FamilyOfModel(modelCode);
    if (!family)
        return nullptr;
    switch (*family) {
    case SettingsFamily::ThreeChannel:
        return std::make_unique<CDlgSetting>(std::move(context), parent);
    case SettingsFamily::FourChannelV1:
        return std::make_unique<CDlgSetting2>(std::move(context), parent);
    case SettingsFamily::FourChannelV2:
        return std::make_unique<CDlgSetting25>(std::move(context), parent);
    case SettingsFamily::FourChannelV3:
        return std::make_unique<CDlgSetting3>(std::move(context), parent);
    }
    // Reached only for a family value outside the listed cases; no dialog is made then either.
    return nullptr;
}

} // namespace trevix
