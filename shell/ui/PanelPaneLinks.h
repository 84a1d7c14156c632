// The pane panel's links to the main panel: the panel's buttons and displays, the play control
// and the catalogue, and the application's state.
#pragma once

#include "catalogue/MgrDBSearch.h"
#include "control/ui/ZVSlideBar.h"
#include "playback/PanePanelLinks.h"
#include "shell/ui/MainBackPanel.h"
#include "shell/ui/TrevixApp.h"
#include "telemetry/ui/LogViews.h"

#include <array>

namespace trevix {

// The layout buttons: Front, Interior, Side, Rear, Quad and 4x4.
inline constexpr std::array<int, 6> kLayoutButtons = {1120, 1121, 1122, 1211, 1119, 1114};
inline constexpr std::array<int, 2> kQuadAndThumbnailButtons = {1119, 1114};
// The buttons that run the clock (the thumbnail layout disables them; the frame steps stay).
inline constexpr std::array<int, 5> kClockButtons = {1010, 1012, 1013, 1014, 1016};

// What the pane panel reaches outside itself: the panel's buttons and displays, the play control
// and the catalogue, and the application's state.
class CMainBackPanel::PaneLinks final : public IPaneBackPanel,
                                        public IPanePlayback,
                                        public IPaneLogViews,
                                        public IPaneAppState {
public:
    PaneLinks(CMainBackPanel& panel, IMainPanelHost& host) : panel_(panel), host_(host) {}

    // IPaneBackPanel
    void ShowLayoutButtons() override { panel_.SetButtonsShown(kLayoutButtons, true); }
    void HideQuadAndThumbnailButtons() override {
        panel_.SetButtonsShown(kQuadAndThumbnailButtons, false);
    }
    void ShowTimeSlideBar(bool show) override {
        if (panel_.timeBar_ == nullptr)
            return;
        panel_.timeBar_->setVisible(show);
        panel_.update(CZVSlideBar::TimeLabelStrip().adjusted(-2, -4, 2, 2)); // the labels
    }
    void EnableTransportButtons(bool enable) override {
        panel_.SetButtonsEnabled(kClockButtons, enable);
    }
    void ShowGValues(float x, float y, float z) override { panel_.ShowGValues(x, y, z); }
    void ShowSurroundings(bool show) override { panel_.ShowSurroundings(show); }

    // IPanePlayback (PlayState from any thread)
    int PlayState() const override {
        const CMgrPlayControl* play = host_.PlayControl();
        return play != nullptr ? play->PlayState() : kPlayStopped;
    }
    void Stop() override {
        if (CMgrPlayControl* play = host_.PlayControl())
            play->Stop();
    }
    void ShowCurrentTimeAgain() override { panel_.ShowCurrentTimeAgain(); }
    void FillThumbnails(int channel) override { panel_.FillThumbnails(channel); }
    void CamFlipChanged(int) override { panel_.TakeCamFlip(); }

    // IPaneLogViews: the log views, made after the panel
    void Show(bool show) override {
        if (CLogViews* views = panel_.logViews_.get())
            views->Show(show);
    }
    void Place(QSize client) override {
        if (CLogViews* views = panel_.logViews_.get())
            views->Place(client);
    }
    void ShowCurrentSample() override {
        if (CLogViews* views = panel_.logViews_.get())
            views->ShowCurrentSample();
    }

    // IPaneAppState
    int LoadedKind() const override { return host_.LoadedKind(); }
    int Vendor() const override { return panel_.Vendor(); }
    bool DebugMode() const override { return TheApp() != nullptr && TheApp()->DebugFlag(); }
    int CarPulseSpeed(int pulsesPerSecond) const override {
        const CMgrDBSearch* search = host_.Search();
        return search != nullptr ? search->CarPulseSpeed(pulsesPerSecond) : 0;
    }
    bool HasRecordingsListed() const override {
        const int kind = host_.LoadedKind();
        return (kind == kLoadedEvent || kind == kLoadedNormal) &&
               panel_.loadedSet_.RecordingCount() > 0;
    }

private:
    CMainBackPanel& panel_;
    IMainPanelHost& host_;
};

} // namespace trevix
