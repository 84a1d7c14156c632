// What the four recorder settings dialogs share: the card's settings loaded when the dialog
// opens, controls bound to the settings model (a change goes to the model, and every control
// then shows the model again, so the frame-rate and event-record rules reach the lists at
// once), the hidden controls that carry their loaded values back, the buttons, and OK with the
// card check, the questions that protect recorded data and the save. Each dialog lays out its
// controls in dialog units.
#pragma once

#include "card/RecorderSettings.h"
#include "card/ui/SettingsDialogHost.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace trevix {

// One entry of a list: the text shown and the value stored.
struct SettingChoice {
    QString text;
    int value = 0;
};

class CDlgSettingBase : public QDialog {
    Q_OBJECT
public:
    // Cards below this size (MB) are not supported.
    static constexpr std::uint64_t kMinCardMegabytes = 1500;

    ~CDlgSettingBase() override;
    CDlgSettingBase(const CDlgSettingBase&) = delete;
    CDlgSettingBase& operator=(const CDlgSettingBase&) = delete;

    const CRecorderSettings& Settings() const { return settings_; }
    const std::string& Root() const { return context_.root; }

    // OK in its order: write test, identifier, card, size, the save question, the data
    // question, the save. Closes the dialog only when the settings were saved (or there is no
    // card).
    void OnOk();
    void OnInitSdCard();
    void OnDeleteRecordData();

    // The text of key in the language section "GUI".
    static QString Text(const char* key, const char* englishDefault);

protected:
    CDlgSettingBase(SettingsFamily family, SettingsDialogContext context, const char* resourceName,
                    QSize dialogUnits, QWidget* parent);

    // Reads the card's settings and shows them; the dialogs call it once their controls exist.
    void Load();

    // Controls at dialog-unit rectangles of their parent, bound to the model: show reads the
    // value to show from the model, change writes the user's choice to it.
    QGroupBox* AddGroup(const char* name, const QString& title, QRect units);
    QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QRect units);
    QComboBox* AddList(QWidget* parent, const char* name, QRect units,
                       std::function<std::vector<SettingChoice>()> entries,
                       std::function<int()> show, std::function<void(int value)> change);
    QCheckBox* AddBox(QWidget* parent, const char* name, const QString& text, QRect units,
                      std::function<bool()> show, std::function<void(bool ticked)> change);
    QSlider* AddSlider(QWidget* parent, const char* name, QRect units, std::function<int()> show,
                       std::function<void(int position)> change);
    QLineEdit* AddCardIdEdit(QWidget* parent, QRect units);
    // Makes enabled() decide whether widget is enabled each time the values are shown.
    void EnableWhen(QWidget* widget, std::function<bool()> enabled);

    // Parts every layout has.
    // The recording-mode list of camera (0-based).
    QComboBox* AddModeList(QWidget* parent, int camera, QRect units);
    QComboBox* AddFrameRateList(QWidget* parent, QRect units);
    QComboBox* AddVideoQualityList(QWidget* parent, QRect units);
    QComboBox* AddRecordAudioList(QWidget* parent, QRect units);
    QComboBox* AddWritingModeList(QWidget* parent, QRect units);
    QComboBox* AddResolutionList(QWidget* parent, QRect units);
    QComboBox* AddCarPulseList(QWidget* parent, QRect units);
    QCheckBox* AddSimpleModeBox(QWidget* parent, QRect units);
    // The buttons along the bottom at dialog-unit row y, the dialog being width units wide.
    void AddButtons(int y, int width);
    // Controls that keep their loaded values out of sight: the trigger boxes, the manual time
    // setting with its pickers, the video standard, the recording time, the event share and
    // Copy PC S/W. Returns their hidden parent, for a layout's own hidden controls.
    QWidget* AddHiddenControls();

    CRecorderSettings& Model() { return settings_; }
    RecorderSettingValues& Values() { return settings_.Values(); }
    CameraSettings& Camera(int camera) {
        return settings_.Values().cameras[static_cast<std::size_t>(camera)];
    }
    int Vendor() const { return context_.vendor; }

private:
    struct Binding {
        std::function<void()> show;
    };

    // Shows every control from the model.
    void ShowValues();
    void ShowMessage(const char* key, const char* englishDefault);
    QMessageBox::StandardButton Ask(const char* key, const char* englishDefault,
                                    QMessageBox::StandardButtons buttons);
    bool CardTooSmall();
    // The data question of OK; false: stay in the dialog.
    bool ConfirmDataRemoval();
    bool Save();
    // The card's settings read again and saved (after a configuration was deleted or a card
    // initialised without a restored configuration).
    bool ReloadAndSave();

    SettingsFamily family_;
    SettingsDialogContext context_;
    CRecorderSettings settings_;
    std::vector<Binding> bindings_;
    bool showing_ = false;
    QLineEdit* cardId_ = nullptr;
};

} // namespace trevix
