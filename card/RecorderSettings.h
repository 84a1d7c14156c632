// The recorder's settings of one model family as the settings dialogs show and change them: the
// values with their list entries and defaults, and the rules that derive values from others
// (frame rates by cameras in use and resolution, the cameras in use, the event share, the file
// count, the trigger and G-sensor encodings, the question before recorded data is removed).
// Reading and writing the card's files: SettingsFiles.h.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trevix {

// The settings families of the recorder models (model code = viewer setting CurrentModel).
enum class SettingsFamily { ThreeChannel, FourChannelV1, FourChannelV2, FourChannelV3 };

// 20 three-channel, 21 and 22 version 1, 23 version 2, 24 version 3; nothing for other codes.
std::optional<SettingsFamily> FamilyOfModel(int modelCode);
int CameraCountOf(SettingsFamily family);
// The VERSIONID of the SDINFO section: "1", "2", "3"; empty for the three-channel family.
std::string_view VersionIdOf(SettingsFamily family);
bool IsFourChannel(SettingsFamily family);

// Stored values of the lists.
inline constexpr int kNormalMode = 1;
inline constexpr int kEventMode = 2;
inline constexpr int kModeOff = 3;
inline constexpr int kResolution720x240 = 3;
inline constexpr int kResolution720x480 = 4;
inline constexpr int kOverwrite = 2;
inline constexpr int kOneTime = 1;
inline constexpr int kNoEventLimit = 1000;  // the "-" entry of the event record list
inline constexpr int kRearCameraOutput = 3; // camera 3 always outputs itself

// List entries in the order the dialogs show them (stored values). Camera 1's mode list has
// no "OFF" entry.
inline constexpr std::array<int, 2> kFirstCameraModes = {kNormalMode, kEventMode};
inline constexpr std::array<int, 3> kCameraModes = {kModeOff, kNormalMode, kEventMode};
inline constexpr std::array<int, 5> kFrameRates = {1, 5, 10, 15, 30};
inline constexpr std::array<int, 2> kVideoQualities = {2, 3}; // fine, super
inline constexpr std::array<int, 2> kResolutions = {kResolution720x240, kResolution720x480};
inline constexpr std::array<int, 7> kCarPulseTypes = {-1, 0, 1, 2, 3, 4, 5}; // reset, 2 .. 25
inline constexpr std::array<int, 3> kGpsRecordHours = {24, 168, 480};
inline constexpr std::array<int, 4> kMemoIntervals = {5, 10, 15, 30};
inline constexpr std::array<int, 4> kRecordMinutes = {60, 120, 180, 240};
inline constexpr std::array<int, 3> kEventRecordCounts = {15, 30, 50};
inline constexpr std::array<int, 5> kSignalOutputs = {0, 1, 2, 4, 5}; // blinkers and hazard
inline constexpr int kMaxSensorLevel = 4; // G-sensor levels 0 (most sensitive) .. 4
inline constexpr std::size_t kMaxCardIdChars = 10;

// The detection outputs camera (0-based) offers: off, itself, multi-channel. The third
// selectable camera is camera 4 (value 4); camera 3 (index 2) has none (kRearCameraOutput).
std::span<const int> DetectionOutputsOf(int camera);
// The frame rates offered for camerasInUse cameras at resolution (the frame-rate rule).
std::span<const int> FrameRatesFor(int camerasInUse, int resolution);

struct CameraSettings {
    bool inUse = false;
    int recordingMode = kModeOff;
    bool memo = false;       // takes memo recordings (MEMOCAMERA bit)
    int detectionOutput = 0; // SYNCCAMn
    // Kept as loaded; no visible control.
    int preEventSeconds = 15;
    int postEventSeconds = 5;
    int preEventKilobytes = 32; // read, never written
    int postEventKilobytes = 32;

    bool operator==(const CameraSettings&) const = default;
};

struct ClockTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

    bool operator==(const ClockTime&) const = default;
};

enum class VideoStandard { Ntsc, Pal };

