/*
 * Lets the user pick a folder, a file name, a time span, a frame rate, a codec, a quality and the
 * cameras, then writes AVI files on a worker. The from and to pickers change span_ through
 * OnPickerChanged and MoveAviSpan. ShowSpan is the only place that writes span_ back into the
 * pickers, the seconds field and the default name. OnStart checks the input, then starts a
 * CAviExportWorker running setup_.run. Progress arrives through Progress as queued calls, and the
 * end arrives through OnAviDone on the dialog's thread. SetWorking switches the controls between
 * the idle and working states.
 */
#include "export/ui/DlgSaveAVI.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "app/ui/FolderChoice.h"
#include "app/ui/UserMessages.h"
#include "export/ui/DlgSaveJpeg.h"
#include "platform/FolderChecks.h"
#include "recorder/Vocabulary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

namespace trevix {

namespace {

QString Caption() {
    return LangText("GUI", "SaveAVI", "Save as AVI");
}

std::int64_t PickerValue(const QDateEdit* date, const QTimeEdit* time) {
    return PickerMs(QDateTime(date->date(), time->time()));
}

} // namespace

// The worker's progress, carried to the dialog's thread as queued calls.
class CDlgSaveAVI::Progress final : public IAviProgress {
public:
    explicit Progress(CDlgSaveAVI& dialog) : dialog_(&dialog) {}

    // A negative channel stands for all cameras in one file. The range is at least 1, because a
    // 0..0 range would make QProgressBar show a busy bar.
    void OnFileStart(int channel, int steps) override {
        CDlgSaveAVI* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog,
            [dialog, channel, steps] {
                dialog->progress_->setRange(0, std::max(steps, 1));
                dialog->progress_->setValue(0);
                const QString camera = channel < 0 ? LangText("GUI", "AllCameras", "All cameras")
                                                   : QString::fromStdString(CameraName(channel));
                dialog->status_->setText(QStringLiteral("%1 / %2").arg(
                    camera, LangText("GUI", "Converting", "converting")));
            },
            Qt::QueuedConnection);
    }
    void OnProgress(int step) override {
        // One queued call a second of the span is enough for the bar.
        if (step == lastStep_)
            return;
        // lastStep_ starts at -1, so the first step is always posted; after that, only changed
        // steps are posted.
        lastStep_ = step;
        CDlgSaveAVI* dialog = dialog_;
        QMetaObject::invokeMethod(
            dialog, [dialog, step] { dialog->progress_->setValue(step); }, Qt::QueuedConnection);
    }

private:
    CDlgSaveAVI* dialog_;
    int lastStep_ = -1;
};

CDlgSaveAVI::CDlgSaveAVI(SaveAviSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)), span_{setup_.fromMs, setup_.toMs},
      progressReport_(std::make_unique<Progress>(*this)) {
    setObjectName(QStringLiteral("SaveAVI"));
    setWindowTitle(Caption());
    Build();
}

CDlgSaveAVI::~CDlgSaveAVI() {
    worker_.reset(); // cancelled and joined before the progress report goes
}

