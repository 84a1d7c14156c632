#pragma once

#include "catalogue/MgrDBSearch.h"
#include "catalogue/ui/WndSearch.h"
#include "platform/TraceLog.h"
#include "shell/ui/MainBackPanel.h"
#include "telemetry/ui/LogViews.h"
#include "telemetry/ui/WndGSensor.h"

namespace trevix {

// The viewer around the file-list window: the play control, the loaded kind, the recordings and
// the panel's own views and buttons.
class CMainBackPanel::FileListHost final : public ISearchWindowHost {
public:
    FileListHost(CMainBackPanel& panel, IMainPanelHost& host) : panel_(panel), host_(host) {}

    int LoadedKind() const override { return host_.LoadedKind(); }
    void SetLoadedKind(int kind) override { host_.SetLoadedKind(kind); }
    void PrepareLoad() override {
        // The scan's timer 999 must not hide the loading window in the middle of the load.
        if (ILoadingView* loading = panel_.LoadingView())
            loading->StopHideTimer();
        if (CMgrPlayControl* play = host_.PlayControl())
            play->StopTimer();
        panel_.StopPlayback(true);
        if (!panel_.IsPaneEnlarged())
            panel_.update(panel_.speedRect_);
        panel_.map_.PrepareLoad();
    }
    void StopPlaybackForClose() override {
        panel_.StopPlayback(false);
        if (!panel_.IsPaneEnlarged() && panel_.panePanel_ != nullptr)
            panel_.panePanel_->update();
    }
    // The play control stops its timers synchronously on this thread: nothing to wait for.
    bool WaitTimerEvent(int) override { return true; }
    void ResetViews() override { panel_.ResetViews(); }
    void UnloadAll() override { panel_.UnloadAll(); }
    void ForgetVanishedFiles() override {
        if (CMgrDBSearch* search = host_.Search())
            search->ForgetVanishedFiles();
    }
    ICardDiskCheck* DiskCheck() override { return host_.CardChecks(); }
    void Rescan() override {
        if (CMgrDBSearch* search = host_.Search())
            search->OnRescan();
    }
    void StopLogPlay() override {
        if (CMgrPlayControl* play = host_.PlayControl())
            play->StopLogPlay();
    }
    void StopMemoSound() override { panel_.StopMemoSound(); }
    void SetMemoButtonsEnabled(bool enabled) override { panel_.SetMemoButtonsEnabled(enabled); }
    void PickRecording(int index) override {
        panel_.StopPlayback(false);
        if (panel_.CurrentContext().layout != PaneLayout::Quad)
            panel_.ShowLayout(PaneLayout::Quad, 0);
        if (CMgrDBSearch* search = host_.Search())
            search->SelectRecording(index);
        panel_.map_.Refresh();
    }
    void ShowMemo(const std::string& memoAudioPath, bool) override {
        panel_.ShowMemo(memoAudioPath);
    }
    void PickLoadedLog(int index) override {
        if (CLogViews* views = panel_.logViews_.get())
            views->PickLoadedLog(index);
    }
    std::span<const CInfoVdxFile> CurrentKeyChannelFiles() override {
        return panel_.loadedSet_.CurrentKeyChannelFiles();
    }
    void ShowRecordingAt(std::int64_t timeMs) override {
        panel_.OnPanelCommand(cmd::kPause);
        if (CDriveRecInfo* recording = panel_.loadedSet_.Current())
            recording->GotoTime(timeMs);
    }
    void OnRecordingsLoaded(int loadedKind) override {
        // Events keep the time bar at the local time; a normal recording sets its own span
        // when it becomes current.
        panel_.map_.AfterRecordingsLoaded();
        if (loadedKind == kLoadedEvent)
            panel_.ShowTimeBarAtNow();
        panel_.ShowLayout(PaneLayout::Quad, 0);
    }
    void ShowMapForLoad(int) override {
        if (panel_.gSensor_ != nullptr)
            panel_.gSensor_->update();
        panel_.map_.ShowForLoad();
    }
    void PrepareLogViews() override {
        panel_.ShowTimeBarAtNow();
        panel_.ClearViews();
        panel_.ShowLayout(PaneLayout::Log, 0);
        if (CLogViews* views = panel_.logViews_.get())
            views->Reset(true);
    }
    void InitLogViews() override {
        if (CLogViews* views = panel_.logViews_.get())
            views->Init();
    }
    // The map page, and the log list's first GPS fix as the position the map starts at.
    void FinishLogLoad() override { panel_.map_.ShowForLogLoad(); }

private:
    CMainBackPanel& panel_;
    IMainPanelHost& host_;
};

} // namespace trevix
