// The recorder settings dialogs on cards written by the card generator: every list with its
// entries and the card's values selected (with a screenshot of each dialog), OK saving a change
// and reporting a failed write or a pulled card, and a change that removes recorded data asking
// first and emptying the recording folders after the backup.
#include "card/RecordedData.h"
#include "card/ui/CardToolsLauncher.h"
#include "card/ui/DlgSetting.h"
#include "tests/catalogue/CatalogueTestSupport.h"
#include "tests/ui/ScreenGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <deque>

using namespace trevix;
using namespace trevix::test;

namespace {

// Stands in for the dialog's host. It records the text of each message and question. It answers
// questions from the `answers` queue, front first, and counts the calls that stop playback and
// empty the recording lists.
class FakeSettingsHost final : public ISettingsDialogHost {
public:
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        messages.push_back(text.toStdString());
    }
    // The scripted answers are used in order, one per question. Once the queue is empty every
    // further question gets Cancel, so a test that scripts too few answers sees the dialog cancel.
    QMessageBox::StandardButton Ask(QWidget*, const QString&, const QString& text,
                                    QMessageBox::StandardButtons) override {
        questions.push_back(text.toStdString());
        if (answers.empty())
            return QMessageBox::Cancel;
        const QMessageBox::StandardButton answer = answers.front();
        answers.pop_front();
        return answer;
    }
    bool IsRemovableCard(const std::string&) override { return false; }
    void StopPlayback() override { ++stops; }
    void EmptyRecordingLists() override { ++listEmpties; }
    void ClearCatalogue() override {}
    void SetCarPulseType(int type) override { carPulseType = type; }

    std::vector<std::string> messages, questions;
    std::deque<QMessageBox::StandardButton> answers;
    // `carPulseType` starts at -2, which differs from every value the card tests expect, including
    // -1 for "reset". A -2 after a click shows that `SetCarPulseType` was never called.
    int stops = 0, listEmpties = 0, carPulseType = -2;
};

// Stands in for the card tools. `BackupAll` records the root and always reports success.
// `EmptyFolders` really deletes the files through `DeleteFilesIn`, so tests can check the folders
// on disk. `AskDataInitialisation` returns whatever the test put in `dataInit`.
class FakeCardTools final : public ICardToolsLauncher {
public:
    CardInitOutcome InitialiseCard(QWidget*, const std::string&) override { return {}; }
    DataInitChoice AskDataInitialisation(QWidget*) override { return dataInit; }
    bool BackupAll(QWidget*, const std::string& root) override {
        backups.push_back(root);
        return true;
    }
    void EmptyFolders(QWidget*, std::span<const std::string> folders) override {
        DeleteFilesIn(folders);
    }
    void Backup(QWidget*, const std::string&) override {}
    std::vector<std::string> backups;
    DataInitChoice dataInit;
};

// Cameras 1 and 3 record events at 5 frames a second in 720 x 240, cameras 1 and 4 take memos.
void WriteSettingsCard(const TempDir& card, int model) {
    // The model number picks the dialog family under test. "carpulse 4" and "sdid AB12" are the
    // values the dialog must show as selected or typed in.
    WriteTestCard(card, "model " + std::to_string(model) +
                            "\ncarpulse 4\nsdid AB12\n"
                            "event pre=2 post=1 fps=5 size=360x240 channels=13 audio=none\n"
                            "memo channels=14 size=360x240 sound=tone\n");
}

// The context holds raw pointers to host and tools, so both must outlive the returned dialog.
// `MakeSettingsDialog` can return null, and only a non-null dialog is shown; callers check it with
// `ASSERT_NE` before use.
std::unique_ptr<CDlgSettingBase> OpenDialog(int model, const TempDir& card, int vendor,
                                            FakeSettingsHost& host, FakeCardTools& tools) {
    SettingsDialogContext context;
    context.root = card.Str();
    context.vendor = vendor;
    context.host = &host;
    context.cardTools = &tools;
    auto dialog = MakeSettingsDialog(model, std::move(context), nullptr);
    if (dialog != nullptr)
        dialog->show();
    return dialog;
}

