// The log export dialog: folder, file name and format; for KML the point and route choices; a
// worker writes the file while the dialog shows the file counter and the progress, and reports
// the end with the completion message (1983).
#pragma once

#include "export/LogExport.h"
#include "export/LogExportJob.h"

#include <QDialog>
#include <QTimer>

#include <atomic>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace trevix {

class CColorComboEx;
class ILogExportHost;

class CDlgExportMvLog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 169;
    static constexpr int kExportDoneMessage = 1983; // WM_USER + 959
    static constexpr int kProgressPollMs = 50;

    explicit CDlgExportMvLog(ILogExportHost& host, QWidget* parent = nullptr);
    ~CDlgExportMvLog() override;
    CDlgExportMvLog(const CDlgExportMvLog&) = delete;
    CDlgExportMvLog& operator=(const CDlgExportMvLog&) = delete;

    // Start: the input checks one after the other (the first that fails says so), then the
    // worker.
    void OnStartExport();
    void OnCancel();
    // Close: stores the settings and closes.
    void SaveExportSettings();
    void OnBrowse();

    bool Working() const { return working_; }
    // The path of the last export started.
    const QString& ExportPath() const { return path_; }
    // Waits for a running export and handles its end (tests).
    void WaitForExport();

    QLineEdit* FolderEdit() const { return folder_; }
    QLineEdit* NameEdit() const { return name_; }
    QComboBox* FormatBox() const { return format_; }
    QCheckBox* PointBox() const { return point_; }
    QCheckBox* RouteBox() const { return route_; }
    QCheckBox* RunBox() const { return run_; }
    QLineEdit* IntervalEdit() const { return interval_; }
    QLineEdit* WidthEdit() const { return width_; }
    QLineEdit* OpacityEdit() const { return opacity_; }
    CColorComboEx* ColorBox() const { return color_; }
    QProgressBar* Progress() const { return progress_; }
    QLineEdit* CounterEdit() const { return counter_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void reject() override;

private:
    void BuildControls();
    void Initialise();
    void ApplyEnablingRules();
    void SetWorking(bool working);
    LogExportFormat Format() const;
    // Shows the message of key (section "Message") captioned "SaveLogFile".
    void ShowSaveMessage(std::string_view key, std::string_view english);
    // The number in edit when it lies in [low, high]; otherwise the message, the text selected
    // and focused, and nothing.
    std::optional<int> CheckedNumber(QLineEdit* edit, int low, int high);
    void StartWorker();
    void PollProgress();
    void OnExportDone(const LogExportOutcome& outcome);

    ILogExportHost& host_;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* point_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QCheckBox* route_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* opacity_ = nullptr;
    CColorComboEx* color_ = nullptr;
    QCheckBox* run_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLineEdit* counter_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* close_ = nullptr;

    QString path_;
    bool working_ = false;
    std::vector<EventMarkEntry> marks_;
    // Written by the worker, shown by the poll timer.
    std::atomic<int> fileNumber_{0};
    std::atomic<int> fileCount_{0};
    std::atomic<int> sampleCount_{0};
    std::atomic<int> samplesDone_{0};
    QTimer poll_;
    CLogExportJob job_; // last: joined before the rest goes
};

} // namespace trevix
