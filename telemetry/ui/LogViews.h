// The log layout's views beside the preview pane: the G-sensor control holding the whole log
// list, the log information pane and the log search. Selecting a log sample moves all of them,
// the G-sensor window's 60-sample window, the status displays and the preview picture in pane 0.
#pragma once

#include "catalogue/LoadedSet.h"
#include "playback/PanePanelLinks.h"
#include "recorder/FrameDecoder.h"
#include "telemetry/LogSearchLinks.h"
#include "telemetry/ui/GraphListener.h"

#include <QSize>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace trevix {

class CGSensorControl;
class CPaneLogInfo;
class CPaneLogSearch;
class CWndGSensor;
class CWndPanePanel;

// What the log views ask of the viewer around them.
class ILogViewsHost {
public:
    virtual ~ILogViewsHost() = default;
    // Stops video playback and log playback (a press in the list's graph).
    virtual void StopPlayback() = 0;
    virtual void StopLogPlay() = 0;
    // The play control's frame status (null while it is not made).
    virtual IPlayStatus* PlayStatus() = 0;
    // While the map page is ready: the map follows the shown sample.
    virtual void RefreshMap() = 0;
    // The file-list window's loaded-log list: its lines, and its selected line (changed without
    // a notice).
    virtual void FillLoadedLogList(std::span<const std::string> lines) = 0;
    virtual int LoadedLogLine() const = 0;
    virtual void SelectLoadedLogLine(int line) = 0;
    // km/h of a raw car-pulse count by the card's car-pulse type.
    virtual int CarPulseSpeed(int pulsesPerSecond) const = 0;
    // How a preview picture of channel is decoded.
    virtual PictureOptions PreviewPictureOptions(int channel) const = 0;
};

class CLogViews final : public IPaneLogViews,
                        private IGraphListener,
                        private ILogSearchSource,
                        private ILogSearchListener {
public:
    // The views are made as hidden children of panes; window is the G-sensor window beside it;
    // the search button takes its picture from the skin description.
    CLogViews(CLoadedSet& loaded, CWndPanePanel& panes, CWndGSensor& window, ILogViewsHost& host,
              const std::filesystem::path& skinDescription);
    ~CLogViews() override;
    CLogViews(const CLogViews&) = delete;
    CLogViews& operator=(const CLogViews&) = delete;

    // After a log list was loaded: the list's samples, the loaded-log list and the first sample.
    void Init();
    // Selects sample index of the list: information pane, loaded-log line, status displays and
    // the preview picture (notify also moves the list graph's cursor).
    void SelectLogSample(int index, bool notify);
    // Selects the first sample of the second of ms, with notify; nothing when none matches.
    void SelectLogSampleAt(std::int64_t ms);
    // The information pane to no data, the status displays reset and pane 0 cleared; the full
    // form also empties the list graph.
    void Reset(bool full);
    // The log list was unloaded: no sample, no search results, an empty list graph.
    void Clear();
    // A line of the loaded-log list was picked: its first sample is shown.
    void PickLoadedLog(int line);
    // The play control's log step moved the list's selection to index.
    void ShowStepTo(int index);

    CGSensorControl& ListControl() { return *control_; }
    CPaneLogInfo& InfoPane() { return *info_; }
    CPaneLogSearch& SearchPane() { return *search_; }

    // IPaneLogViews
    void Show(bool show) override;
    void Place(QSize client) override;
    void ShowCurrentSample() override;

private:
    // IGraphListener
    void OnGraphPressed() override;
    void OnGraphSeek(int index, bool released) override;
    // A log list has no first picture to go to.
    void OnGraphGotoFirst() override {}
    // ILogSearchSource
    std::span<const CInfoLogFile> LogFiles() const override { return loaded_.LogFiles(); }
    std::span<const GSensorSample> ListSamples() const override;
    // ILogSearchListener
    void OnLogResultSelected(int fileIndex, int sampleIndex) override;

    // The G-sensor window's window and the selection of sample index, as every view's
    // selection does it, then the map.
    void MoveEverythingTo(int index);
    void ShowPreviewPicture(std::int64_t ms);
    const CLogPreviewInfo* PreviewChannel() const;

    CLoadedSet& loaded_;
    CWndPanePanel& panes_;
    CWndGSensor& window_;
    ILogViewsHost& host_;
    CGSensorControl* control_ = nullptr; // children of the pane panel
    CPaneLogInfo* info_ = nullptr;
    CPaneLogSearch* search_ = nullptr;
    CFrameDecoder decoder_;
};

} // namespace trevix