// `findChild` searches all descendants by object name. A missing control throws rather than
// returning null, and gtest reports the exception with the control's name instead of crashing on a
// null reference.
template <typename Control>
Control& Find(QWidget& dialog, const char* name) {
    auto* control = dialog.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr)
        throw std::runtime_error(std::string("no control ") + name);
    return *control;
}

// The item texts in list order, so the comparisons also check the order of entries.
QStringList Entries(QWidget& dialog, const char* list) {
    QStringList entries;
    const QComboBox& box = Find<QComboBox>(dialog, list);
    for (int i = 0; i < box.count(); ++i)
        entries << box.itemText(i);
    return entries;
}

QString Selected(QWidget& dialog, const char* list) {
    return Find<QComboBox>(dialog, list).currentText();
}

// `findText` gives -1 for an entry that is not there, and `setCurrentIndex(-1)` clears the
// selection without complaint. A misspelled entry therefore only shows up in later checks.
void Choose(QWidget& dialog, const char* list, const QString& entry) {
    QComboBox& box = Find<QComboBox>(dialog, list);
    box.setCurrentIndex(box.findText(entry));
}

bool Ticked(QWidget& dialog, const char* box) {
    return Find<QCheckBox>(dialog, box).isChecked();
}

// The model chooses the dialog family. The vendor changes the order of the WritingMode entries.
struct DialogCase {
    int model;
    int vendor;
};

class SettingsDialogShotTest : public ::testing::TestWithParam<DialogCase> {};

} // namespace

