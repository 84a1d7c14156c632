/*
 * Builds the JPEG dialog for one of three modes and converts between recorder milliseconds and the
 * pickers' QDateTime values. Build lays out every control at fixed positions and wires the
 * pickers, radio buttons and buttons. OnPickerChanged keeps the end from going before the start
 * and refreshes the seconds field. Choice reads the controls back into a SaveJpegChoice. OnOk
 * checks that choice in a fixed order; in save mode it calls the saver on the UI thread and
 * closes, and in the other modes it closes at once so the caller can read Choice().
 */
#include "export/ui/DlgSaveJpeg.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "app/ui/FolderChoice.h"
#include "app/ui/UserMessages.h"
#include "platform/FolderChecks.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

namespace trevix {

namespace {

// Shows seconds, the finest unit PickerTime and PickerMs carry, so the pickers can edit nothing
// they would lose.
constexpr const char* kPickerFormat = "yyyy-MM-dd HH:mm:ss";

} // namespace

// Builds the QDateTime from the SYSTEMTIME's date and time fields only; its milliseconds are not
// carried into the QTime.
QDateTime PickerTime(std::int64_t ms) {
    const SYSTEMTIME t = FromRecorderMs(ms);
    return QDateTime(QDate(t.wYear, t.wMonth, t.wDay), QTime(t.wHour, t.wMinute, t.wSecond));
}

// Takes the QDateTime's fields down to the second and hands them to ToRecorderMs, so any
// sub-second part of the picker is dropped.
std::int64_t PickerMs(const QDateTime& time) {
    SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(time.date().year());
    t.wMonth = static_cast<std::uint16_t>(time.date().month());
    t.wDay = static_cast<std::uint16_t>(time.date().day());
    t.wHour = static_cast<std::uint16_t>(time.time().hour());
    t.wMinute = static_cast<std::uint16_t>(time.time().minute());
    t.wSecond = static_cast<std::uint16_t>(time.time().second());
    return ToRecorderMs(t);
}

CDlgSaveJpeg::CDlgSaveJpeg(SaveJpegSetup setup, QWidget* parent)
    : QDialog(parent), setup_(std::move(setup)) {
    setObjectName(QStringLiteral("SaveJpeg"));
    setWindowTitle(Caption());
    Build();
}

QString CDlgSaveJpeg::Caption() const {
    return setup_.mode == SaveJpegMode::Print ? LangText("GUI", "Print", "Print")
                                              : LangText("GUI", "SaveJpeg", "Save images as Jpeg");
}

void CDlgSaveJpeg::Build() {
    // Every child below is placed at absolute coordinates inside this 420 by 250 area.
    setFixedSize(420, 250);
    const bool print = setup_.mode == SaveJpegMode::Print;
    const bool memo = setup_.mode == SaveJpegMode::Memo;

    // The folder line (print mode: the printer line, read only).
    Child<QLabel>(this, "FolderLabel", {10, 12, 130, 20},
                  print ? LangText("GUI", "PinterName", "Printer Name")
                        : LangText("GUI", "JpegFolder", "Jpeg File Folder"));
    folder_ = Child<QLineEdit>(this, "Folder", {140, 10, 190, 24},
                               QString::fromStdString(print ? setup_.printerName : setup_.folder));
    browse_ =
        Child<QPushButton>(this, "Browse", {335, 10, 75, 24}, LangText("GUI", "Browse", "Browse"));
    // Print mode shows the printer name, which may not be edited or browsed; memo mode disables
    // both controls, since the memo folder dialog asks for the folder afterwards.
    folder_->setReadOnly(print);
    browse_->setVisible(!print);
    folder_->setEnabled(!memo);
    browse_->setEnabled(!memo);
    connect(browse_, &QPushButton::clicked, this, &CDlgSaveJpeg::OnBrowse);

    // The cameras.
    auto* cameraGroup = Child<QGroupBox>(this, "Cameras", {10, 42, 400, 48},
                                         print ? LangText("GUI", "PrintImage", "Print Images")
                                               : LangText("GUI", "Camera", "Camera"));
    for (int channel = 0; channel < 4; ++channel) {
        QCheckBox* box = Child<QCheckBox>(cameraGroup, "Camera", {10 + channel * 96, 20, 92, 20},
                                          QString::fromStdString(CameraName(channel)));
        box->setChecked(true);
        cameras_[static_cast<std::size_t>(channel)] = box;
    }

    // Which pictures: the shown ones or a span at a rate.
    current_ = Child<QRadioButton>(this, "CurrentImage", {14, 98, 190, 20},
                                   LangText("GUI", "CurrentImage", "Current Images"));
    selected_ = Child<QRadioButton>(this, "SelectedImage", {14, 122, 190, 20},
                                    LangText("GUI", "SelectedImage", "Selected Images"));
    current_->setChecked(true);
    Child<QLabel>(this, "FromLabel", {34, 148, 50, 20}, LangText("GUI", "From", "From"));
    Child<QLabel>(this, "ToLabel", {34, 176, 50, 20}, LangText("GUI", "To", "To"));
    from_ = Child<QDateTimeEdit>(this, "FromPicker", {90, 146, 170, 24}, PickerTime(setup_.fromMs));
    to_ = Child<QDateTimeEdit>(this, "ToPicker", {90, 174, 170, 24}, PickerTime(setup_.toMs));
    for (QDateTimeEdit* picker : {from_, to_}) {
        picker->setDisplayFormat(QString::fromLatin1(kPickerFormat));
        connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                [this, picker] { OnPickerChanged(picker); });
    }
    // Seeds the undo values from the pickers' first values, so the first rejected change has
    // something to return to.
    lastFrom_ = from_->dateTime();
    lastTo_ = to_->dateTime();
    seconds_ = Child<QLineEdit>(this, "Seconds", {270, 146, 60, 24});
    seconds_->setReadOnly(true);
    Child<QLabel>(this, "SecondsLabel", {336, 148, 60, 20}, LangText("GUI", "Second", "sec"));
    rate_ = Child<QComboBox>(this, "Fps", {270, 174, 60, 24});
    Child<QLabel>(this, "FpsLabel", {336, 176, 60, 20}, LangText("GUI", "Fps", "fps"));
    // A memo offers only "1". Otherwise the list size is clamped into 1 to kMaxJpegRate, so a
    // setup value of 0 still gives one item.
    const int rates = memo ? 1 : std::clamp(setup_.rateListSize, 1, kMaxJpegRate);
    for (int rate = 1; rate <= rates; ++rate)
        rate_->addItem(QString::number(rate));
    rate_->setCurrentIndex(0);
    // The seconds field is filled here because OnPickerChanged runs only on later changes.
    seconds_->setText(QString::number(SpanSeconds(PickerMs(lastFrom_), PickerMs(lastTo_))));

