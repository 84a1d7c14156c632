/*
 * Runs the log export dialog: the user picks a folder, a file name, a format and, for KML, pointer
 * and route options; OnStartExport checks them and StartWorker hands a request to a CLogExportJob
 * running off the user-interface thread. The worker reports through atomic counters that a timer
 * reads every kProgressPollMs, and its finish is posted back so OnExportDone runs on the dialog's
 * thread. While working_ is set the choices stay disabled, Close is refused and Esc cancels. The
 * choices reach the viewer configuration only when the dialog closes.
 */
#include "export/ui/DlgExportMvLog.h"

#include "app/Lang.h"
#include "app/ViewerConfig.h"
#include "export/ui/ColorComboEx.h"
#include "export/ui/LogExportHost.h"
#include "platform/FolderChecks.h"
#include "platform/OutputFile.h"
#include "recorder/CardLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <filesystem>

namespace trevix {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

QString Gui(std::string_view key, std::string_view english) {
    return Q(Lang("GUI", key, english));
}

QString SaveCaption() {
    return Gui("SaveLogFile", "Save to NMEA Log File");
}

std::filesystem::path FsPath(const QString& path) {
    return std::filesystem::path(path.toStdString());
}

// A number edit of at most digits digits.
QLineEdit* NumberEdit(QWidget* parent, int digits, const QString& name) {
    // The validator takes 0 to digits decimal digits, so an empty edit is allowed while typing;
    // toInt then fails, which CheckedNumber turns into a message and SaveExportSettings into
    // keeping the stored value.
    auto* edit = new QLineEdit(parent); // owned by the dialog
    edit->setObjectName(name);
    edit->setMaxLength(digits);
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(digits)), edit));
    edit->setFixedWidth(48);
    return edit;
}

} // namespace

CDlgExportMvLog::CDlgExportMvLog(ILogExportHost& host, QWidget* parent)
    : QDialog(parent), host_(host) {
    setObjectName(QStringLiteral("ExportMvLog%1").arg(kDialogId));
    // The controls must exist before Initialise fills them from the configuration.
    BuildControls();
    Initialise();
    poll_.setInterval(kProgressPollMs);
    // The timer starts only in StartWorker and stops in OnExportDone.
    connect(&poll_, &QTimer::timeout, this, &CDlgExportMvLog::PollProgress);
}

CDlgExportMvLog::~CDlgExportMvLog() {
    // The worker reads the log list and reports to this dialog: it ends before either goes.
    job_.Cancel();
    job_.Wait();
}