// Each family opens on the same generated card, and each list is checked for its entries and for
// the card's value being selected. A screenshot is taken once the screen matches the dialog's own
// painting.
TEST_P(SettingsDialogShotTest, ListsHoldTheirEntriesWithTheCardsValuesSelected) {
    const auto [model, vendor] = GetParam();
    TempDir card;
    WriteSettingsCard(card, model);
    FakeSettingsHost host;
    FakeCardTools tools;
    const auto dialog = OpenDialog(model, card, vendor, host, tools);
    ASSERT_NE(dialog, nullptr);
    QWidget& d = *dialog;
    EXPECT_EQ(d.windowTitle(), "Setting");

    const QStringList modes = {"OFF", "Normal Mode", "Event Mode"};
    // Mode1 offers no OFF, unlike the other camera modes.
    EXPECT_EQ(Entries(d, "Mode1"), QStringList({"Normal Mode", "Event Mode"}));
    EXPECT_EQ(Entries(d, "Mode2"), modes);
    // The card's event channels 1 and 3 select Event Mode on Mode1 and Mode3, and camera 2 stays
    // OFF.
    EXPECT_EQ(Selected(d, "Mode1"), "Event Mode");
    EXPECT_EQ(Selected(d, "Mode2"), "OFF");
    EXPECT_EQ(Selected(d, "Mode3"), "Event Mode");
    // The three-channel files keep no resolution: 720 x 480 with two cameras allows 15 frames.
    const bool threeChannel = model == 20;
    EXPECT_EQ(Entries(d, "FrameRate"), threeChannel ? QStringList({"1", "5", "10", "15"})
                                                    : QStringList({"1", "5", "10", "15", "30"}));
    EXPECT_EQ(Selected(d, "FrameRate"), "5");
    EXPECT_EQ(Entries(d, "VideoQuality"), QStringList({"fine", "super"}));
    EXPECT_EQ(Selected(d, "VideoQuality"), "super");
    EXPECT_EQ(Entries(d, "RecordAudio"), QStringList({"ON", "OFF"}));
    EXPECT_EQ(Selected(d, "RecordAudio"), "OFF");
    // Vendor 1 lists Overwrite first and the others list One Time first. The selection goes by
    // text, so Overwrite is selected either way.
    EXPECT_EQ(Entries(d, "WritingMode"), vendor == 1 ? QStringList({"Overwrite", "One Time"})
                                                     : QStringList({"One Time", "Overwrite"}));
    EXPECT_EQ(Selected(d, "WritingMode"), "Overwrite");
    EXPECT_EQ(Entries(d, "Resolution"), QStringList({"M 720 X 240", "L 720 X 480"}));
    // The card's 360x240 shows as "M 720 X 240". Model 20 shows "L 720 X 480", and on that model
    // the list is hidden (checked below).
    EXPECT_EQ(Selected(d, "Resolution"), threeChannel ? "L 720 X 480" : "M 720 X 240");
    EXPECT_EQ(Entries(d, "CarPulseType"), QStringList({"reset", "2 pulse", "4 pulse", "8 pulse",
                                                       "16 pulse", "20 pulse", "25 pulse"}));
    // Card value 4 selects the entry at index 5: "reset" at index 0 stands for -1, so index =
    // value + 1. This matches `CARPULSETYPE=4` being saved unchanged by the OK test.
    EXPECT_EQ(Selected(d, "CarPulseType"), "20 pulse");
    EXPECT_TRUE(Ticked(d, "SimpleSetMode"));

    if (threeChannel) {
        EXPECT_TRUE(Ticked(d, "Use1"));
        EXPECT_FALSE(Ticked(d, "Use2"));
        EXPECT_TRUE(Ticked(d, "Use3"));
        EXPECT_EQ(Entries(d, "Mode3"), modes);
        // Every camera in use records events while the writing mode overwrites.
        EXPECT_EQ(Entries(d, "EventRecord"), QStringList({"-"}));
        // The four three-channel lists share the range 1 to 5, with "3" selected for each.
        for (const char* list : {"Sensitivity", "X", "Y", "Z"}) {
            EXPECT_EQ(Entries(d, list), QStringList({"1", "2", "3", "4", "5"})) << list;
            EXPECT_EQ(Selected(d, list), "3") << list;
        }
        EXPECT_TRUE(Find<QComboBox>(d, "Sensitivity").isEnabled());
        // X is disabled while Sensitivity stays enabled.
        EXPECT_FALSE(Find<QComboBox>(d, "X").isEnabled());
        EXPECT_FALSE(Find<QComboBox>(d, "Resolution").isVisibleTo(&d));
    } else {
        EXPECT_EQ(Entries(d, "Mode4"), modes);
        EXPECT_EQ(Entries(d, "Detection1"), QStringList({"OFF", "Camera 1", "Multi-CH"}));
        EXPECT_EQ(Entries(d, "Detection2"), QStringList({"OFF", "Camera 2", "Multi-CH"}));
        EXPECT_EQ(Entries(d, "Detection4"), QStringList({"OFF", "Camera 3", "Multi-CH"}));
        EXPECT_EQ(Selected(d, "Detection4"), "OFF");
        EXPECT_TRUE(Ticked(d, "Memo1"));
        EXPECT_FALSE(Ticked(d, "Memo2"));
        EXPECT_TRUE(Ticked(d, "Memo4"));
        for (const char* list : {"BlinkerRight", "BlinkerLeft", "Hazard"})
            EXPECT_EQ(Entries(d, list),
                      QStringList({"OFF", "Camera 1", "Camera 2", "Camera 3", "Multi-CH"}))
                << list;
        EXPECT_EQ(Entries(d, "GpsRecordTime"),
                  QStringList({"About 24 hours", "About 168 hours", "About 480 hours"}));
        EXPECT_EQ(Entries(d, "MemoInterval"),
                  QStringList({"5 minutes", "10 minutes", "15 minutes", "30 minutes"}));
        EXPECT_EQ(Selected(d, "MemoInterval"), "10 minutes");
        // The memo interval is disabled but still shows the value loaded.
        EXPECT_FALSE(Find<QComboBox>(d, "MemoInterval").isEnabled());
        EXPECT_EQ(Find<QLineEdit>(d, "SdCardId").text(), "AB12");
        // The other families use sliders here. Their value 2 equals the index of "3" in the
        // three-channel lists.
        EXPECT_EQ(Find<QSlider>(d, "Sensitivity").value(), 2);
        EXPECT_EQ(Find<QSlider>(d, "Z").value(), 2);
        EXPECT_FALSE(Find<QSlider>(d, "Z").isEnabled());
        // The format option is hidden only on model 24.
        EXPECT_EQ(Find<QCheckBox>(d, "SdFormatFunction").isVisibleTo(&d), model != 24);
    }
    // The control is hidden on every family, yet its loaded tick is kept.
    EXPECT_FALSE(Find<QCheckBox>(d, "ManualSwitchTrigger").isVisibleTo(&d));
    EXPECT_TRUE(Ticked(d, "ManualSwitchTrigger")); // kept as loaded

    // Pending show and layout events run first, so that `grab()` renders the dialog as it is laid
    // out. That off-screen rendering is the reference the screen must match.
    QApplication::processEvents();
    const QImage painted = d.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ShotWhenShown(
        d,
        [&](const QImage& shot) {
            if (shot.size() != painted.size())
                return false;
            // Fewer than 1% of the pixels may differ. For a 400 x 300 dialog that is 120000 / 100
            // = 1200 pixels. A size mismatch fails at once, because `pixel()` lookups need equal
            // sizes.
            int differing = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    differing += shot.pixel(x, y) != painted.pixel(x, y) ? 1 : 0;
            return differing < shot.width() * shot.height() / 100; // the text cursor blinks
        },
        "SettingDialog" + std::to_string(model) + ".png");
}

