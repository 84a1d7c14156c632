/*
 * Holds one G-sensor control filling the window and switches it among three modes. An event
 * recording is loaded whole. A Normal recording's samples are kept here and shown through a moving
 * window. A log window is cut from the log list. ApplyTime moves the cursor with playback and
 * reloads the Normal window whenever NormalGraphWindow reports a change. The control's graph
 * callbacks come back here and become host requests, chosen by the host's loaded kind.
 */
#include "telemetry/ui/WndGSensor.h"

#include "app/RecordingKind.h"
#include "platform/TraceLog.h"
#include "recorder/DriveRecInfo.h"

#include <QMetaObject>
#include <QThread>

#include <memory>

namespace trevix {

CWndGSensor::CWndGSensor(IGSensorWindowHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setObjectName("GSensor");
    // The cast chooses this window's private IGraphListener base as the control's listener. The
    // control, made with this window as its Qt parent, is then left to that parent to own.
    auto control = std::make_unique<CGSensorControl>(static_cast<IGraphListener&>(*this), this);
    control_ = control.release(); // owned by this window
}

void CWndGSensor::resizeEvent(QResizeEvent*) {
    control_->setGeometry(rect());
}

void CWndGSensor::ShowEventRecording(const CDriveRecInfo& recording, int recordingIndex,
                                     std::int64_t currentMs) {
    showingNormal_ = false;
    // Dropping the Normal samples sends ApplyTime down the path that uses the control's own
    // samples.
    normalSamples_.clear();
    control_->LoadEvent(recording, recordingIndex, currentMs);
}

void CWndGSensor::ShowNormalRecording(const CDriveRecInfo& recording, int /*recordingIndex*/,
                                      std::int64_t currentMs) {
    normalSamples_ = EventGraphSamples(recording);
    normalChannel_ = GraphChannel(recording);
    // Reset clears the previous window, so the next Update measures currentMs against the new
    // samples.
    normalWindow_.Reset();
    showingNormal_ = true;
    control_->Clear();
    ApplyTime(currentMs);
}

void CWndGSensor::ShowLogWindow(std::span<const GSensorSample> logList, int index) {
    showingNormal_ = false;
    normalSamples_.clear();
    // The cursor index is relative to the window. Example: window.first 40 and index 70 put the
    // cursor on the window's sample 30.
    const SampleWindow window = LogWindowAround(logList, index);
    if (window.Count() == 0) {
        control_->Clear();
        return;
    }
    control_->LoadWindow(logList.subspan(static_cast<std::size_t>(window.first),
                                         static_cast<std::size_t>(window.Count())),
                         index - window.first);
}

void CWndGSensor::Clear() {
    showingNormal_ = false;
    normalSamples_.clear();
    normalWindow_.Reset();
    control_->Clear();
}

void CWndGSensor::SetTime(std::int64_t ms) {
    // On the window's own thread the time is applied at once.
    if (QThread::currentThread() == thread()) {
        ApplyTime(ms);
        return;
    }
    // Only the latest time matters: one queued call at a time applies whatever is newest then.
    pendingMs_.store(ms);
    // Only the first caller posts. Later callers just overwrite pendingMs_ until the queued lambda
    // runs. The lambda clears the flag before it reads, so a time stored after that read posts
    // again.
    if (timePosted_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            timePosted_.store(false);
            ApplyTime(pendingMs_.load());
        },
        Qt::QueuedConnection);
}

void CWndGSensor::ApplyTime(std::int64_t ms) {
    if (showingNormal_) {
        if (normalWindow_.Update(normalSamples_, ms)) {
            const SampleWindow& window = normalWindow_.Window();
            control_->LoadNormalWindow(std::span<const GSensorSample>(normalSamples_)
                                           .subspan(static_cast<std::size_t>(window.first),
                                                    static_cast<std::size_t>(window.Count())),
                                       normalChannel_);
        }
        control_->Select(control_->FindByTime(ms, true), true);
        return;
    }
    // In event or log mode with nothing loaded, a time change does nothing.
    if (control_->Samples().empty())
        return;
    control_->Select(control_->FindByTime(ms, control_->Mode() != kLoadedLog), true);
}

void CWndGSensor::OnGraphPressed() {
    host_.StopPlayback();
    host_.StopLogPlayback();
}

void CWndGSensor::OnGraphSeek(int index, bool /*released*/) {
    const std::span<const GSensorSample> samples = control_->Samples();
    // An index outside the samples gives ms 0 and marks the seek as outside.
    const bool inside = index >= 0 && index < static_cast<int>(samples.size());
    const std::int64_t ms = inside ? samples[static_cast<std::size_t>(index)].timeMs : 0;
    switch (host_.LoadedKind()) {
    case kLoadedEvent:
    case kLoadedNormal:
        host_.StopPlayback();
        if (inside) {
            if (host_.IsThumbnailLayout())
                host_.FillThumbnailsAt(ms);
            else
                host_.GotoTime(ms, host_.LoadedKind() == kLoadedEvent);
        }
        break;
    case kLoadedLog:
        host_.StopLogPlayback();
        // The cursor moves without notifying the listener again, and then the host selects the
        // sample by time.
        control_->Select(index, false);
        // A seek outside the samples resets the log views in the short form instead.
        if (inside)
            host_.SelectLogSampleAt(ms);
        else
            host_.ResetLogViewsShort();
        break;
    default:
        // Any other kind returns before RefreshMap, so the map is left as it is.
        return;
    }
    host_.RefreshMap();
}

void CWndGSensor::OnGraphGotoFirst() {
    TRACE("WndGSensor :: GotoFirst");
    // Only an event recording has a start to jump to.
    if (host_.LoadedKind() == kLoadedEvent)
        host_.GotoRecordingStart();
}

} // namespace trevix