void CDlgSaveAVI::Build() {
    setFixedSize(440, 330);
    Child<QLabel>(this, "FolderLabel", {10, 12, 110, 20},
                  LangText("GUI", "AVIFolder", "AVI File Folder"));
    folder_ =
        Child<QLineEdit>(this, "Folder", {120, 10, 260, 24}, QString::fromStdString(setup_.folder));
    folder_->setReadOnly(true);
    browse_ =
        Child<QPushButton>(this, "Browse", {385, 10, 45, 24}, LangText("GUI", "Browse", "..."));
    connect(browse_, &QPushButton::clicked, this, &CDlgSaveAVI::OnBrowse);
    Child<QLabel>(this, "NameLabel", {10, 42, 110, 20},
                  LangText("GUI", "AVIName", "AVI File Name"));
    name_ = Child<QLineEdit>(this, "Name", {120, 40, 310, 24});

    BuildSpan();

    Child<QLabel>(this, "FpsLabel", {10, 134, 50, 20}, LangText("GUI", "Fps", "FPS"));
    rate_ = Child<QComboBox>(this, "Fps", {60, 132, 60, 24});
    // Items run from 1 to rateItems, clamped to [1, kMaxAviRate], so a rateItems of 0 still gives
    // the single item "1". Item i stands for rate i+1, which Choice relies on.
    for (int rate = 1; rate <= std::clamp(setup_.rateItems, 1, kMaxAviRate); ++rate)
        rate_->addItem(QString::number(rate));
    rate_->setCurrentIndex(0);
    Child<QLabel>(this, "CodecLabel", {130, 134, 50, 20}, LangText("GUI", "Codec", "Codec"));
    codec_ = Child<QComboBox>(this, "Codec", {180, 132, 110, 24});
    // Choice turns item index + 1 into the AviCodec value, so this order must match the enum.
    codec_->addItems({QStringLiteral("JPEG"), QStringLiteral("MPEG4"),
                      LangText("GUI", "CodecMp4", "MP4 (H.264)")});
    codec_->setCurrentIndex(0);
    Child<QLabel>(this, "QualityLabel", {300, 134, 60, 20},
                  LangText("GUI", "ImgQuality", "Quality"));
    quality_ = Child<QComboBox>(this, "Quality", {360, 132, 70, 24});
    for (int item = 0; item < kAviQualityItems; ++item)
        quality_->addItem(QString::asprintf("%d %%", AviQualityOfItem(item)));
    quality_->setCurrentIndex(kAviDefaultQualityItem);
    grid_ = Child<QCheckBox>(this, "Grid", {180, 160, 250, 20},
                             LangText("GUI", "AllCamerasInOne", "All cameras in one picture"));
    grid_->setEnabled(false);
    // The grid option exists only for MP4. Leaving MP4 also unchecks it, and Choice masks it
    // again.
    connect(codec_, &QComboBox::currentIndexChanged, this, [this](int item) {
        grid_->setEnabled(item + 1 == static_cast<int>(AviCodec::Mp4));
        if (!grid_->isEnabled())
            grid_->setChecked(false);
    });

    auto* cameraGroup =
        Child<QGroupBox>(this, "Cameras", {10, 186, 420, 48}, LangText("GUI", "Camera", "Camera"));
    for (int channel = 0; channel < 4; ++channel) {
        QCheckBox* box = Child<QCheckBox>(cameraGroup, "Camera", {10 + channel * 100, 20, 96, 20},
                                          QString::fromStdString(CameraName(channel)));
        // Cameras that were not recorded are unchecked and disabled, so they can never enter the
        // camera mask.
        const bool recorded = setup_.cameras[static_cast<std::size_t>(channel)];
        box->setChecked(recorded);
        box->setEnabled(recorded);
        cameras_[static_cast<std::size_t>(channel)] = box;
    }

    progress_ = Child<QProgressBar>(this, "Progress", {10, 244, 420, 20});
    progress_->setValue(0);
    status_ = Child<QLabel>(this, "Status", {10, 266, 420, 20});
    start_ =
        Child<QPushButton>(this, "Start", {190, 294, 75, 26}, LangText("GUI", "Start", "Start"));
    cancel_ =
        Child<QPushButton>(this, "Cancel", {272, 294, 75, 26}, LangText("GUI", "Cancel", "Cancel"));
    close_ =
        Child<QPushButton>(this, "Close", {355, 294, 75, 26}, LangText("GUI", "Close", "Close"));
    start_->setDefault(true);
    connect(start_, &QPushButton::clicked, this, &CDlgSaveAVI::OnStart);
    connect(cancel_, &QPushButton::clicked, this, &CDlgSaveAVI::OnCancel);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    SetWorking(false);
}

void CDlgSaveAVI::BuildSpan() {
    const QDateTime first = PickerTime(setup_.firstMs);
    const QDateTime last = PickerTime(setup_.lastMs);
    Child<QLabel>(this, "FromLabel", {10, 74, 50, 20}, LangText("GUI", "From", "From"));
    Child<QLabel>(this, "ToLabel", {10, 102, 50, 20}, LangText("GUI", "To", "To"));
    fromDate_ = Child<QDateEdit>(this, "FromDate", {60, 72, 110, 24});
    fromTime_ = Child<QTimeEdit>(this, "FromTime", {175, 72, 90, 24});
    toDate_ = Child<QDateEdit>(this, "ToDate", {60, 100, 110, 24});
    toTime_ = Child<QTimeEdit>(this, "ToTime", {175, 100, 90, 24});
    seconds_ = Child<QLineEdit>(this, "Seconds", {280, 86, 70, 24});
    seconds_->setReadOnly(true);
    Child<QLabel>(this, "SecondsLabel", {356, 88, 60, 20}, LangText("GUI", "Second", "sec"));
    for (QDateEdit* date : {fromDate_, toDate_}) {
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        date->setDateRange(first.date(), last.date());
    }
    for (QTimeEdit* time : {fromTime_, toTime_})
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // The pickers are filled before the handlers are connected, so the first fill triggers no
    // OnPickerChanged.
    ShowSpan();
    connect(fromDate_, &QDateEdit::dateChanged, this, [this] { OnPickerChanged(true); });
    connect(fromTime_, &QTimeEdit::timeChanged, this, [this] { OnPickerChanged(true); });
    connect(toDate_, &QDateEdit::dateChanged, this, [this] { OnPickerChanged(false); });
    connect(toTime_, &QTimeEdit::timeChanged, this, [this] { OnPickerChanged(false); });
}

