/*
 * Binds the log list's views (the list graph, the log info pane and the search pane) to the loaded
 * log files, the G-sensor window and the pane panel. Every way of choosing a sample, whether a
 * graph drag, a loaded log line, a search result or a step, ends in MoveEverythingTo or
 * SelectLogSample, which move the window, the graph cursor, the info pane, the play status and the
 * preview picture together. Indices are positions in the list graph's samples, and each sample's
 * segment is the index of the log file it came from.
 */
#include "telemetry/ui/LogViews.h"

#include "app/RecordingKind.h"
#include "platform/TraceLog.h"
#include "playback/ui/WndPanePanel.h"
#include "recorder/RecorderTime.h"
#include "telemetry/GSensorSamples.h"
#include "telemetry/LogSearch.h"
#include "telemetry/LogSelection.h"
#include "telemetry/ui/GSensorControl.h"
#include "telemetry/ui/PaneLogInfo.h"
#include "telemetry/ui/PaneLogSearch.h"
#include "telemetry/ui/WndGSensor.h"

#include <algorithm>
#include <memory>

namespace trevix {

namespace {

// The log layout: the preview pane's corner, the list graph along the bottom edge.
constexpr int kPreviewWidth = 320;
constexpr int kPreviewHeight = 220;
constexpr int kListGraphHeight = 120;

// Makes a hidden child of parent; Qt owns it from here on.
template <typename Widget, typename... Args>
Widget* MakeChild(QWidget& parent, Args&&... args) {
    // The parent is passed as the widget's last constructor argument, so it already owns the child
    // when the pointer is released.
    auto child = std::make_unique<Widget>(std::forward<Args>(args)..., &parent);
    child->hide();
    return child.release();
}

} // namespace

CLogViews::CLogViews(CLoadedSet& loaded, CWndPanePanel& panes, CWndGSensor& window,
                     ILogViewsHost& host, const std::filesystem::path& skinDescription)
    : loaded_(loaded), panes_(panes), window_(window), host_(host) {
    // The cast picks the IGraphListener base: the control's mouse reports arrive at this object's
    // OnGraph methods.
    control_ = MakeChild<CGSensorControl>(panes_, static_cast<IGraphListener&>(*this));
    info_ =
        MakeChild<CPaneLogInfo>(panes_, [this](int pulses) { return host_.CarPulseSpeed(pulses); });
    search_ = MakeChild<CPaneLogSearch>(panes_, static_cast<ILogSearchSource&>(*this),
                                        static_cast<ILogSearchListener&>(*this));
    search_->LoadSkin(skinDescription);
}

// The views are children of the pane panel, which removes them.
CLogViews::~CLogViews() = default;

void CLogViews::Init() {
    search_->ClearResults();
    const std::span<const CInfoLogFile> logs = loaded_.LogFiles();
    std::vector<GSensorSample> samples = LogListSamples(logs);
    if (const CLogPreviewInfo* preview = PreviewChannel())
        AssignLogPhases(samples, *preview);
    // The local vector is moved into the control, so from here on the samples are read through
    // control_->Samples().
    control_->LoadList(std::move(samples), kLoadedLog);

    std::vector<std::string> lines;
    for (const CInfoLogFile& log : logs)
        lines.push_back(LoadedLogLine(log));
    host_.FillLoadedLogList(lines);
    if (!lines.empty())
        host_.SelectLoadedLogLine(0);
    // With samples, the window opens on sample 0 and the views show it without moving the cursor a
    // second time.
    if (!control_->Samples().empty()) {
        window_.ShowLogWindow(control_->Samples(), 0);
        SelectLogSample(0, false);
    }
}

void CLogViews::SelectLogSample(int index, bool notify) {
    const std::span<const GSensorSample> samples = control_->Samples();
    // An index outside the samples, a segment with no log file or a second with no log record
    // leaves every view as it was.
    if (index < 0 || index >= static_cast<int>(samples.size()))
        return;
    const GSensorSample& sample = samples[static_cast<std::size_t>(index)];
    const std::span<const CInfoLogFile> logs = loaded_.LogFiles();
    if (sample.segment < 0 || sample.segment >= static_cast<int>(logs.size()))
        return;
    const CInfoLogFile& log = logs[static_cast<std::size_t>(sample.segment)];
    const LogSample* record = LogRecordOfSecond(log, sample.timeMs);
    if (record == nullptr)
        return;
    // The graph moves only once a record exists, so it never points at a sample the info pane
    // cannot show.
    control_->Select(index, notify);
    info_->ShowSample(*record, LogFileTitle(log));
    // The loaded log list is reselected only when the sample lies in another file.
    if (host_.LoadedLogLine() != sample.segment) {
        host_.SelectLoadedLogLine(sample.segment);
        TRACE("Change PlayList Log selection");
    }
    if (IPlayStatus* status = host_.PlayStatus())
        status->ShowFrameStatus(LogRecordStatus(*record));
    // The preview uses the record's time rather than the sample's.
    ShowPreviewPicture(record->llTime);
}

void CLogViews::SelectLogSampleAt(std::int64_t ms) {
    // Only the graph cursor moves; a second with no sample (-1) changes nothing.
    const int index = FirstSampleOfSecond(control_->Samples(), ms);
    if (index >= 0)
        control_->Select(index, true);
}

void CLogViews::Reset(bool full) {
    info_->ShowNoData();
    if (full) {
        // The drag is cancelled before the samples go, so no drag continues over an emptied graph.
        control_->CancelDrag();
        control_->Clear();
    }
    if (IPlayStatus* status = host_.PlayStatus()) {
        FrameStatus reset;
        // Channel -1 with the recorder's current time marks the status as showing no frame.
        reset.channel = -1;
        reset.time = FromRecorderMs(NowRecorderMs());
        status->ShowFrameStatus(reset);
    }
    panes_.SetFrame(0, 0, EmptyPaneFrame(0));
}

void CLogViews::Clear() {
    info_->ShowNoData();
    search_->ClearResults();
    control_->Clear();
}

void CLogViews::PickLoadedLog(int line) {
    // Log playback stops even when the line turns out to be invalid.
    host_.StopLogPlay();
    const std::span<const CInfoLogFile> logs = loaded_.LogFiles();
    if (line < 0 || line >= static_cast<int>(logs.size()))
        return;
    const CInfoLogFile& log = logs[static_cast<std::size_t>(line)];
    const LogSample* first = log.GetSample(0);
    if (first == nullptr)
        return;
    const int index = control_->FindByTime(first->llTime, false);
    if (index < 0)
        return;
    control_->Select(index, true);
    MoveEverythingTo(index);
}

void CLogViews::ShowStepTo(int index) {
    window_.ShowLogWindow(control_->Samples(), index);
    SelectLogSample(index, false);
}

void CLogViews::Show(bool show) {
    // The three views are always shown or hidden together.
    for (QWidget* view : {static_cast<QWidget*>(control_), static_cast<QWidget*>(info_),
                          static_cast<QWidget*>(search_)})
        view->setVisible(show);
}

void CLogViews::Place(QSize client) {
    const int width = client.width();
    const int height = client.height();
    // With a 1000 by 600 client: the graph takes (0, 480) at 1000 by 120, the search pane (0, 0)
    // at 678 by 480, and the info pane (680, 220) at 320 by 260.
    const int sideLeft = std::max(0, width - kPreviewWidth);
    const int graphTop = std::max(0, height - kListGraphHeight);
    control_->setGeometry(0, graphTop, width, kListGraphHeight);
    search_->setGeometry(0, 0, std::max(0, sideLeft - 2), graphTop);
    info_->setGeometry(sideLeft, kPreviewHeight, kPreviewWidth,
                       std::max(0, graphTop - kPreviewHeight));
}

void CLogViews::ShowCurrentSample() {
    if (control_->Current() >= 0)
        SelectLogSample(control_->Current(), false);
}

void CLogViews::OnGraphPressed() {
    host_.StopPlayback();
    host_.StopLogPlay();
}

void CLogViews::OnGraphSeek(int index, bool released) {
    host_.StopLogPlay();
    // A time with no sample clears the graph and resets the views fully.
    if (index < 0) {
        Reset(true);
        return;
    }
    MoveEverythingTo(index);
    // After a release the graph cursor snaps, without notice, to the sample of the time the play
    // status shows, when one is found.
    if (released) {
        if (IPlayStatus* status = host_.PlayStatus()) {
            const int shown = control_->FindByTime(status->ShownTimeMs(), false);
            if (shown >= 0)
                control_->Select(shown, false);
        }
    }
}

std::span<const GSensorSample> CLogViews::ListSamples() const {
    return control_->Samples();
}

void CLogViews::OnLogResultSelected(int fileIndex, int sampleIndex) {
    const std::span<const CInfoLogFile> logs = loaded_.LogFiles();
    if (fileIndex < 0 || fileIndex >= static_cast<int>(logs.size()))
        return;
    const LogSample* record = logs[static_cast<std::size_t>(fileIndex)].GetSample(sampleIndex);
    if (record == nullptr)
        return;
    // A record whose second has no sample puts everything on sample 0.
    const int index = std::max(0, FirstSampleOfSecond(control_->Samples(), record->llTime));
    control_->Select(index, true);
    MoveEverythingTo(index);
}

void CLogViews::MoveEverythingTo(int index) {
    window_.ShowLogWindow(control_->Samples(), index);
    SelectLogSample(index, false);
    host_.RefreshMap();
}

void CLogViews::ShowPreviewPicture(std::int64_t ms) {
    const CLogPreviewInfo* preview = PreviewChannel();
    // Without a preview channel or a key picture at ms, the pane gets an empty frame.
    const std::optional<FramePosition> at =
        preview != nullptr ? preview->KeyPictureAt(ms) : std::nullopt;
    if (!at) {
        panes_.SetFrame(0, 0, EmptyPaneFrame(0));
        return;
    }
    const int channel = panes_.LogPreviewChannel();
    const DecodedFrame picture =
        decoder_.Decode(preview->m_arrFiles, *at, host_.PreviewPictureOptions(channel));
    const FRAMEINFOVIDEO* record = RecordAt(preview->m_arrFiles, *at);
    // A failed decode or a missing frame record also leaves an empty frame.
    if (picture.Empty() || record == nullptr) {
        panes_.SetFrame(0, 0, EmptyPaneFrame(0));
        return;
    }
    // The frame's event code and phase are taken from the record at the key picture.
    panes_.SetFrame(record->byEventCodeEx, record->byPhase,
                    PictureFrame(0, picture, preview->m_arrFiles, *at, 0));
}

const CLogPreviewInfo* CLogViews::PreviewChannel() const {
    return loaded_.Preview().Channel(panes_.LogPreviewChannel());
}

} // namespace trevix