// Four families: models 20, 21 and 24 with vendor 1, and model 23 with vendor 2. The name
// generator uses the model number, so the test names stay unique only while no model appears
// twice.
INSTANTIATE_TEST_SUITE_P(EveryFamily, SettingsDialogShotTest,
                         ::testing::Values(DialogCase{20, 1}, DialogCase{21, 1}, DialogCase{23, 2},
                                           DialogCase{24, 1}),
                         [](const ::testing::TestParamInfo<DialogCase>& shown) {
                             return std::to_string(shown.param.model);
                         });

// A single Ok answers "Save current setting ?" on the first save.
TEST(SettingsDialogTest, OkSavesTheChangeAndReportsAFailedWrite) {
    TempDir card;
    WriteSettingsCard(card, 21);
    FakeSettingsHost host;
    FakeCardTools tools;
    host.answers = {QMessageBox::Ok};
    auto dialog = OpenDialog(21, card, 1, host, tools);
    Choose(*dialog, "VideoQuality", "fine");
    Find<QPushButton>(*dialog, "Ok").click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(host.questions, std::vector<std::string>{"Save current setting ?"});
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.carPulseType, 4);
    const std::string saved = ReadFile(card.Path() / "config/set.ini");
    // The saved file is searched for whole key lines ending in CR LF.
    EXPECT_NE(saved.find("VIDEOQUALITY4=2\r\n"), std::string::npos);
    EXPECT_NE(saved.find("CARPULSETYPE=4\r\n"), std::string::npos);

    // set.ini cannot be replaced (a folder took its name): the failure is told, nothing saved.
    std::filesystem::remove(card.Path() / "config/set.ini");
    // A folder now takes the file's name, so writing `set.ini` fails.
    std::filesystem::create_directory(card.Path() / "config/set.ini");
    // Resetting the host clears its messages and questions and puts `carPulseType` back to -2.
    // `tools` keeps its state.
    host = {};
    host.answers = {QMessageBox::Ok};
    // Assigning the new dialog destroys the previous one.
    dialog = OpenDialog(21, card, 1, host, tools);
    Choose(*dialog, "VideoQuality", "fine");
    Find<QPushButton>(*dialog, "Ok").click();
    EXPECT_EQ(host.messages, std::vector<std::string>{"Save setting Error"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    // A failed save never passes the pulse type to the host.
    EXPECT_EQ(host.carPulseType, -2);

    // The card pulled out with the dialog open: the write test fails, nothing is made.
    std::filesystem::remove_all(card.Path());
    // The previous click used up the scripted Ok, so any question here would be answered Cancel.
    // The error message is still expected.
    Find<QPushButton>(*dialog, "Ok").click();
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages.back(), "Save setting Error");
    // Nothing recreated the removed card folder.
    EXPECT_FALSE(std::filesystem::exists(card.Path()));
}

