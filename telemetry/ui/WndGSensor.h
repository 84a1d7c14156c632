// The G-sensor window ("GSensor"): the strip under the video area holding one G-sensor control.
// It gives the control the current recording's samples, a 30-second window of a long Normal
// list or the 60-sample window of the log list, moves the cursor with playback and turns the
// user's seeks on the graph into requests to the viewer.
#pragma once

#include "telemetry/GSensorSamples.h"
#include "telemetry/ui/GSensorControl.h"
#include "telemetry/ui/GSensorWindowHost.h"
#include "telemetry/ui/GraphListener.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace trevix {

class CDriveRecInfo;

class CWndGSensor : public QWidget, private IGraphListener {
    Q_OBJECT
public:
    explicit CWndGSensor(IGSensorWindowHost& host, QWidget* parent = nullptr);

    CGSensorControl& Control() { return *control_; }

    void ShowEventRecording(const CDriveRecInfo& recording, int recordingIndex,
                            std::int64_t currentMs);
    // Keeps the recording's samples and shows the window of currentMs.
    void ShowNormalRecording(const CDriveRecInfo& recording, int recordingIndex,
                             std::int64_t currentMs);
    // The window of up to 60 samples of the log list around index, cursor on index.
    void ShowLogWindow(std::span<const GSensorSample> logList, int index);
    // Moves the cursor to the playback position. Callable from any thread: another thread's
    // times are handed to the window's thread, where only the latest one is applied.
    void SetTime(std::int64_t ms);
    void Clear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // IGraphListener
    void OnGraphPressed() override;
    void OnGraphSeek(int index, bool released) override;
    void OnGraphGotoFirst() override;

    void ApplyTime(std::int64_t ms);

    IGSensorWindowHost& host_;
    CGSensorControl* control_ = nullptr; // owned by this window
    // A long Normal list: all its samples and the window shown of them.
    std::vector<GSensorSample> normalSamples_;
    NormalGraphWindow normalWindow_;
    int normalChannel_ = 0;
    bool showingNormal_ = false;
    std::atomic<std::int64_t> pendingMs_{0};
    std::atomic<bool> timePosted_{false};
};

} // namespace trevix