// The pickers, the length and the default name of span_.
void CDlgSaveAVI::ShowSpan() {
    // Without these blockers, setting the pickers would call OnPickerChanged again from inside
    // ShowSpan.
    const QSignalBlocker blocks[] = {QSignalBlocker(fromDate_), QSignalBlocker(fromTime_),
                                     QSignalBlocker(toDate_), QSignalBlocker(toTime_)};
    const QDateTime from = PickerTime(span_.fromMs);
    const QDateTime to = PickerTime(span_.toMs);
    fromDate_->setDate(from.date());
    fromTime_->setTime(from.time());
    toDate_->setDate(to.date());
    toTime_->setTime(to.time());
    seconds_->setText(QString::number(AviDurationSeconds(span_)));
    // The name follows the span's start, so a typed name is replaced every time the span changes.
    name_->setText(QString::fromStdString(AviDefaultName(FromRecorderMs(span_.fromMs))));
}

void CDlgSaveAVI::OnPickerChanged(bool fromPicker) {
    const std::int64_t value =
        fromPicker ? PickerValue(fromDate_, fromTime_) : PickerValue(toDate_, toTime_);
    // The pickers show whole seconds, so the lower bound is rounded down to match. A firstMs of
    // 12345 gives 12000, so the recording's first second can still be picked.
    const std::int64_t first = setup_.firstMs / 1000 * 1000;
    // MoveAviSpan gives nothing when it refuses the move.
    std::optional<AviSpan> moved = MoveAviSpan(span_, fromPicker, value);
    // A time outside the recording is undone like one that crosses the other end.
    if (value < first || value > setup_.lastMs)
        moved.reset();
    if (moved)
        span_ = *moved;
    ShowSpan(); // the changed picker returns to its previous value when refused
}

void CDlgSaveAVI::OnBrowse() {
    // A cancelled or unusable choice leaves the folder text unchanged.
    if (const auto chosen = ChooseUsableFolder(setup_.chooseFolder, setup_.mounts, folder_->text()))
        folder_->setText(*chosen);
}

AviExportChoice CDlgSaveAVI::Choice() const {
    AviExportChoice choice;
    choice.folder = FolderPath(folder_->text());
    choice.name = name_->text().trimmed().toStdString();
    // The span is widened to whole seconds. For example, 10500..20300 becomes 10000..20999.
    choice.span = {span_.fromMs / 1000 * 1000, span_.toMs / 1000 * 1000 + 999};
    choice.chosenRate = rate_->currentIndex() + 1;
    // lastRateItem is true only when the last rate in the list is chosen.
    choice.lastRateItem = rate_->currentIndex() == rate_->count() - 1;
    choice.codec = static_cast<AviCodec>(codec_->currentIndex() + 1);
    choice.quality = AviQualityOfItem(quality_->currentIndex());
    choice.grid = grid_->isChecked() && choice.codec == AviCodec::Mp4;
    choice.cameraMask = 0;
    // Each checked camera sets its own bit. Cameras 0 and 2 give the mask 0b101, which is 5.
    for (int channel = 0; channel < 4; ++channel)
        if (cameras_[static_cast<std::size_t>(channel)]->isChecked())
            choice.cameraMask |= 1u << channel;
    return choice;
}

void CDlgSaveAVI::ShowMessage(std::string_view key, std::string_view englishDefault) {
    if (setup_.messages != nullptr)
        setup_.messages->ShowMessage(this, Caption(), LangText("Message", key, englishDefault));
}