// Every value of the settings files as the dialog holds it. Values with rules (recording modes,
// memo boxes, cameras in use, resolution, sensitivity) change through CRecorderSettings.
struct RecorderSettingValues {
    // Camera 1 records normally and takes memos; the others are off.
    std::array<CameraSettings, 4> cameras = {
        CameraSettings{.inUse = true, .recordingMode = kNormalMode, .memo = true}, {}, {}, {}};
    int frameRate = 10; // one value for every camera
    int videoQuality = 3;
    int resolution = kResolution720x480;
    int carPulseType = -1;
    int writingMode = kOverwrite;
    bool recordAudio = true;
    int maxEventCount = 0;                     // three-channel family only
    bool gSensorTrigger = true;                // TRGSET bit 0
    bool manualSwitchTrigger = true;           // TRGSET bit 1
    bool simpleMode = true;                    // ACCSEN bit 0
    int sensitivity = 2;                       // ACCSEN >> 1
    std::array<int, 3> axisLevels = {2, 2, 2}; // X, Y, Z
    bool triggerBeep = true;
    bool sdFormatFunction = true;
    bool startTimeMemo = false;
    bool intervalMemo = false;
    int memoInterval = 10;
    int blinkerRightOutput = 0;
    int blinkerLeftOutput = 0;
    int hazardOutput = 0;
    int gpsRecordHours = 24;
    // Read, never written.
    int recordMinutes = 120;
    int backOutput = 0;       // SYNCBACK
    int eventRecordShare = 0; // EVENTRECPER as loaded; the save derives it from the modes
    // sdid.ini
    std::string cardId;
    // time.ini: ticked when the file exists; the pickers start at the computer's clock.
    bool manualTimeSetting = false;
    ClockTime manualTime{};
    std::string localTimeAsLoaded; // LOCALTIME, empty when absent
    // system.ini
    VideoStandard videoStandard = VideoStandard::Ntsc;

    bool operator==(const RecorderSettingValues&) const = default;
};

class CRecorderSettings {
public:
    // The values every key takes when the card has no settings.
    explicit CRecorderSettings(SettingsFamily family);
    // Values read from the card; they are also what a change is measured against. The
    // loaded frame rate and event record count are kept when their lists offer them.
    CRecorderSettings(SettingsFamily family, const RecorderSettingValues& loaded);

    SettingsFamily Family() const { return family_; }
    int CameraCount() const { return CameraCountOf(family_); }

    const RecorderSettingValues& Values() const { return values_; }
    // For the values without rules.
    RecorderSettingValues& Values() { return values_; }
    const RecorderSettingValues& Loaded() const { return loaded_; }

    // camera is 0-based. Each change re-evaluates the cameras in use (four-channel families:
    // camera 2 .. 4 is in use when it records or takes memos), then rebuilds the frame-rate list
    // and selects its highest entry, and on the three-channel family the event record list.
    void SetRecordingMode(int camera, int mode);
    void SetMemo(int camera, bool memo);
    // The "Use" boxes of the three-channel family.
    void SetInUse(int camera, bool inUse);
    void SetResolution(int resolution);
    // The sensitivity slider: sets the three axis levels to the same level.
    void SetSensitivity(int level);

    int CamerasInUse() const;
    std::span<const int> FrameRateChoices() const;
    // Three-channel family: the entries of the event record list for the current modes.
    std::vector<int> EventRecordChoices() const;

    // Derived values the save writes.
    int MaxFileCount() const;                   // MAXFILENUM
    int MemoCameraMask() const;                 // MEMOCAMERA
    int TriggerSet() const;                     // TRGSET
    int AccelerationSensitivity() const;        // ACCSEN
    std::string AxisRecordText(int axis) const; // SEN1X .. SEN1Z
    int MemoRecordMode() const;                 // MEMORECMODE
    // The event-share flags and EVENTRECPER: 0 when every mode is normal or off, otherwise 100
    // when every mode is event or off, otherwise 30.
    bool EveryModeNormalOrOff() const;
    bool EveryModeEventOrOff() const;
    int EventRecordShare() const;

    // The identifier without leading spaces, and whether it fits the card (10 characters).
    std::string TrimmedCardId() const;
    bool CardIdFits() const;

    // The change removes recorded data: a recording mode or a camera in use changed, or a memo
    // box ticked when loaded is cleared. The dialog asks before it saves such a change.
    bool RemovesRecordedData() const;

private:
    void RefreshCamerasInUse(int camera);
    void RefreshFrameRate();
    void RefreshEventRecordCount();

    SettingsFamily family_;
    RecorderSettingValues values_;
    RecorderSettingValues loaded_;
};

} // namespace trevix
