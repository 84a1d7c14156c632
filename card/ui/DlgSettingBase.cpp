/*
 * Supplies the machinery shared by the settings dialogs: it owns the recorder settings model and a
 * list of bindings, each a closure that copies one value from the model into one control. Each Add
 * helper places a widget in dialog units, registers its binding and connects the widget's signal
 * to a setter. The setter writes the model and then calls ShowValues, so dependent entry lists and
 * enabled states are redrawn after every list, box or slider change. showing_ keeps the signals
 * raised by that redraw from feeding back into the model. Derived constructors must call Load
 * after adding their controls. OnOk validates the card and identifier, asks for confirmation, may
 * back up or empty data folders, and saves.
 */
#include "card/ui/DlgSettingBase.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "app/ui/DialogUnits.h"
#include "card/RecordedData.h"
#include "card/SettingsFiles.h"
#include "card/ui/CardToolsLauncher.h"
#include "platform/TraceLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>

#include <array>
#include <filesystem>
#include <memory>

namespace trevix {
namespace {

// The identifier box takes leading spaces beyond the identifier's 10 characters; OK refuses an
// identifier that is longer.
constexpr int kCardIdEditLimit = 32;

// A control placed in dialog units.
template <typename Widget, typename... Args>
Widget* UnitChild(QWidget* parent, const char* name, QRect units, Args&&... args) {
    // Converts the rectangle from dialog units to pixels with DluRect, then hands it to Child
    // together with the remaining constructor arguments.
    return Child<Widget>(parent, name, DluRect(units.x(), units.y(), units.width(), units.height()),
                         std::forward<Args>(args)...);
}

// Title of the dialog and of every message box it raises, looked up under the GUI section.
QString Caption() {
    return LangText("GUI", "Setting", "Setting");
}

// Each value becomes an entry whose text is its decimal form, e.g. 15 becomes the entry "15" with
// value 15.
std::vector<SettingChoice> Numbers(std::span<const int> values) {
    std::vector<SettingChoice> choices;
    for (const int value : values)
        choices.push_back({QString::number(value), value});
    return choices;
}

// Builds the picker date from the clock fields as they are. QDate treats an impossible month or
// day as an invalid date.
QDate PickerDate(const ClockTime& t) {
    return {t.year, t.month, t.day};
}
QTime PickerTime(const ClockTime& t) {
    return {t.hour, t.minute, t.second};
}

} // namespace

// The settings model is constructed for the family but filled only by Load. The fixed size comes
// from the dialog units converted to pixels, so the layout cannot be resized.
CDlgSettingBase::CDlgSettingBase(SettingsFamily family, SettingsDialogContext context,
                                 const char* resourceName, QSize dialogUnits, QWidget* parent)
    : QDialog(parent), family_(family), context_(std::move(context)), settings_(family) {
    setObjectName(QString::fromLatin1(resourceName));
    setWindowTitle(Caption());
    setFixedSize(DluSize(dialogUnits.width(), dialogUnits.height()));
}

CDlgSettingBase::~CDlgSettingBase() = default;

// Looks the key up in the GUI section of the language texts, passing the English default along.
QString CDlgSettingBase::Text(const char* key, const char* englishDefault) {
    return LangText("GUI", key, englishDefault);
}

// Replaces settings_ as a whole with what LoadRecorderSettings returns for the card root, given
// the card size, the viewer's video standard and the current local clock. It then redraws every
// control, so edits not yet saved are dropped.
void CDlgSettingBase::Load() {
    SettingsLoadContext load;
    load.cardMegabytes = TotalMegabytes(context_.root);
    load.viewerStandard = context_.viewerStandard;
    load.now = CurrentLocalClock();
    settings_ = LoadRecorderSettings(family_, context_.root, load);
    ShowValues();
}

// Runs the bindings in the order they were added, so an EnableWhen registered after its control
// sees the same values. While the loop runs, the setters ignore the signals raised by setChecked,
// setValue and setCurrentIndex.
void CDlgSettingBase::ShowValues() {
    showing_ = true;
    for (const Binding& binding : bindings_)
        binding.show();
    showing_ = false;
}

QGroupBox* CDlgSettingBase::AddGroup(const char* name, const QString& title, QRect units) {
    return UnitChild<QGroupBox>(this, name, units, title);
}

QLabel* CDlgSettingBase::AddLabel(QWidget* parent, const char* name, const QString& text,
                                  QRect units) {
    return UnitChild<QLabel>(parent, name, units, text);
}

QComboBox* CDlgSettingBase::AddList(QWidget* parent, const char* name, QRect units,
                                    std::function<std::vector<SettingChoice>()> entries,
                                    std::function<int()> show,
                                    std::function<void(int value)> change) {
    QComboBox* list = UnitChild<QComboBox>(parent, name, units);
    // The entries are built anew on every redraw, since some of them depend on other values.
    bindings_.push_back({[list, entries = std::move(entries), show = std::move(show)] {
        const std::vector<SettingChoice> choices = entries();
        const int value = show();
        // A list is filled anew only when its entries changed (the frame-rate and event-record
        // rules); otherwise only its selection moves.
        bool same = list->count() == static_cast<int>(choices.size());
        // Compares both text and value of every entry; a difference in either refills the list.
        for (int i = 0; same && i < list->count(); ++i)
            same = list->itemText(i) == choices[static_cast<std::size_t>(i)].text &&
                   list->itemData(i).toInt() == choices[static_cast<std::size_t>(i)].value;
        if (!same) {
            // clear and addItem raise currentIndexChanged, with -1 after clear. The setter below
            // ignores both through showing_ and its index check.
            list->clear();
            for (const SettingChoice& choice : choices)
                list->addItem(choice.text, choice.value);
        }
        // A value missing from the entries selects the first entry. For example, a loaded 7
        // against entries 0 and 1 shows entry 0, while the model keeps 7 until the user picks.
        const int selected = list->findData(value);
        list->setCurrentIndex(selected < 0 ? 0 : selected);
    }});
    connect(list, &QComboBox::currentIndexChanged, this,
            [this, list, change = std::move(change)](int index) {
                // Index -1 comes from clearing or from an empty list and has no value to write.
                if (showing_ || index < 0)
                    return;
                // Passes the entry's stored value, not its index, then redraws everything so that
                // lists whose entries depend on this value are rebuilt.
                change(list->itemData(index).toInt());
                ShowValues();
            });
    return list;
}

QCheckBox* CDlgSettingBase::AddBox(QWidget* parent, const char* name, const QString& text,
                                   QRect units, std::function<bool()> show,
                                   std::function<void(bool ticked)> change) {
    QCheckBox* box = UnitChild<QCheckBox>(parent, name, units, text);
    // setChecked raises toggled only when the state changes, and the setter ignores it while
    // showing_ is set.
    bindings_.push_back({[box, show = std::move(show)] { box->setChecked(show()); }});
    connect(box, &QCheckBox::toggled, this, [this, change = std::move(change)](bool ticked) {
        if (showing_)
            return;
        change(ticked);
        ShowValues();
    });
    return box;
}

QSlider* CDlgSettingBase::AddSlider(QWidget* parent, const char* name, QRect units,
                                    std::function<int()> show,
                                    std::function<void(int position)> change) {
    QSlider* slider = UnitChild<QSlider>(parent, name, units, Qt::Horizontal);
    // The range matches the sensor levels 0..kMaxSensorLevel, and a page step of 1 makes a click
    // in the groove move by one level.
    slider->setRange(0, kMaxSensorLevel);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    bindings_.push_back({[slider, show = std::move(show)] { slider->setValue(show()); }});
    connect(slider, &QSlider::valueChanged, this, [this, change = std::move(change)](int position) {
        if (showing_)
            return;
        change(position);
        ShowValues();
    });
    return slider;
}

QLineEdit* CDlgSettingBase::AddCardIdEdit(QWidget* parent, QRect units) {
    // Kept in cardId_ so OnOk can give it focus when the identifier is refused.
    cardId_ = UnitChild<QLineEdit>(parent, "SdCardId", units);
    cardId_->setMaxLength(kCardIdEditLimit);
    QLineEdit* edit = cardId_;
    bindings_.push_back({[this, edit] {
        const QString id = QString::fromStdString(Values().cardId);
        // Setting the text only when it differs keeps the cursor where the user left it during a
        // redraw.
        if (edit->text() != id)
            edit->setText(id);
    }});
    // textEdited fires only on user edits, not on setText, so no showing_ check is needed. The
    // identifier is written without a redraw, and its length is checked only in OnOk.
    connect(edit, &QLineEdit::textEdited, this,
            [this](const QString& text) { Values().cardId = text.toStdString(); });
    return edit;
}

void CDlgSettingBase::EnableWhen(QWidget* widget, std::function<bool()> enabled) {
    // Only registers a binding, so the enabled state changes on the next ShowValues, not at once.
    bindings_.push_back(
        {[widget, enabled = std::move(enabled)] { widget->setEnabled(enabled()); }});
}

QComboBox* CDlgSettingBase::AddModeList(QWidget* parent, int camera, QRect units) {
    const QString name = QStringLiteral("Mode%1").arg(camera + 1);
    QComboBox* list = AddList(
        parent, "", units,
        [camera] {
            const SettingChoice normal{Text("NormalMode", "Normal Mode"), kNormalMode};
            const SettingChoice event{Text("EventMode", "Event Mode"), kEventMode};
            // Camera 0 gets no OFF entry; the other cameras list OFF first.
            if (camera == 0)
                return std::vector<SettingChoice>{normal, event};
            return std::vector<SettingChoice>{{Text("Off", "OFF"), kModeOff}, normal, event};
        },
        [this, camera] { return Camera(camera).recordingMode; },
        [this, camera](int mode) { Model().SetRecordingMode(camera, mode); });
    // AddList created the list with an empty object name, so the Mode<n> name is set here
    // afterwards.
    list->setObjectName(name);
    return list;
}

QComboBox* CDlgSettingBase::AddFrameRateList(QWidget* parent, QRect units) {
    // The rates come from the model on every redraw, so the list follows other settings and is
    // refilled only when the rates change.
    return AddList(
        parent, "FrameRate", units, [this] { return Numbers(Model().FrameRateChoices()); },
        [this] { return Values().frameRate; }, [this](int rate) { Values().frameRate = rate; });
}

QComboBox* CDlgSettingBase::AddVideoQualityList(QWidget* parent, QRect units) {
    return AddList(
        parent, "VideoQuality", units,
        [] {
            // Stored qualities are 2 for fine and 3 for super.
            return std::vector<SettingChoice>{{Text("VideoFine", "fine"), 2},
                                              {Text("VideoSuper ", "super"), 3}};
        },
        [this] { return Values().videoQuality; },
        [this](int quality) { Values().videoQuality = quality; });
}

QComboBox* CDlgSettingBase::AddRecordAudioList(QWidget* parent, QRect units) {
    // The boolean is shown as entry 1 or 0, and any nonzero value picked sets it true.
    return AddList(
        parent, "RecordAudio", units,
        [] {
            return std::vector<SettingChoice>{{QStringLiteral("ON"), 1}, {Text("Off", "OFF"), 0}};
        },
        [this] { return Values().recordAudio ? 1 : 0; },
        [this](int record) { Values().recordAudio = record != 0; });
}

QComboBox* CDlgSettingBase::AddWritingModeList(QWidget* parent, QRect units) {
    return AddList(
        parent, "WritingMode", units,
        [this] {
            const SettingChoice overwrite{Text("RecOverwrite", "Overwrite"), kOverwrite};
            const SettingChoice oneTime{Text("RecOneTime", "One Time"), kOneTime};
            // Vendor 1 lists Overwrite first and every other vendor One Time first. Only the order
            // changes; the stored values stay kOverwrite and kOneTime.
            if (Vendor() == 1)
                return std::vector<SettingChoice>{overwrite, oneTime};
            return std::vector<SettingChoice>{oneTime, overwrite};
        },
        [this] { return Values().writingMode; }, [this](int mode) { Values().writingMode = mode; });
}

QComboBox* CDlgSettingBase::AddResolutionList(QWidget* parent, QRect units) {
    // The two entries store kResolution720x240 and kResolution720x480. The setter goes through the
    // model's SetResolution rather than a direct write.
    return AddList(
        parent, "Resolution", units,
        [] {
            return std::vector<SettingChoice>{
                {QString::asprintf("M %d X %d", 720, 240), kResolution720x240},
                {QString::asprintf("L %d X %d", 720, 480), kResolution720x480}};
        },
        [this] { return Values().resolution; },
        [this](int resolution) { Model().SetResolution(resolution); });
}

QComboBox* CDlgSettingBase::AddCarPulseList(QWidget* parent, QRect units) {
    return AddList(
        parent, "CarPulseType", units,
        [] {
            // The reset entry stores -1, and the pulse counts follow it.
            std::vector<SettingChoice> choices{{Text("PulseReset", "reset"), -1}};
            const QString pulse = Text("Pulse", "pulse");
            const std::array<int, 6> pulses = {2, 4, 8, 16, 20, 25};
            // The i-th pulse count stores kCarPulseTypes[i + 1]. So "2 pulse" stores
            // kCarPulseTypes[1] and "25 pulse" stores kCarPulseTypes[6].
            for (std::size_t i = 0; i < pulses.size(); ++i)
                choices.push_back(
                    {QStringLiteral("%1 %2").arg(pulses[i]).arg(pulse), kCarPulseTypes[i + 1]});
            return choices;
        },
        [this] { return Values().carPulseType; },
        [this](int type) { Values().carPulseType = type; });
}

QCheckBox* CDlgSettingBase::AddSimpleModeBox(QWidget* parent, QRect units) {
    return AddBox(
        parent, "SimpleSetMode", Text("SimpleSetMode", "Simple setting mode"), units,
        [this] { return Values().simpleMode; },
        [this](bool simple) { Values().simpleMode = simple; });
}

void CDlgSettingBase::AddButtons(int y, int width) {
    auto* init = UnitChild<QPushButton>(this, "InitSdCard", {4, y, 80, 16},
                                        Text("InitSDCard", "Init SD Card"));
    auto* remove = UnitChild<QPushButton>(this, "DeleteRecordData", {88, y, 90, 16},
                                          Text("RecDataDelete", "Delete Record Data"));
    // OK and Cancel are placed from the right edge. With width 438, OK spans 302 to 366 and Cancel
    // 370 to 434, leaving a 4-unit margin.
    auto* ok = UnitChild<QPushButton>(this, "Ok", {width - 136, y, 64, 16}, Text("OK", "OK"));
    auto* cancel =
        UnitChild<QPushButton>(this, "Cancel", {width - 68, y, 64, 16}, Text("Cancel", "Cancel"));
    ok->setDefault(true);
    connect(init, &QPushButton::clicked, this, &CDlgSettingBase::OnInitSdCard);
    connect(remove, &QPushButton::clicked, this, &CDlgSettingBase::OnDeleteRecordData);
    connect(ok, &QPushButton::clicked, this, &CDlgSettingBase::OnOk);
    // Cancel closes the dialog without writing anything to the card.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* CDlgSettingBase::AddHiddenControls() {
    // The widget is hidden, but its controls are bound like the visible ones. Their values are
    // shown into them, kept in the model and saved with the rest.
    auto* hidden = UnitChild<QWidget>(this, "HiddenControls", {0, 0, 200, 120});
    hidden->hide();
    AddBox(
        hidden, "GSensorTrigger", Text("GSensor", "G-Sensor"), {0, 0, 100, 10},
        [this] { return Values().gSensorTrigger; },
        [this](bool ticked) { Values().gSensorTrigger = ticked; });
    AddBox(
        hidden, "ManualSwitchTrigger", Text("Switch", "Manual Record Switch"), {0, 12, 100, 10},
        [this] { return Values().manualSwitchTrigger; },
        [this](bool ticked) { Values().manualSwitchTrigger = ticked; });
    AddBox(
        hidden, "ManualTimeSetting", Text("RecorderClock", "Manual Time Setting"), {0, 24, 100, 10},
        [this] { return Values().manualTimeSetting; },
        [this](bool ticked) { Values().manualTimeSetting = ticked; });
    auto* date = UnitChild<QDateEdit>(hidden, "ManualDate", {0, 36, 60, 14});
    auto* time = UnitChild<QTimeEdit>(hidden, "ManualTime", {64, 36, 60, 14});
    // Both pickers show parts of the one manual clock value.
    bindings_.push_back({[this, date, time] {
        date->setDate(PickerDate(Values().manualTime));
        time->setTime(PickerTime(Values().manualTime));
    }});
    EnableWhen(date, [this] { return Values().manualTimeSetting; });
    EnableWhen(time, [this] { return Values().manualTimeSetting; });
    // Rebuilds the whole clock value from both pickers whenever either one changes. It is ignored
    // while showing_ is set, since setDate would otherwise store the new date with the time
    // picker's old time. It writes without a redraw.
    const auto takeClock = [this, date, time] {
        if (showing_)
            return;
        Values().manualTime = {date->date().year(), date->date().month(),  date->date().day(),
                               time->time().hour(), time->time().minute(), time->time().second()};
    };
    connect(date, &QDateEdit::dateChanged, this, takeClock);
    connect(time, &QTimeEdit::timeChanged, this, takeClock);
    AddList(
        hidden, "VideoStandard", {0, 52, 60, 14},
        [] {
            return std::vector<SettingChoice>{
                {QStringLiteral("NTSC"), static_cast<int>(VideoStandard::Ntsc)},
                {QStringLiteral("PAL"), static_cast<int>(VideoStandard::Pal)}};
        },
        [this] { return static_cast<int>(Values().videoStandard); },
        [this](int standard) { Values().videoStandard = static_cast<VideoStandard>(standard); });
    AddList(
        hidden, "RecordTime", {64, 52, 60, 14},
        [] {
            std::vector<SettingChoice> choices;
            // Each stored minute count is shown in whole hours, e.g. 120 as "2 Hour". The integer
            // division drops any remainder, so 90 also reads "1 Hour".
            for (const int minutes : kRecordMinutes)
                choices.push_back({QStringLiteral("%1 Hour").arg(minutes / 60), minutes});
            return choices;
        },
        [this] { return Values().recordMinutes; },
        [this](int minutes) { Values().recordMinutes = minutes; });
    // The share is derived from the recording modes when saved; the list only shows it.
    AddList(
        hidden, "EventShare", {128, 52, 60, 14},
        [] {
            return Numbers(std::array{0, 30, 100});
        },
        [this] { return Values().eventRecordShare; },
        [this](int share) { Values().eventRecordShare = share; });
    UnitChild<QPushButton>(hidden, "CopyPcSoftware", {0, 68, 60, 14},
                           Text("CopyPCSW", "Copy PC S/W"));
    return hidden;
}

void CDlgSettingBase::ShowMessage(const char* key, const char* englishDefault) {
    // The message text comes from the Message section of the language texts, not from GUI.
    context_.host->ShowMessage(this, Caption(), LangText("Message", key, englishDefault));
}

QMessageBox::StandardButton CDlgSettingBase::Ask(const char* key, const char* englishDefault,
                                                 QMessageBox::StandardButtons buttons) {
    return context_.host->Ask(this, Caption(), LangText("Message", key, englishDefault), buttons);
}

// Only a removable card is checked, and an unknown size does not count as too small.
bool CDlgSettingBase::CardTooSmall() {
    if (!context_.host->IsRemovableCard(context_.root))
        return false;
    const std::optional<std::uint64_t> megabytes = TotalMegabytes(context_.root);
    return megabytes && *megabytes < kMinCardMegabytes;
}

void CDlgSettingBase::OnOk() {
    // Without a card there is nothing to test; the check below closes the dialog.
    if (!context_.root.empty() && !CardTakesTestFile(context_.root)) {
        ShowMessage("SaveSetFail", "Save setting Error");
        return;
    }
    // The identifier is checked even when no card is selected, before the no-card case below
    // closes the dialog.
    if (!settings_.CardIdFits()) {
        ShowMessage("InvalidSDID", "Invalid SD Card ID");
        if (cardId_ != nullptr)
            cardId_->setFocus();
        return;
    }
    // Without a card the dialog is rejected, so nothing is saved.
    if (context_.root.empty()) {
        ShowMessage("NoSDCard", "No selected SD Card");
        reject();
        return;
    }
    if (CardTooSmall()) {
        ShowMessage("NotSuportSD", "SD Card of not supported size.");
        return;
    }
    // Any answer but OK leaves the dialog open with the edits kept.
    if (Ask("SaveCurSetting", "Save current setting ?", QMessageBox::Ok | QMessageBox::Cancel) !=
        QMessageBox::Ok)
        return;
    // Removal is confirmed only when the new settings would remove recorded data. Declining leaves
    // the dialog open.
    if (settings_.RemovesRecordedData() && !ConfirmDataRemoval())
        return;
    // A failed save has already shown its message and keeps the dialog open.
    if (Save())
        accept();
}

bool CDlgSettingBase::ConfirmDataRemoval() {
    const QMessageBox::StandardButton backup =
        Ask("RemoveData", "The set is changed and removes a data, Do you want to backup data ?",
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Yes backs up all data first and gives up if the backup fails. No asks once more. Cancel or
    // any other answer gives up.
    if (backup == QMessageBox::Yes) {
        if (!context_.cardTools->BackupAll(this, context_.root))
            return false;
    } else if (backup == QMessageBox::No) {
        if (Ask("DeleteDataContinue", "Record data will be deleted. continue anyway ?",
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    } else {
        return false;
    }
    // Playback is stopped and the recording lists are emptied before any folder is emptied.
    context_.host->StopPlayback();
    context_.host->EmptyRecordingLists();
    // The folders are chosen from the card root and the new, not yet saved, settings.
    const std::vector<std::string> folders =
        FoldersEmptiedBySettingsChange(context_.root, settings_);
    context_.cardTools->EmptyFolders(this, folders);
    return true;
}

bool CDlgSettingBase::Save() {
    // The context's vendor and UTC offset are passed to the writer along with the settings.
    const SettingsWriteResult result = SaveRecorderSettings(
        settings_, context_.root, {context_.vendor, context_.utcOffsetSeconds});
    if (!result.ok) {
        TRACE("Settings not saved: %s", result.failedFile.string().c_str());
        ShowMessage("SaveSetFail", "Save setting Error");
        return false;
    }
    // The car pulse type is passed to the host only after a complete save.
    context_.host->SetCarPulseType(settings_.Values().carPulseType);
    return true;
}

bool CDlgSettingBase::ReloadAndSave() {
    // Load replaces any edits made in the dialog with what is on the card before writing.
    Load();
    return Save();
}

void CDlgSettingBase::OnInitSdCard() {
    // The card tools may return another root, which replaces the context's root for later loads
    // and saves.
    const CardInitOutcome outcome = context_.cardTools->InitialiseCard(this, context_.root);
    if (!outcome.initialised)
        return;
    context_.root = outcome.root;
    // Restored settings files are only read back. Otherwise the settings loaded from the fresh
    // card are written to it, and a failed save shows its own message.
    if (outcome.settingsRestored)
        Load();
    else
        ReloadAndSave();
}

void CDlgSettingBase::OnDeleteRecordData() {
    // The two choices are handled independently, and both can run from one click.
    const DataInitChoice choice = context_.cardTools->AskDataInitialisation(this);
    if (choice.deleteRecordedData &&
        Ask("DeleteRecData", "Do you want to delete all recorded data ?",
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
        // The host's catalogue is cleared before the recorded-data folders are emptied.
        context_.host->ClearCatalogue();
        const std::vector<std::string> folders = AllRecordedDataFolders(context_.root);
        context_.cardTools->EmptyFolders(this, folders);
        ShowMessage("CompleteDeleteData", "Data deletion is completed.");
    }
    if (choice.initialiseConfiguration) {
        std::error_code error;
        // The error_code form of remove does not throw. The outcome is not checked, and the
        // settings are reloaded and written either way.
        std::filesystem::remove(SetIniPath(context_.root), error);
        if (ReloadAndSave())
            ShowMessage("CompleteDeleteConfig", "Config data deletion is completed.");
    }
}

} // namespace trevix
