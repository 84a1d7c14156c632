// The telemetry views' links to the main panel: what the G-sensor window and the log views ask
// of the viewer, and the graph the play control steps and moves (the log list's in the log
// layout, the G-sensor window's otherwise).
#pragma once

#include "catalogue/MgrDBSearch.h"
#include "catalogue/ui/WndSearch.h"
#include "shell/ui/MainBackPanel.h"
#include "telemetry/ui/GSensorControl.h"
#include "telemetry/ui/GSensorWindowHost.h"
#include "telemetry/ui/LogViews.h"
#include "telemetry/ui/WndGSensor.h"

namespace trevix {

class CMainBackPanel::TelemetryLinks final : public IGSensorWindowHost,
                                             public ILogViewsHost,
                                             public IGSensorHost {
public:
    TelemetryLinks(CMainBackPanel& panel, IMainPanelHost& host) : panel_(panel), host_(host) {}

    // IGSensorWindowHost and ILogViewsHost
    int LoadedKind() const override { return host_.LoadedKind(); }
    void StopPlayback() override { panel_.StopPlayback(false); }
    void StopLogPlayback() override { StopLogPlay(); }
    void StopLogPlay() override {
        if (CMgrPlayControl* play = host_.PlayControl())
            play->StopLogPlay();
    }
    bool IsThumbnailLayout() const override { return panel_.IsThumbnailLayout(); }
    void GotoTime(std::int64_t ms, bool useReference) override {
        if (CDriveRecInfo* recording = panel_.loadedSet_.Current())
            recording->GotoTime(ms, true, useReference);
    }
    void FillThumbnailsAt(std::int64_t ms) override {
        // The recording's pictures stay out of the thumbnail grid: the move only places it.
        GotoTime(ms, true);
        if (panel_.paneWindow_ != nullptr)
            panel_.FillThumbnails(panel_.paneWindow_->Channel());
    }
    void SelectLogSampleAt(std::int64_t ms) override {
        if (CLogViews* views = panel_.logViews_.get())
            views->SelectLogSampleAt(ms);
    }
    void ResetLogViewsShort() override {
        if (CLogViews* views = panel_.logViews_.get())
            views->Reset(false);
    }
    void RefreshMap() override { panel_.map_.Refresh(); }
    void GotoRecordingStart() override {
        if (CDriveRecInfo* recording = panel_.loadedSet_.Current())
            recording->GotoBegin();
    }
    IPlayStatus* PlayStatus() override { return host_.PlayControl(); }
    void FillLoadedLogList(std::span<const std::string> lines) override {
        if (panel_.searchWindow_ != nullptr)
            panel_.searchWindow_->FillLoadedLogList(lines);
    }
    int LoadedLogLine() const override {
        return panel_.searchWindow_ != nullptr ? panel_.searchWindow_->LoadedLogLine() : -1;
    }
    void SelectLoadedLogLine(int line) override {
        if (panel_.searchWindow_ != nullptr)
            panel_.searchWindow_->SelectLoadedLogLine(line);
    }
    int CarPulseSpeed(int pulsesPerSecond) const override {
        const CMgrDBSearch* search = host_.Search();
        return search != nullptr ? search->CarPulseSpeed(pulsesPerSecond) : 0;
    }
    PictureOptions PreviewPictureOptions(int channel) const override {
        return panel_.StillPictureOptions(channel);
    }

    // IGSensorHost: the log list's graph while a log list is loaded, else the window's.
    bool HasGraph() const override { return Graph() != nullptr; }
    int SampleCount() const override {
        return Graph() != nullptr ? static_cast<int>(Graph()->Samples().size()) : 0;
    }
    int CurrentSample() const override { return Graph() != nullptr ? Graph()->Current() : -1; }
    std::optional<std::int64_t> SampleTimeMs(int index) const override {
        const CGSensorControl* graph = Graph();
        if (graph == nullptr || index < 0 || index >= static_cast<int>(graph->Samples().size()))
            return std::nullopt;
        return graph->Samples()[static_cast<std::size_t>(index)].timeMs;
    }
    int FindSampleByTime(std::int64_t timeMs) const override {
        const CGSensorControl* graph = Graph();
        return graph != nullptr ? graph->FindByTime(timeMs, LoadedKind() != kLoadedLog) : -1;
    }
    void SelectSample(int index, bool notify) override {
        if (CGSensorControl* graph = Graph())
            graph->Select(index, notify);
    }
    // Any thread: the window takes the time over to its own thread.
    void MoveCursorToTime(std::int64_t timeMs) override {
        if (panel_.gSensor_ != nullptr && LoadedKind() != kLoadedLog)
            panel_.gSensor_->SetTime(timeMs);
    }

private:
    CGSensorControl* Graph() const {
        if (LoadedKind() == kLoadedLog)
            return panel_.logViews_ ? &panel_.logViews_->ListControl() : nullptr;
        return panel_.gSensor_ != nullptr ? &panel_.gSensor_->Control() : nullptr;
    }

    CMainBackPanel& panel_;
    IMainPanelHost& host_;
};

} // namespace trevix
