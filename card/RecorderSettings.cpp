/*
 * Holds the editable recorder settings of one model family and keeps dependent values consistent.
 * Each setter stores its value and then recomputes the dependent values in a fixed order: cameras
 * in use, frame rate, event record count. The values written to the card (masks, trigger bits,
 * axis texts, shares) are derived on demand. loaded_ keeps the values as first normalised, so
 * RemovesRecordedData and the event count can compare against them.
 */
#include "card/RecorderSettings.h"

#include <algorithm>
#include <cstdio>

namespace trevix {
namespace {

bool Contains(std::span<const int> entries, int value) {
    return std::find(entries.begin(), entries.end(), value) != entries.end();
}

// Code points of UTF-8 text (continuation bytes are not counted).
std::size_t CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // Skips bytes of the form 10xxxxxx, so "é" (two bytes) counts as one.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::optional<SettingsFamily> FamilyOfModel(int modelCode) {
    switch (modelCode) {
    case 20:
        return SettingsFamily::ThreeChannel;
    case 21:
    case 22:
        return SettingsFamily::FourChannelV1;
    case 23:
        return SettingsFamily::FourChannelV2;
    case 24:
        return SettingsFamily::FourChannelV3;
    default:
        return std::nullopt;
    }
}

bool IsFourChannel(SettingsFamily family) {
    return family != SettingsFamily::ThreeChannel;
}

int CameraCountOf(SettingsFamily family) {
    return IsFourChannel(family) ? 4 : 3;
}

std::string_view VersionIdOf(SettingsFamily family) {
    switch (family) {
    case SettingsFamily::FourChannelV1:
        return "1";
    case SettingsFamily::FourChannelV2:
        return "2";
    case SettingsFamily::FourChannelV3:
        return "3";
    case SettingsFamily::ThreeChannel:
        break;
    }
    return {};
}

// Only cameras 0, 1 and 3 have tables; any other camera gets an empty span.
std::span<const int> DetectionOutputsOf(int camera) {
    static constexpr std::array<int, 3> kFirst = {0, 1, 5};
    static constexpr std::array<int, 3> kSecond = {0, 2, 5};
    static constexpr std::array<int, 3> kFourth = {0, 4, 5};
    switch (camera) {
    case 0:
        return kFirst;
    case 1:
        return kSecond;
    case 3:
        return kFourth;
    default:
        return {};
    }
}

// Offers a prefix of kFrameRates that shrinks as more cameras are in use. For example, three
// cameras give the first 3 entries at 720x480 and the first 4 at 720x240. Any resolution other
// than 720x240 uses the 720x480 table.
std::span<const int> FrameRatesFor(int camerasInUse, int resolution) {
    // Entries of kFrameRates offered, by cameras in use (0 .. 4).
    static constexpr std::array<std::size_t, 5> kAt720x480 = {5, 5, 4, 3, 2};
    static constexpr std::array<std::size_t, 5> kAt720x240 = {5, 5, 5, 4, 4};
    const auto k = static_cast<std::size_t>(std::clamp(camerasInUse, 0, 4));
    const std::size_t count = resolution == kResolution720x240 ? kAt720x240[k] : kAt720x480[k];
    return std::span<const int>(kFrameRates).first(count);
}

CRecorderSettings::CRecorderSettings(SettingsFamily family)
    : CRecorderSettings(family, RecorderSettingValues{}) {}

// A frame rate not offered is replaced by the last one offered, and three-channel event counts are
// fixed. Only then is loaded_ overwritten, so this normalisation is never seen as a change.
CRecorderSettings::CRecorderSettings(SettingsFamily family, const RecorderSettingValues& loaded)
    : family_(family), values_(loaded), loaded_(loaded) {
    const std::span<const int> rates = FrameRateChoices();
    if (!Contains(rates, values_.frameRate))
        values_.frameRate = rates.back();
    if (family_ == SettingsFamily::ThreeChannel)
        RefreshEventRecordCount();
    loaded_ = values_;
}

void CRecorderSettings::SetRecordingMode(int camera, int mode) {
    if (camera < 0 || camera >= CameraCount())
        return;
    values_.cameras[static_cast<std::size_t>(camera)].recordingMode = mode;
    RefreshCamerasInUse(camera);
}

void CRecorderSettings::SetMemo(int camera, bool memo) {
    if (camera < 0 || camera >= CameraCount())
        return;
    values_.cameras[static_cast<std::size_t>(camera)].memo = memo;
    RefreshCamerasInUse(camera);
}

void CRecorderSettings::SetInUse(int camera, bool inUse) {
    if (camera < 0 || camera >= CameraCount())
        return;
    values_.cameras[static_cast<std::size_t>(camera)].inUse = inUse;
    // Always resets the frame rate to the last offered entry, even when the previous one is still
    // offered.
    RefreshFrameRate();
    RefreshEventRecordCount();
}

void CRecorderSettings::SetResolution(int resolution) {
    values_.resolution = resolution;
    RefreshFrameRate();
}

void CRecorderSettings::SetSensitivity(int level) {
    values_.sensitivity = std::clamp(level, 0, kMaxSensorLevel);
    // One overall level overwrites all three axis levels.
    values_.axisLevels.fill(values_.sensitivity);
}

void CRecorderSettings::RefreshCamerasInUse(int camera) {
    // On four-channel models, a camera after the first is in use exactly when it records or keeps
    // memos. The first camera, and every three-channel camera, keep their flag.
    if (IsFourChannel(family_) && camera > 0) {
        CameraSettings& settings = values_.cameras[static_cast<std::size_t>(camera)];
        settings.inUse = settings.recordingMode != kModeOff || settings.memo;
    }
    RefreshFrameRate();
    RefreshEventRecordCount();
}

void CRecorderSettings::RefreshFrameRate() {
    values_.frameRate = FrameRateChoices().back();
}

void CRecorderSettings::RefreshEventRecordCount() {
    if (family_ != SettingsFamily::ThreeChannel)
        return;
    const std::vector<int> choices = EventRecordChoices();
    // A single choice is forced. Otherwise the loaded count stays if it is still offered, else the
    // first choice is taken.
    if (choices.size() == 1)
        values_.maxEventCount = choices.front();
    else
        values_.maxEventCount =
            Contains(choices, loaded_.maxEventCount) ? loaded_.maxEventCount : choices.front();
}

int CRecorderSettings::CamerasInUse() const {
    // Only the first CameraCount entries count, so a fourth camera is ignored on three-channel
    // models.
    const auto cameras = std::span(values_.cameras).first(static_cast<std::size_t>(CameraCount()));
    return static_cast<int>(
        std::count_if(cameras.begin(), cameras.end(), [](const auto& c) { return c.inUse; }));
}

std::span<const int> CRecorderSettings::FrameRateChoices() const {
    return FrameRatesFor(CamerasInUse(), values_.resolution);
}

std::vector<int> CRecorderSettings::EventRecordChoices() const {
    // Cameras 2 and 3 that are in use all record in the mode the writing mode calls for.
    const auto othersAllIn = [this](int mode) {
        // Checks only cameras[1] and cameras[2]; a camera that is not in use never blocks the
        // match.
        return std::all_of(
            values_.cameras.begin() + 1, values_.cameras.begin() + 3,
            [mode](const CameraSettings& c) { return !c.inUse || c.recordingMode == mode; });
    };
    // Overwrite with the other in-use cameras in event mode allows only kNoEventLimit, and
    // one-time with them in normal mode allows only 0. Every other case offers the whole
    // kEventRecordCounts list.
    if (values_.writingMode == kOverwrite && othersAllIn(kEventMode))
        return {kNoEventLimit};
    if (values_.writingMode == kOneTime && othersAllIn(kNormalMode))
        return {0};
    return {kEventRecordCounts.begin(), kEventRecordCounts.end()};
}

int CRecorderSettings::MaxFileCount() const {
    static constexpr std::array<int, 4> kByCameras = {3000, 2000, 1500, 1000};
    // Counts cameras after the first that record, 0 .. 3. For example, two recording cameras give
    // 1500.
    const auto recording = std::count_if(values_.cameras.begin() + 1, values_.cameras.end(),
                                         [](const auto& c) { return c.recordingMode != kModeOff; });
    return kByCameras[static_cast<std::size_t>(recording)];
}

int CRecorderSettings::MemoCameraMask() const {
    int mask = 0;
    for (int camera = 0; camera < CameraCount(); ++camera)
        if (values_.cameras[static_cast<std::size_t>(camera)].memo)
            mask |= 1 << camera;
    return mask;
}

int CRecorderSettings::TriggerSet() const {
    const int manual = values_.manualSwitchTrigger ? 1 : 0;
    const bool bitFive =
        family_ == SettingsFamily::FourChannelV2 || family_ == SettingsFamily::FourChannelV3;
    // With the manual switch on, V2 and V3 give (1 + 16) * 2 = 34; other families give 1 * 2 + 1 =
    // 3.
    return bitFive ? (manual + 16) * 2 : manual * 2 + 1;
}

int CRecorderSettings::AccelerationSensitivity() const {
    return values_.sensitivity * 2 + (values_.simpleMode ? 1 : 0);
}

std::string CRecorderSettings::AxisRecordText(int axis) const {
    const int level = values_.axisLevels[static_cast<std::size_t>(std::clamp(axis, 0, 2))];
    char text[24];
    // The level plus one is written as two hex digits, followed by four 00 fields. For example,
    // level 3 gives "04,00,00,00,00", 14 characters, which fits the buffer.
    std::snprintf(text, sizeof text, "%.2x,%.2x,%.2x,%.2x,%.2x",
                  static_cast<unsigned>((level + 1) & 0xFF), 0u, 0u, 0u, 0u);
    return text;
}

int CRecorderSettings::MemoRecordMode() const {
    return (values_.startTimeMemo ? 1 : 0) + (values_.intervalMemo ? 2 : 0);
}

bool CRecorderSettings::EveryModeNormalOrOff() const {
    const auto cameras = std::span(values_.cameras).first(static_cast<std::size_t>(CameraCount()));
    return std::all_of(cameras.begin(), cameras.end(), [](const CameraSettings& c) {
        return c.recordingMode == kNormalMode || c.recordingMode == kModeOff;
    });
}

bool CRecorderSettings::EveryModeEventOrOff() const {
    const auto cameras = std::span(values_.cameras).first(static_cast<std::size_t>(CameraCount()));
    return std::all_of(cameras.begin(), cameras.end(), [](const CameraSettings& c) {
        return c.recordingMode == kEventMode || c.recordingMode == kModeOff;
    });
}

int CRecorderSettings::EventRecordShare() const {
    // Normal is tested first, so a setup with every camera off gives 0, not 100. Any mix of normal
    // and event gives 30.
    return EveryModeNormalOrOff() ? 0 : EveryModeEventOrOff() ? 100 : 30;
}

std::string CRecorderSettings::TrimmedCardId() const {
    // Only leading spaces are removed; trailing ones still count toward kMaxCardIdChars.
    const std::size_t first = values_.cardId.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : values_.cardId.substr(first);
}

bool CRecorderSettings::CardIdFits() const {
    return CharacterCount(TrimmedCardId()) <= kMaxCardIdChars;
}

bool CRecorderSettings::RemovesRecordedData() const {
    const auto& now = values_.cameras;
    const auto& before = loaded_.cameras;
    // A mode change on the first camera alone removes data. For the other cameras, an in-use
    // change, or a mode change while in use, removes data. Clearing a memo box removes data for
    // any camera.
    if (now[0].recordingMode != before[0].recordingMode)
        return true;
    for (std::size_t camera = 0; camera < static_cast<std::size_t>(CameraCount()); ++camera) {
        if (camera > 0 &&
            (now[camera].inUse != before[camera].inUse ||
             (now[camera].inUse && now[camera].recordingMode != before[camera].recordingMode)))
            return true;
        if (before[camera].memo && !now[camera].memo)
            return true;
    }
    return false;
}

} // namespace trevix
