/*
 * Checks CRecorderSettings, the editable settings of one recorder family, through its setters and
 * the values it derives from them. Settings are built from a family alone or from loaded
 * RecorderSettingValues, changed through SetRecordingMode, SetMemo, SetInUse, SetResolution and
 * SetSensitivity, and then read back as lists and counts. The setters rebuild the frame-rate and
 * event-record lists and re-pick the chosen entry. Writing through Values() changes a field
 * without any rebuild, and the tests use that where no rebuild should happen.
 */
#include "card/RecorderSettings.h"

#include <gtest/gtest.h>

#include <vector>

using namespace trevix;

namespace {

// Copies the span into a vector so EXPECT_EQ can compare it with a brace list and print both sides
// on failure.
std::vector<int> AsVector(std::span<const int> values) {
    return {values.begin(), values.end()};
}

// Only the first CameraCount() entries of modes are applied, each through SetRecordingMode so the
// derived lists are rebuilt as in the editor.
CRecorderSettings WithModes(SettingsFamily family, std::array<int, 4> modes) {
    CRecorderSettings settings(family);
    for (int camera = 0; camera < settings.CameraCount(); ++camera)
        settings.SetRecordingMode(camera, modes[static_cast<std::size_t>(camera)]);
    return settings;
}

} // namespace

// Defaults of the four-channel V1 family offer rates up to 30 with 10 chosen. Putting camera 1 in
// normal mode drops 30 from the list and moves the chosen rate to 15.
TEST(RecorderSettings, CamerasInUseDriveTheFrameRateList) {
    CRecorderSettings settings(SettingsFamily::FourChannelV1);
    EXPECT_EQ(AsVector(settings.FrameRateChoices()), (std::vector{1, 5, 10, 15, 30}));
    EXPECT_EQ(settings.Values().frameRate, 10);

    settings.SetRecordingMode(1, kNormalMode);
    EXPECT_EQ(AsVector(settings.FrameRateChoices()), (std::vector{1, 5, 10, 15}));
    EXPECT_EQ(settings.Values().frameRate, 15);

    // A memo box counts a camera that is off as in use.
    settings.SetMemo(2, true);
    EXPECT_TRUE(settings.Values().cameras[2].inUse);
    EXPECT_EQ(settings.Values().frameRate, 10);
    settings.SetMemo(3, true);
    // With camera 3's memo also on, only 1 and 5 remain. The 720x240 resolution then lets the rate
    // rise to 15 again.
    EXPECT_EQ(AsVector(settings.FrameRateChoices()), (std::vector{1, 5}));
    settings.SetResolution(kResolution720x240);
    EXPECT_EQ(settings.Values().frameRate, 15);
    settings.SetMemo(2, false);
    EXPECT_FALSE(settings.Values().cameras[2].inUse);

    // A loaded rate the list does not offer becomes its highest entry.
    RecorderSettingValues loaded;
    // The constructor applies the same list to loaded values, so the loaded 30 is clamped to 15,
    // the highest rate offered with camera 1 in event mode.
    loaded.cameras[1] = {.inUse = true, .recordingMode = kEventMode};
    loaded.frameRate = 30;
    EXPECT_EQ(CRecorderSettings(SettingsFamily::FourChannelV1, loaded).Values().frameRate, 15);
}