TEST(SettingsDialogTest, ACameraSwitchedOnLowersTheRatesAndRemovesDataAfterTheBackup) {
    TempDir card;
    WriteSettingsCard(card, 21);
    FakeSettingsHost host;
    FakeCardTools tools;
    auto dialog = OpenDialog(21, card, 1, host, tools);
    // Cameras 1 and 3 in use at 720 x 480 allow up to 15 frames; camera 2 makes three.
    Choose(*dialog, "Resolution", "L 720 X 480");
    EXPECT_EQ(Entries(*dialog, "FrameRate"), QStringList({"1", "5", "10", "15"}));
    EXPECT_EQ(Selected(*dialog, "FrameRate"), "15");
    // A third camera lowers the top rate to 10, and the selected rate follows it down.
    Choose(*dialog, "Mode2", "Normal Mode");
    EXPECT_EQ(Entries(*dialog, "FrameRate"), QStringList({"1", "5", "10"}));
    EXPECT_EQ(Selected(*dialog, "FrameRate"), "10");
    // Camera 4 stops taking memos, so its memo folder becomes data the change removes.
    Find<QCheckBox>(*dialog, "Memo4").setChecked(false);

    // Cancel at the data question keeps everything.
    host.answers = {QMessageBox::Ok, QMessageBox::Cancel};
    Find<QPushButton>(*dialog, "Ok").click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(std::filesystem::is_empty(card.Path() / "ch1/event"));

    // Cleared so that the next check sees only this click's questions.
    host.questions.clear();
    host.answers = {QMessageBox::Ok, QMessageBox::Yes};
    Find<QPushButton>(*dialog, "Ok").click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(host.questions,
              (std::vector<std::string>{
                  "Save current setting ?",
                  "The set is changed and removes a data, Do you want to backup data ?"}));
    // `BackupAll` ran once, on the card root, before the folders were emptied.
    EXPECT_EQ(tools.backups, std::vector<std::string>{card.Str()});
    EXPECT_EQ(host.stops, 1);
    EXPECT_EQ(host.listEmpties, 1);
    // `EmptyFolders` of the fake really deleted these files.
    for (const char* folder : {"ch1/event", "ch3/event", "memo4"})
        EXPECT_TRUE(std::filesystem::is_empty(card.Path() / folder)) << folder;
    EXPECT_FALSE(std::filesystem::is_empty(card.Path() / "memo1")); // camera 1 still takes memos
    const std::string saved = ReadFile(card.Path() / "config/set.ini");
    // The saved keys are compared as literal CR LF lines.
    EXPECT_NE(saved.find("PRERECINT1=10\r\nPRERECINT2=10\r\n"), std::string::npos);
    EXPECT_NE(saved.find("MEMOCAMERA=1\r\n"), std::string::npos);
}

TEST(SettingsDialogTest, DeleteRecordDataEmptiesTheCardAndSavesTheDefaults) {
    TempDir card;
    WriteTestCard(card,
                  "model 21\ncarpulse 4\n"
                  "event pre=2 post=1 fps=5 size=360x240 channels=1 audio=none\n"
                  "memo channels=1 size=360x240 sound=tone\n",
                  true);
    FakeSettingsHost host;
    FakeCardTools tools;
    // Both data-initialisation choices are on, and each one leads to its own completion message
    // below.
    tools.dataInit = {true, true};
    // A single Yes answers the delete confirmation.
    host.answers = {QMessageBox::Yes};
    auto dialog = OpenDialog(21, card, 1, host, tools);
    Find<QPushButton>(*dialog, "DeleteRecordData").click();
    EXPECT_EQ(host.questions,
              std::vector<std::string>{"Do you want to delete all recorded data ?"});
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Data deletion is completed.",
                                                       "Config data deletion is completed."}));
    for (const char* folder : {"ch1/event", "memo1", "memoaudio", "log"})
        EXPECT_TRUE(std::filesystem::is_empty(card.Path() / folder)) << folder;
    // The dialog shows the defaults it saved.
    EXPECT_EQ(Selected(*dialog, "CarPulseType"), "reset");
    EXPECT_EQ(Selected(*dialog, "Mode1"), "Normal Mode");
    const std::string saved = ReadFile(card.Path() / "config/set.ini");
    // "reset" is saved as -1, the value behind index 0 of the list.
    EXPECT_NE(saved.find("CARPULSETYPE=-1\r\n"), std::string::npos);
    EXPECT_TRUE(dialog->isVisible());
}