void CDlgExportMvLog::BuildControls() {
    setWindowTitle(Gui("SaveLogFile", "Save to NMEA-0183 File"));
    // Every control is owned by the dialog (through the layouts that place them).
    auto* grid = new QGridLayout(this);
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("Folder"));
    folder_->setReadOnly(true);
    folder_->setMinimumWidth(260);
    browse_ = new QPushButton(Gui("Browse", "..."), this);
    browse_->setObjectName(QStringLiteral("Browse"));
    browse_->setFixedWidth(32);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("FileName"));
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("Format"));
    format_->addItem(QStringLiteral("KML"), static_cast<int>(LogExportFormat::Kml));
    format_->addItem(QStringLiteral("GPX 1.1"), static_cast<int>(LogExportFormat::Gpx));
    format_->addItem(QStringLiteral("CSV"), static_cast<int>(LogExportFormat::Csv));

    // row advances after the last widget of each grid row; a span of 3 columns covers the folder
    // edit's two and the browse button's one.
    int row = 0;
    grid->addWidget(new QLabel(Gui("LogFolder", "Log File Folder"), this), row++, 0, 1, 3);
    grid->addWidget(folder_, row, 0, 1, 2);
    grid->addWidget(browse_, row++, 2);
    grid->addWidget(new QLabel(Gui("LogFileName", "Log File Name"), this), row++, 0, 1, 3);
    grid->addWidget(name_, row++, 0, 1, 3);
    grid->addWidget(new QLabel(Gui("FileFormat", "File format"), this), row, 0);
    grid->addWidget(format_, row++, 1, 1, 2);

    point_ = new QCheckBox(Gui("Pointer", "Pointer") + Gui("PointerDesc", ""), this);
    point_->setObjectName(QStringLiteral("Pointer"));
    interval_ = NumberEdit(this, 2, QStringLiteral("Interval"));
    grid->addWidget(point_, row++, 0, 1, 3);
    grid->addWidget(new QLabel(Gui("PointInterval", "Point interval (1~30 sec)"), this), row, 0);
    grid->addWidget(interval_, row++, 1);

    route_ = new QCheckBox(Gui("Route", "Route") + Gui("RouteDesc", ""), this);
    route_->setObjectName(QStringLiteral("Route"));
    width_ = NumberEdit(this, 2, QStringLiteral("LineWidth"));
    opacity_ = NumberEdit(this, 3, QStringLiteral("LineOpacity"));
    color_ = new CColorComboEx(this);
    color_->setObjectName(QStringLiteral("LineColor"));
    grid->addWidget(route_, row++, 0, 1, 3);
    grid->addWidget(new QLabel(Gui("LineWidth", "Line width (1~10)"), this), row, 0);
    grid->addWidget(width_, row++, 1);
    grid->addWidget(new QLabel(Gui("LineOpacity", "Line opacity (0~255)"), this), row, 0);
    grid->addWidget(opacity_, row++, 1);
    grid->addWidget(new QLabel(Gui("LineColor", "Line color"), this), row, 0);
    grid->addWidget(color_, row++, 1);

    run_ = new QCheckBox(Gui("AutoRunGoogle", "Run Google Earth"), this);
    run_->setObjectName(QStringLiteral("AutoRunGoogle"));
    grid->addWidget(run_, row++, 0, 1, 3);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setTextVisible(false);
    counter_ = new QLineEdit(this);
    counter_->setObjectName(QStringLiteral("FileCounter"));
    counter_->setReadOnly(true);
    counter_->setFixedWidth(80);
    counter_->setAlignment(Qt::AlignCenter);
    grid->addWidget(progress_, row, 0, 1, 2);
    grid->addWidget(counter_, row++, 2);

    start_ = new QPushButton(Gui("Start", "Start"), this);
    start_->setObjectName(QStringLiteral("Start"));
    cancel_ = new QPushButton(Gui("Cancel", "Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    close_ = new QPushButton(Gui("Close", "Close"), this);
    close_->setObjectName(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    buttons->addWidget(close_);
    grid->addLayout(buttons, row, 0, 1, 3);
    // With auto-default off, no button becomes the dialog's default when it takes focus.
    for (QPushButton* button : {browse_, start_, cancel_, close_})
        button->setAutoDefault(false);

    connect(point_, &QCheckBox::clicked, this, &CDlgExportMvLog::ApplyEnablingRules);
    connect(route_, &QCheckBox::clicked, this, &CDlgExportMvLog::ApplyEnablingRules);
    connect(format_, &QComboBox::currentIndexChanged, this, &CDlgExportMvLog::ApplyEnablingRules);
    connect(browse_, &QPushButton::clicked, this, &CDlgExportMvLog::OnBrowse);
    connect(start_, &QPushButton::clicked, this, &CDlgExportMvLog::OnStartExport);
    connect(cancel_, &QPushButton::clicked, this, &CDlgExportMvLog::OnCancel);
    // Close saves the choices and accepts; Esc and the window's close button go through reject
    // instead.
    connect(close_, &QPushButton::clicked, this, &CDlgExportMvLog::SaveExportSettings);
}

void CDlgExportMvLog::Initialise() {
    const ViewerConfig& config = host_.Config();
    folder_->setText(Q(config.SaveLogFolder()));
    const std::span<const CInfoLogFile> logs = host_.LogFiles();
    // The proposed name comes from the first log's path; with no logs it is left empty for the
    // user.
    if (!logs.empty())
        name_->setText(Q(ExportFileTitle(TitleOfPath(logs.front().m_strPath))));
    // Cancel is enabled only while a run is working.
    cancel_->setEnabled(false);
    interval_->setText(QString::number(config.PointerInterval()));
    width_->setText(QString::number(config.LineWidth()));
    opacity_->setText(QString::number(config.LineOpacity()));
    point_->setChecked(config.Pointer() != 0);
    route_->setChecked(config.Route() != 0);
    run_->setChecked(config.RunGoogleEarth() != 0);
    color_->SelectColor(static_cast<std::uint32_t>(config.LineColor()));
    ApplyEnablingRules();
}

LogExportFormat CDlgExportMvLog::Format() const {
    return static_cast<LogExportFormat>(format_->currentData().toInt());
}

void CDlgExportMvLog::ApplyEnablingRules() {
    // While working, SetWorking keeps every choice disabled and re-enabling here would undo that;
    // the rules run again when the work ends.
    if (working_)
        return;
    // The point and route choices belong to KML; the other formats write every fix.
    const bool kml = Format() == LogExportFormat::Kml;
    point_->setEnabled(kml);
    route_->setEnabled(kml);
    interval_->setEnabled(kml && point_->isChecked());
    width_->setEnabled(kml && route_->isChecked());
    opacity_->setEnabled(kml && route_->isChecked());
    color_->setEnabled(kml && route_->isChecked());
    // Start needs something to write: KML with neither points nor route leaves it disabled, while
    // GPX or CSV enables it with the KML choices greyed out.
    start_->setEnabled(!kml || point_->isChecked() || route_->isChecked());
}

void CDlgExportMvLog::SetWorking(bool working) {
    working_ = working;
    cancel_->setEnabled(working);
    for (QWidget* control :
         std::initializer_list<QWidget*>{start_, close_, browse_, name_, format_, point_, route_,
                                         run_, interval_, width_, opacity_, color_})
        control->setEnabled(!working);
    // The loop above enabled every control; the rules then disable those the format and ticks
    // exclude.
    if (!working)
        ApplyEnablingRules();
}

void CDlgExportMvLog::ShowSaveMessage(std::string_view key, std::string_view english) {
    host_.ShowMessage(this, SaveCaption(), Q(Lang("Message", key, english)));
}

// Reads an edit as an integer in low..high; with limits 1 and 30, "31" or an empty edit shows the
// invalid-value message, focuses and selects the edit, and gives nothing.
std::optional<int> CDlgExportMvLog::CheckedNumber(QLineEdit* edit, int low, int high) {
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (ok && value >= low && value <= high)
        return value;
    ShowSaveMessage("InvalidInputdata", "Invalid value.");
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}

void CDlgExportMvLog::OnBrowse() {
    const std::optional<QString> chosen =
        host_.ChooseFolder(this, Gui("SelectFolder", "Select Folder"), folder_->text());
    if (!chosen)
        return;
    // A folder on an optical disc or an unanswering removable or network drive is not taken.
    if (IsUnusableDrive(host_.Mounts(), FsPath(*chosen))) {
        host_.ShowMessage(
            this, Gui("SelectFolder", "Select Folder"),
            Q(Lang("Message", "FolderNotAuthority", "You don't have access to this folder.")));
        return;
    }
    folder_->setText(*chosen);
}

void CDlgExportMvLog::OnStartExport() {
    if (working_)
        return;
    // Only the ticked choices' numbers are checked; with || short-circuiting, a bad width is
    // reported without checking the opacity, so at most one message appears.
    if (Format() == LogExportFormat::Kml) {
        if (point_->isChecked() && !CheckedNumber(interval_, 1, 30))
            return;
        if (route_->isChecked() &&
            (!CheckedNumber(width_, 1, 10) || !CheckedNumber(opacity_, 0, 255)))
            return;
    }
    // The checks run in order: numbers, folder existence, write access, name, overwrite, then the
    // trial creation, each stopping at its first refusal with focus on the control to correct.
    const std::filesystem::path folder = FsPath(folder_->text());
    if (folder_->text().isEmpty() || !FolderExists(folder)) {
        ShowSaveMessage("FolderNotExist", "Folder does not exist, Please select folder again.");
        browse_->setFocus();
        return;
    }
    if (!FolderWritable(folder)) {
        ShowSaveMessage("FolderNotAuthority", "You don't have access to this folder.");
        browse_->setFocus();
        return;
    }
    const QString name = name_->text().trimmed();
    if (name.isEmpty()) {
        ShowSaveMessage("EnterFileName", "Please enter the file name.");
        name_->setFocus();
        return;
    }
    const std::filesystem::path target =
        folder / (name.toStdString() + std::string(ExportExtension(Format())));
    std::error_code error;
    // An error while testing existence counts as no file there, so no overwrite question is asked.
    if (std::filesystem::exists(target, error) &&
        !host_.AskYesNo(
            this, SaveCaption(),
            Q(Lang("Message", "SameFileOverwrite", "Same file exists, Overwrite this file ?"))))
        return;
    // The test creation uses a name of its own beside the target, so that a file already there
    // is neither emptied nor removed before the new one is whole.
    bool creatable = !name.contains(QLatin1Char('/')); // a name, not a path into another folder
    if (creatable) {
        COutputFile probe;
        creatable = probe.Open(target);
    }
    if (!creatable) {
        ShowSaveMessage("SaveLogFileFail", "Save log file Fail.");
        name_->setFocus();
        return;
    }
    StartWorker();
}

void CDlgExportMvLog::StartWorker() {
    const QString name = name_->text().trimmed();
    // path_ is kept for OnExportDone, which opens it after a finished run; it is built from the
    // same folder text and trimmed name as the target checked above.
    path_ = folder_->text() + QLatin1Char('/') + name + Q(std::string(ExportExtension(Format())));
    SetWorking(true);
    host_.Config().SetSaveLogFolder(folder_->text().toStdString());
    progress_->setRange(0, 1);
    progress_->setValue(0);
    counter_->clear();

    LogExportRequest request;
    request.logs = host_.LogFiles();
    // The marks are held in a member of the dialog, which the destructor keeps alive until the
    // worker has ended, and the request takes them from there.
    marks_ = host_.EventMarks();
    request.marks = marks_;
    request.format = Format();
    request.kml.points = point_->isChecked();
    request.kml.route = route_->isChecked();
    request.kml.interval = interval_->text().toInt();
    request.kml.width = width_->text().toInt();
    request.kml.opacity = opacity_->text().toInt();
    request.kml.color = color_->SelectedColor();
    request.target = FsPath(path_);

    // The counters restart at zero so PollProgress shows nothing until the first file is reported.
    fileNumber_ = 0;
    fileCount_ = 0;
    sampleCount_ = 0;
    samplesDone_ = 0;
    CLogExportJob::Reports reports;
    // Runs on the worker: fileNumber_ is written last, so once PollProgress sees a number other
    // than zero, that file's count and sample total are already stored.
    reports.fileStarted = [this](int number, int count, int samples) {
        samplesDone_ = 0;
        sampleCount_ = samples;
        fileCount_ = count;
        fileNumber_ = number;
    };
    reports.samplesDone = [this](int done) { samplesDone_.store(done, std::memory_order_relaxed); };
    // The outcome is copied into a call queued to this dialog's thread, since the widgets may be
    // touched only there.
    reports.finished = [this](const LogExportOutcome& outcome) {
        QMetaObject::invokeMethod(
            this, [this, outcome] { OnExportDone(outcome); }, Qt::QueuedConnection);
    };
    poll_.start();
    job_.Start(std::move(request), std::move(reports));
}

void CDlgExportMvLog::PollProgress() {
    const int number = fileNumber_;
    if (number == 0)
        return;
    // For the second of five files with 400 samples and 100 done, the counter reads "2 / 5" and
    // the bar stands at 100 of 400; a file of zero samples gets a range of 1, and done is capped
    // at the maximum.
    counter_->setText(QStringLiteral("%1 / %2").arg(number).arg(fileCount_.load()));
    progress_->setRange(0, std::max(sampleCount_.load(), 1));
    progress_->setValue(std::min(samplesDone_.load(), progress_->maximum()));
}

void CDlgExportMvLog::OnCancel() {
    job_.Cancel();
}

void CDlgExportMvLog::WaitForExport() {
    job_.Wait();
    // Any finish call queued to this dialog is delivered here, after the worker has ended.
    QCoreApplication::sendPostedEvents(this);
}

void CDlgExportMvLog::OnExportDone(const LogExportOutcome& outcome) {
    job_.Wait(); // its last action was the call that brought us here
    poll_.stop();
    SetWorking(false);
    // Progress and counter return to their idle look before the result message.
    progress_->setRange(0, 1);
    progress_->setValue(0);
    counter_->clear();
    switch (outcome.result) {
    case LogExportResult::Failed:
        ShowSaveMessage("SaveLogFileFail", "Save log file Fail.");
        break;
    case LogExportResult::Cancelled:
        ShowSaveMessage("SaveLogFileCancel", "Save log file Cancel.");
        break;
    case LogExportResult::Done:
        ShowSaveMessage("SaveLogFileOK", "Save log file OK.");
        if (run_->isChecked())
            host_.OpenFile(path_);
        break;
    }
}

void CDlgExportMvLog::SaveExportSettings() {
    if (working_)
        return;
    ViewerConfig& config = host_.Config();
    // A number is stored only when its choice is ticked and it lies within the limits Start
    // checks, otherwise the configured value stays; the ticks, the run option and the colour are
    // always stored.
    config.SetPointer(point_->isChecked() ? 1 : 0);
    bool ok = false;
    const int interval = interval_->text().toInt(&ok);
    if (point_->isChecked() && ok && interval >= 1 && interval <= 30)
        config.SetPointerInterval(interval);
    config.SetRoute(route_->isChecked() ? 1 : 0);
    if (route_->isChecked()) {
        const int width = width_->text().toInt(&ok);
        if (ok && width >= 1 && width <= 10)
            config.SetLineWidth(width);
        const int opacity = opacity_->text().toInt(&ok);
        if (ok && opacity >= 0 && opacity <= 255)
            config.SetLineOpacity(opacity);
    }
    config.SetRunGoogleEarth(run_->isChecked() ? 1 : 0);
    config.SetLineColor(static_cast<int>(color_->SelectedColor()));
    accept();
}

void CDlgExportMvLog::reject() {
    // Esc and the window's close button: while the export runs they cancel it (the dialog stays
    // until the worker has ended); otherwise they close as Close does.
    if (working_)
        OnCancel();
    else
        SaveExportSettings();
}

} // namespace trevix