TEST(RecorderSettings, DerivedValuesOfTheSave) {
    // Mode sets give 2000 or 1000 files and an event share of 30, 100 or 0. Only the expected
    // numbers are shown, so the mode-to-value rules live in the class.
    EXPECT_EQ(WithModes(SettingsFamily::FourChannelV1, {1, 3, 3, 1}).MaxFileCount(), 2000);
    EXPECT_EQ(WithModes(SettingsFamily::FourChannelV1, {1, 1, 2, 1}).MaxFileCount(), 1000);
    EXPECT_EQ(WithModes(SettingsFamily::FourChannelV1, {2, 2, 1, 3}).EventRecordShare(), 30);
    EXPECT_EQ(WithModes(SettingsFamily::FourChannelV1, {2, 3, 2, 3}).EventRecordShare(), 100);
    EXPECT_EQ(WithModes(SettingsFamily::FourChannelV1, {1, 3, 3, 3}).EventRecordShare(), 0);

    // The trigger set depends on the family and on manualSwitchTrigger alone here: V1 and
    // ThreeChannel give 3 or 1, and V3 gives 34 or 32.
    for (const bool manual : {true, false}) {
        CRecorderSettings v1(SettingsFamily::FourChannelV1), v3(SettingsFamily::FourChannelV3);
        CRecorderSettings three(SettingsFamily::ThreeChannel);
        v1.Values().manualSwitchTrigger = v3.Values().manualSwitchTrigger =
            three.Values().manualSwitchTrigger = manual;
        EXPECT_EQ(v1.TriggerSet(), manual ? 3 : 1);
        EXPECT_EQ(three.TriggerSet(), manual ? 3 : 1);
        EXPECT_EQ(v3.TriggerSet(), manual ? 34 : 32);
    }

    CRecorderSettings settings(SettingsFamily::FourChannelV2);
    // With simpleMode off, sensitivity 4 is expected to give acceleration sensitivity 8, and axis
    // 1 gives the text "05,00,00,00,00".
    settings.SetSensitivity(4);
    settings.Values().simpleMode = false;
    EXPECT_EQ(settings.AccelerationSensitivity(), 8);
    EXPECT_EQ(settings.AxisRecordText(1), "05,00,00,00,00");

    // TrimmedCardId drops the leading spaces. Ten characters fit, and an eleven-character id does
    // not.
    settings.Values().cardId = "  0123456789";
    EXPECT_EQ(settings.TrimmedCardId(), "0123456789");
    EXPECT_TRUE(settings.CardIdFits());
    settings.Values().cardId = "0123456789A";
    EXPECT_FALSE(settings.CardIdFits());
}

TEST(RecorderSettings, OnlyChangesOfModesCamerasOrClearedMemosRemoveData) {
    RecorderSettingValues loaded;
    // Camera 3 is in use only through its memo, with its mode off, so clearing that memo changes
    // which data is kept.
    loaded.cameras[3] = {.inUse = true, .recordingMode = kModeOff, .memo = true};
    const CRecorderSettings original(SettingsFamily::FourChannelV1, loaded);

    // Each copy starts from the same loaded original, and RemovesRecordedData compares against
    // that loaded state. A quality change alone is expected to keep the data.
    CRecorderSettings quality = original;
    quality.Values().videoQuality = 2;
    EXPECT_FALSE(quality.RemovesRecordedData());

    CRecorderSettings memo = original;
    memo.SetMemo(3, false);
    EXPECT_TRUE(memo.RemovesRecordedData());

    CRecorderSettings first = original;
    first.SetRecordingMode(0, kEventMode);
    EXPECT_TRUE(first.RemovesRecordedData());

    CRecorderSettings unused = original;
    unused.Values().cameras[1].recordingMode = kEventMode; // not in use: not counted
    EXPECT_FALSE(unused.RemovesRecordedData());
}

TEST(RecorderSettings, EventRecordListOfTheThreeChannelFamily) {
    RecorderSettingValues loaded;
    loaded.maxEventCount = 30;
    loaded.cameras[1] = {.inUse = true, .recordingMode = kNormalMode};
    CRecorderSettings settings(SettingsFamily::ThreeChannel, loaded);
    // With camera 1 in normal mode the three-channel list offers 15, 30 and 50, and the loaded 30
    // stays chosen.
    EXPECT_EQ(settings.EventRecordChoices(), (std::vector{15, 30, 50}));
    EXPECT_EQ(settings.Values().maxEventCount, 30);

    settings.SetRecordingMode(1, kEventMode);
    EXPECT_EQ(settings.EventRecordChoices(), (std::vector{kNoEventLimit}));
    EXPECT_EQ(settings.Values().maxEventCount, kNoEventLimit);

    settings.Values().writingMode = kOneTime; // the writing mode alone does not rebuild it
    EXPECT_EQ(settings.Values().maxEventCount, kNoEventLimit);
    // Taking camera 1 out of use leaves no event list entry, and maxEventCount becomes 0.
    settings.SetInUse(1, false);
    EXPECT_EQ(settings.Values().maxEventCount, 0);
    // Camera 2 in event mode rebuilds the list. The 30 that comes back shows the loaded value is
    // remembered across rebuilds, not only the last chosen one.
    settings.SetInUse(2, true);
    settings.SetRecordingMode(2, kEventMode);
    EXPECT_EQ(settings.Values().maxEventCount, 30); // the loaded value again
}
