// The AVI dialog: folder, file name, the span on four date and time pickers with its length,
// frame rate, codec (JPEG, MPEG4, or MP4 for sharing, with all cameras in one picture), quality
// and cameras. Start checks the choice and runs the export on a worker while the dialog shows
// its progress; only Cancel stays enabled meanwhile. The end is told by the result message.
#pragma once

#include "app/ui/FolderChoice.h"
#include "export/AviExport.h"
#include "export/AviExportWorker.h"

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimeEdit;

namespace trevix {

class IMountTable;
class IUserMessages;

struct SaveAviSetup {
    std::string folder;       // the SaveAviFolder setting
    std::int64_t firstMs = 0; // the pickers' range (recorder milliseconds)
    std::int64_t lastMs = 0;
    std::int64_t fromMs = 0; // their first values
    std::int64_t toMs = 0;
    int rateItems = 1;                                   // "1" ... "n"
    std::array<bool, 4> cameras{true, true, true, true}; // cameras the recorder records
    bool trueColour = true;                              // the screen shows 24 bits or more a pixel
    IUserMessages* messages = nullptr;
    const IMountTable* mounts = nullptr;
    FolderChooser chooseFolder;
    // Keeps the folder as the SaveAviFolder setting when an export starts.
    std::function<void(const std::string& folder)> keepFolder;
    // The export itself, run on the worker's thread.
    std::function<AviExportOutcome(const AviExportChoice&, IAviProgress&,
                                   const std::atomic<bool>& cancel)>
        run;
};

class CDlgSaveAVI : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 135;
    // WM_USER + 950: the worker has ended.
    static constexpr int kAviDoneMessage = 1974;

    explicit CDlgSaveAVI(SaveAviSetup setup, QWidget* parent = nullptr);
    ~CDlgSaveAVI() override;
    CDlgSaveAVI(const CDlgSaveAVI&) = delete;
    CDlgSaveAVI& operator=(const CDlgSaveAVI&) = delete;

    // The choice as the controls hold it.
    AviExportChoice Choice() const;
    // The last export's outcome.
    const std::optional<AviExportOutcome>& Outcome() const { return outcome_; }
    bool Working() const { return worker_ != nullptr; }

    // Start: the checks in their order, then the worker.
    void OnStart();
    void OnCancel();

    // The controls, for the tests.
    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* NameEdit() const { return name_; }
    QDateEdit* FromDate() const { return fromDate_; }
    QTimeEdit* FromTime() const { return fromTime_; }
    QDateEdit* ToDate() const { return toDate_; }
    QTimeEdit* ToTime() const { return toTime_; }
    QLineEdit* SecondsField() const { return seconds_; }
    QComboBox* RateList() const { return rate_; }
    QComboBox* CodecList() const { return codec_; }
    QComboBox* QualityList() const { return quality_; }
    QCheckBox* GridBox() const { return grid_; }
    QCheckBox* CameraBox(int channel) const { return cameras_[static_cast<std::size_t>(channel)]; }
    QProgressBar* ProgressBar() const { return progress_; }
    QLabel* StatusText() const { return status_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void reject() override;

private:
    class Progress;
    void Build();
    void BuildSpan();
    void OnPickerChanged(bool fromPicker);
    void ShowSpan();
    void OnBrowse();
    void SetWorking(bool working);
    void OnAviDone(const AviExportOutcome& outcome);
    void ShowMessage(std::string_view key, std::string_view englishDefault);

    SaveAviSetup setup_;
    AviSpan span_;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDateEdit* fromDate_ = nullptr;
    QTimeEdit* fromTime_ = nullptr;
    QDateEdit* toDate_ = nullptr;
    QTimeEdit* toTime_ = nullptr;
    QLineEdit* seconds_ = nullptr;
    QComboBox* rate_ = nullptr;
    QComboBox* codec_ = nullptr;
    QComboBox* quality_ = nullptr;
    QCheckBox* grid_ = nullptr;
    std::array<QCheckBox*, 4> cameras_{};
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;
    std::optional<AviExportOutcome> outcome_;
    std::unique_ptr<Progress> progressReport_;
    // Declared last: cancelled and joined before the report it calls goes.
    std::unique_ptr<CAviExportWorker> worker_;
};

} // namespace trevix