void CDlgSaveAVI::OnStart() {
    // While a worker runs, Start does nothing.
    if (worker_)
        return;
    const AviExportChoice choice = Choice();
    // The checks run in order: name, cameras, length, folder exists, folder writable. The first
    // failure shows its message and stops, and the two folder failures also move focus to Browse.
    if (choice.name.empty()) {
        ShowMessage("EnterFileName", "Please enter the file name.");
        return;
    }
    if (choice.cameraMask == 0) {
        ShowMessage("NoSelCamera", "No selected camera.");
        return;
    }
    if (AviDurationSeconds(choice.span) <= 0) {
        ShowMessage("AVIError", "AVI Error.");
        return;
    }
    if (folder_->text().trimmed().isEmpty() || !FolderExists(choice.folder)) {
        ShowMessage("FolderNotExist", "Folder does not exist, Please select folder again.");
        browse_->setFocus();
        return;
    }
    // A folder that takes no files would only fail camera by camera.
    if (!FolderWritable(choice.folder)) {
        ShowMessage("FolderNotAuthority", "You don't have access to this folder.");
        browse_->setFocus();
        return;
    }
    // This is only a warning; the export still goes on.
    if (!setup_.trueColour)
        ShowMessage("NoTrueColorOSDWarn", "Display is not true color, OSD won't be displayed.");
    // The folder is kept before the export runs, so it is stored even if the export fails.
    if (setup_.keepFolder)
        setup_.keepFolder(choice.folder.string());
    // Without a run callback, no worker is started and the dialog goes straight to OnAviDone.
    if (!setup_.run) {
        OnAviDone({{}, true, false});
        return;
    }
    SetWorking(true);
    outcome_.reset();
    // The worker runs the first lambda on its thread with a cancel flag. The second lambda posts
    // OnAviDone to the dialog's thread. choice is copied into the job, so later edits to the
    // controls do not reach it.
    worker_ = std::make_unique<CAviExportWorker>(
        [this, choice](const std::atomic<bool>& cancel) {
            return setup_.run(choice, *progressReport_, cancel);
        },
        [this](AviExportOutcome outcome) {
            QMetaObject::invokeMethod(
                this, [this, outcome] { OnAviDone(outcome); }, Qt::QueuedConnection);
        });
}

// This only asks the worker to stop; the idle state comes later, in OnAviDone.
void CDlgSaveAVI::OnCancel() {
    if (worker_)
        worker_->Cancel();
}

void CDlgSaveAVI::reject() {
    if (worker_) {
        // Closing while working cancels; the file being written is removed.
        worker_->Cancel();
        // Wait blocks the dialog's thread until the worker ends. The queued OnAviDone then clears
        // worker_, so a later close really closes.
        worker_->Wait();
        return; // the result message and the idle state follow from the worker's end
    }
    QDialog::reject();
}

// Close is disabled while working, and reject cancels instead of closing, so the dialog stays open
// until the worker's end.
void CDlgSaveAVI::SetWorking(bool working) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{browse_, name_, fromDate_, fromTime_, toDate_, toTime_,
                                         rate_, codec_, quality_, start_, close_})
        control->setEnabled(!working);
    // Grid and the camera boxes do not simply follow working: they also need MP4 and a recorded
    // camera.
    grid_->setEnabled(!working && codec_->currentIndex() + 1 == static_cast<int>(AviCodec::Mp4));
    for (int channel = 0; channel < 4; ++channel)
        cameras_[static_cast<std::size_t>(channel)]->setEnabled(
            !working && setup_.cameras[static_cast<std::size_t>(channel)]);
    cancel_->setEnabled(working);
}

void CDlgSaveAVI::OnAviDone(const AviExportOutcome& outcome) {
    if (worker_) {
        // The worker is joined before it is destroyed, so its thread has ended by then. In the
        // case without a run callback, worker_ is empty.
        worker_->Wait();
        worker_.reset();
    }
    outcome_ = outcome;
    SetWorking(false);
    // The bar and status are cleared for the next export.
    progress_->setValue(0);
    status_->clear();
    // An export that wrote nothing, or gave a camera up, is no success.
    if (outcome.cancelled)
        ShowMessage("AVICancel", "AVI Cancel");
    else if (outcome.error || outcome.files.empty())
        ShowMessage("AVIError", "AVI Error");
    else
        ShowMessage("AVIOK", "AVI OK");
}

} // namespace trevix
