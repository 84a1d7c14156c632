// The JPEG dialog: folder, cameras, the shown pictures or a span with its rate. In save mode OK
// checks the choice and the folder and hands it to the saver; in print mode it only checks the
// span and the cameras and closes (the caller prints); in memo mode it chooses the cameras of a
// memo (the memo folder dialog asks for the folder afterwards).
#pragma once

#include "app/ui/FolderChoice.h"
#include "export/JpegSnapshots.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace trevix {

class IMountTable;
class IUserMessages;

enum class SaveJpegMode { Save, Print, Memo };

struct SaveJpegSetup {
    SaveJpegMode mode = SaveJpegMode::Save;
    std::string folder;      // the SaveJpgFolder setting
    int rateListSize = 1;    // "1" ... "n"; 1 for a memo
    std::int64_t fromMs = 0; // the span pickers' first values (recorder milliseconds)
    std::int64_t toMs = 0;
    std::string printerName; // print mode: the printer line
    IUserMessages* messages = nullptr;
    const IMountTable* mounts = nullptr; // for the folder browser's unusable drives
    // The folder browser: the chosen folder, nothing when cancelled.
    FolderChooser chooseFolder;
    // Save mode: saves the choice (with the wait cursor shown).
    std::function<JpegSaveOutcome(const SaveJpegChoice&)> save;
};

class CDlgSaveJpeg : public QDialog {
    Q_OBJECT
public:
    explicit CDlgSaveJpeg(SaveJpegSetup setup, QWidget* parent = nullptr);

    // The choice as the controls hold it (after OK: as accepted).
    SaveJpegChoice Choice() const;
    // Whether the save ran and wrote its files (save mode).
    bool Saved() const { return saved_; }

    // The controls, for the tests.
    QLineEdit* FolderEdit() const { return folder_; }
    QCheckBox* CameraBox(int channel) const { return cameras_[static_cast<std::size_t>(channel)]; }
    QRadioButton* CurrentButton() const { return current_; }
    QRadioButton* SelectedButton() const { return selected_; }
    QDateTimeEdit* FromPicker() const { return from_; }
    QDateTimeEdit* ToPicker() const { return to_; }
    QLineEdit* SecondsField() const { return seconds_; }
    QComboBox* RateList() const { return rate_; }
    QPushButton* OkButton() const { return ok_; }

    // OK: the checks and messages in their order, then the save or the close.
    void OnOk();

private:
    void Build();
    void OnPickerChanged(QDateTimeEdit* picker);
    void OnBrowse();
    void ShowMessage(std::string_view key, std::string_view englishDefault);
    QString Caption() const;

    SaveJpegSetup setup_;
    bool saved_ = false;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    std::array<QCheckBox*, 4> cameras_{};
    QRadioButton* current_ = nullptr;
    QRadioButton* selected_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLineEdit* seconds_ = nullptr;
    QComboBox* rate_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* close_ = nullptr;
    // The pickers' last accepted values, to undo a change that puts the end before the start.
    QDateTime lastFrom_;
    QDateTime lastTo_;
};

// Recorder milliseconds as the pickers' local date and time, and back (whole seconds).
QDateTime PickerTime(std::int64_t ms);
std::int64_t PickerMs(const QDateTime& time);

} // namespace trevix