    // The span controls serve "Selected Images" only; a memo has no span.
    const auto enableSpan = [this, memo] {
        const bool span = !memo && selected_->isChecked();
        for (QWidget* control : std::initializer_list<QWidget*>{from_, to_, rate_})
            control->setEnabled(span);
    };
    // toggled fires only when the state changes, so enableSpan is also called once below. With
    // "Current Images" checked first, the span controls start disabled.
    connect(selected_, &QRadioButton::toggled, this, enableSpan);
    current_->setEnabled(!memo);
    selected_->setEnabled(!memo);
    enableSpan();

    ok_ = Child<QPushButton>(this, "OK", {250, 214, 75, 26}, LangText("GUI", "OK", "OK"));
    close_ =
        Child<QPushButton>(this, "Close", {335, 214, 75, 26}, LangText("GUI", "Close", "Close"));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &CDlgSaveJpeg::OnOk);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgSaveJpeg::OnPickerChanged(QDateTimeEdit* picker) {
    const std::int64_t from = PickerMs(from_->dateTime());
    const std::int64_t to = PickerMs(to_->dateTime());
    // An equal start and end are accepted; only an end before the start is undone.
    if (to < from) {
        // The change is undone: the picker returns to its previous value.
        const QSignalBlocker block(picker);
        picker->setDateTime(picker == from_ ? lastFrom_ : lastTo_);
        return;
    }
    lastFrom_ = from_->dateTime();
    lastTo_ = to_->dateTime();
    seconds_->setText(QString::number(SpanSeconds(from, to)));
}

