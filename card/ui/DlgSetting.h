// The recorder settings dialogs of the model families: CDlgSetting for the three-channel
// recorders (model code 20), CDlgSetting2 for four-channel version 1 (21, 22), CDlgSetting25
// for version 2 (23) and CDlgSetting3 for version 3 (24). The four-channel dialogs share one
// layout; version 3 hides the SD format box.
#pragma once

#include "card/ui/DlgSettingBase.h"

#include <memory>

namespace trevix {

class CDlgSetting final : public CDlgSettingBase {
    Q_OBJECT
public:
    explicit CDlgSetting(SettingsDialogContext context, QWidget* parent = nullptr);
};

class CDlgSettingFourChannel : public CDlgSettingBase {
    Q_OBJECT
protected:
    CDlgSettingFourChannel(SettingsFamily family, SettingsDialogContext context, QWidget* parent);

private:
    void AddCameraGroup(int camera);
    void AddRecordGroup();
    void AddSensorGroup();
    void AddMemoGroup();
    void AddSystemGroup();
    void AddCameraSyncGroup();
};

class CDlgSetting2 final : public CDlgSettingFourChannel {
    Q_OBJECT
public:
    explicit CDlgSetting2(SettingsDialogContext context, QWidget* parent = nullptr)
        : CDlgSettingFourChannel(SettingsFamily::FourChannelV1, std::move(context), parent) {}
};

class CDlgSetting25 final : public CDlgSettingFourChannel {
    Q_OBJECT
public:
    explicit CDlgSetting25(SettingsDialogContext context, QWidget* parent = nullptr)
        : CDlgSettingFourChannel(SettingsFamily::FourChannelV2, std::move(context), parent) {}
};

class CDlgSetting3 final : public CDlgSettingFourChannel {
    Q_OBJECT
public:
    explicit CDlgSetting3(SettingsDialogContext context, QWidget* parent = nullptr)
        : CDlgSettingFourChannel(SettingsFamily::FourChannelV3, std::move(context), parent) {}
};

// The dialog of the model code, loaded from the card; null for codes without one.
std::unique_ptr<CDlgSettingBase> MakeSettingsDialog(int modelCode, SettingsDialogContext context,
                                                    QWidget* parent);

} // namespace trevix