void CDlgSaveJpeg::OnBrowse() {
    if (const auto chosen = ChooseUsableFolder(setup_.chooseFolder, setup_.mounts, folder_->text()))
        folder_->setText(*chosen);
}

SaveJpegChoice CDlgSaveJpeg::Choice() const {
    SaveJpegChoice choice;
    choice.folder = folder_->text().trimmed().toStdString();
    // A memo always yields Current, whatever the radio buttons show.
    choice.images = selected_->isChecked() && setup_.mode != SaveJpegMode::Memo
                        ? JpegImages::Selected
                        : JpegImages::Current;
    for (int channel = 0; channel < 4; ++channel)
        if (cameras_[static_cast<std::size_t>(channel)]->isChecked())
            choice.cameraMask |= 1u << channel;
    // The items are "1" to "n" in order, so index 0 means one picture a second.
    choice.picturesPerSecond = rate_->currentIndex() + 1;
    choice.fromMs = PickerMs(from_->dateTime());
    // The pickers hold whole seconds, so adding 999 makes the span take in all of its last second:
    // an end of 12:00:05 covers up to 12:00:05.999.
    choice.toMs = PickerMs(to_->dateTime()) + 999;
    return choice;
}

void CDlgSaveJpeg::ShowMessage(std::string_view key, std::string_view englishDefault) {
    if (setup_.messages != nullptr)
        setup_.messages->ShowMessage(this, Caption(), LangText("Message", key, englishDefault));
}

void CDlgSaveJpeg::OnOk() {
    const bool print = setup_.mode == SaveJpegMode::Print;
    // Checked first, in every mode: a span whose seconds field is not positive is refused before
    // cameras or folder are looked at.
    if (seconds_->text().toLongLong() <= 0) {
        print ? ShowMessage("PrintError", "Print Error.")
              : ShowMessage("SaveJpegError", "Save Jpeg Error.");
        return;
    }
    const SaveJpegChoice choice = Choice();
    if (choice.cameraMask == 0) {
        ShowMessage("NoSelCamera", "No selected camera.");
        return;
    }
    // Print and memo modes close here without any folder checks; the caller reads Choice()
    // afterwards.
    if (setup_.mode != SaveJpegMode::Save) {
        accept(); // the caller prints, or asks for the memo folder
        return;
    }
    const std::filesystem::path folder = FolderPath(folder_->text());
    // The emptiness test uses the trimmed text from Choice, so a box holding only spaces counts as
    // a folder that does not exist.
    if (choice.folder.empty() || !FolderExists(folder)) {
        ShowMessage("FolderNotExist", "Folder does not exist, Please select folder again.");
        folder_->setFocus();
        return;
    }
    // A folder that takes no files would only fail file by file.
    if (!FolderWritable(folder)) {
        ShowMessage("FolderNotAuthority", "You don't have access to this folder.");
        folder_->setFocus();
        return;
    }
    // The save runs on the UI thread and blocks it, so the wait cursor is shown for its whole
    // length.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const JpegSaveOutcome outcome = setup_.save ? setup_.save(choice) : JpegSaveOutcome{{}, true};
    QApplication::restoreOverrideCursor();
    // A cancelled span ends without a message: the user stopped it. A save that wrote no file
    // failed as much as one that could not write.
    saved_ = outcome.Succeeded() && !outcome.files.empty();
    if (saved_)
        ShowMessage("SaveJpegOK", "Save Jpeg OK");
    else if (!outcome.cancelled)
        ShowMessage("SaveJpegError", "Save Jpeg Error");
    // The dialog closes after every save attempt, failed or not; the caller learns the result from
    // Saved().
    accept();
}

} // namespace trevix
