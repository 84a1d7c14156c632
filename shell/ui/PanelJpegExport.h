// The JPEG, AVI and print exports' links to the main panel: the current recording, the picture
// shown, the cameras the pane layout shows and the card records, the log layout's preview picture
// and video, the memo list's ticked rows, the still-picture decoding and the hidden-picture image
// of the panes, the screen images and log data that printing takes, and the panel's message
// boxes, folder browser and printer dialogs.
#pragma once

#include "catalogue/MgrDBSearch.h"
#include "catalogue/ui/WndSearch.h"
#include "export/ui/PrintHost.h"
#include "platform/MountTable.h"
#include "playback/MgrPlayControl.h"
#include "playback/ui/WndPanePanel.h"
#include "recorder/CardLayout.h"
#include "shell/ui/MainBackPanel.h"
#include "telemetry/ui/GSensorControl.h"
#include "telemetry/ui/LogViews.h"
#include "telemetry/ui/WndGSensor.h"

#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace trevix {

// Adapter that answers the JPEG, AVI and print exports through IPrintHost by reading the panel's
// private members and the host; it keeps references to both, so the panel and the host must
// outlive it.
class CMainBackPanel::JpegExportLinks final : public IPrintHost {
public:
    JpegExportLinks(CMainBackPanel& panel, IMainPanelHost& host) : panel_(panel), host_(host) {}

    // The recording the panel's loaded set marks as current, passed through as is.
    const CDriveRecInfo* CurrentRecording() const override { return panel_.loadedSet_.Current(); }
    // The key picture of the preview camera at the log sample shown, as the preview pane finds
    // it.
    std::optional<PreviewPicture> ShownPreviewPicture() const override {
        const CWndPanePanel* panes = panel_.paneWindow_;
        CMgrPlayControl* play = host_.PlayControl();
        // A preview picture exists only in the log layout, and only while the pane window and the
        // play control exist; any missing piece yields nullopt.
        if (panes == nullptr || play == nullptr || host_.LoadedKind() != kLoadedLog)
            return std::nullopt;
        const int channel = panes->LogPreviewChannel();
        const CLogPreviewInfo* preview = panel_.loadedSet_.Preview().Channel(channel);
        // The preview channel may have no preview info, and the shown time may fall on no key
        // picture; either way the result is nullopt.
        const std::optional<FramePosition> at =
            preview != nullptr ? preview->KeyPictureAt(play->ShownTimeMs()) : std::nullopt;
        if (!at)
            return std::nullopt;
        return PreviewPicture{preview->m_arrFiles, *at, channel};
    }
    // Returns a bit mask of cameras, one bit per channel: the quad layout gives kAllCameras, while
    // the single and thumbnail layouts give the bit of the pane's channel clamped to 0..3 (channel
    // 2 gives 4, channel 7 gives 8, channel -1 gives 1); the log layout and a missing pane window
    // give 0.
    unsigned ShownCameras() const override {
        const CWndPanePanel* panes = panel_.paneWindow_;
        if (panes == nullptr)
            return 0;
        switch (panes->Layout()) {
        case PaneLayout::Quad:
            return kAllCameras;
        case PaneLayout::Single:
        case PaneLayout::Thumbnail:
            return 1u << std::clamp(panes->Channel(), 0, 3);
        case PaneLayout::Log:
            break;
        }
        return 0;
    }
    // Without a search window no memo counts as ticked, so the list is empty.
    std::vector<std::string> TickedMemos() const override {
        return panel_.searchWindow_ != nullptr ? panel_.searchWindow_->TickedPaths(SearchList::Memo)
                                               : std::vector<std::string>{};
    }
    // Each of the four channels takes the panel's still-picture options; the hidden-picture image
    // stays default-constructed when there is no pane window.
    JpegSaveSettings StillSettings() const override {
        JpegSaveSettings settings;
        for (int channel = 0; channel < 4; ++channel)
            settings.options[static_cast<std::size_t>(channel)] =
                panel_.StillPictureOptions(channel);
        if (panel_.paneWindow_ != nullptr)
            settings.hiddenPicture = panel_.paneWindow_->HiddenPictureImage();
        return settings;
    }
    // 0 when there is no play control, so callers still get a time.
    std::int64_t ShownTimeMs() const override {
        const CMgrPlayControl* play = host_.PlayControl();
        return play != nullptr ? play->ShownTimeMs() : 0;
    }
    // All four cameras count as recorded unless the catalogue is present; then each channel counts
    // only where UseChannel returns nonzero.
    std::array<bool, 4> RecordedCameras() const override {
        std::array<bool, 4> cameras{true, true, true, true};
        if (const CMgrDBSearch* search = host_.Search())
            for (int channel = 0; channel < 4; ++channel)
                cameras[static_cast<std::size_t>(channel)] = search->UseChannel(channel) != 0;
        return cameras;
    }
    // Spans every loaded log that has samples, reading only each log's first and last sample: logs
    // running 1000–5000 ms and 3000–9000 ms give firstMs 1000 and lastMs 9000. It returns nullopt
    // outside the log layout, while the preview is still loading, or when no log has a sample.
    std::optional<LogPreviewVideo> PreviewVideo() const override {
        const CWndPanePanel* panes = panel_.paneWindow_;
        const std::span<const CInfoLogFile> logs = panel_.loadedSet_.LogFiles();
        if (panes == nullptr || logs.empty() || host_.LoadedKind() != kLoadedLog)
            return std::nullopt;
        const int channel = panes->LogPreviewChannel();
        const CLogPreviewInfo* preview = panel_.loadedSet_.Preview().Channel(channel);
        if (preview == nullptr || preview->IsLoading())
            return std::nullopt;
        std::optional<LogPreviewVideo> video;
        for (const CInfoLogFile& log : logs) {
            if (log.m_nSampleCount <= 0)
                continue;
            for (const LogSample* sample :
                 {log.GetSample(0), log.GetSample(log.m_nSampleCount - 1)}) {
                // The first sample met seeds both ends of the range, so the following min and max
                // calls have values to compare with.
                if (!video)
                    video = LogPreviewVideo{preview->m_arrFiles, channel, sample->llTime,
                                            sample->llTime};
                video->firstMs = std::min(video->firstMs, sample->llTime);
                video->lastMs = std::max(video->lastMs, sample->llTime);
            }
        }
        return video;
    }
    bool LogCovers(std::int64_t ms) const override {
        return panel_.loadedSet_.IsTimeCoveredByLog(ms);
    }
    ViewerConfig& Config() override { return host_.Config(); }
    IUserMessages& Messages() override { return panel_.messages_; }
    const IMountTable* Mounts() const override { return &mounts_; }
    // The panel itself owns the folder dialog.
    std::optional<QString> ChooseFolder(const QString& title, const QString& start) override {
        return panel_.folders_.ChooseFolder(&panel_, title, start);
    }
    QWidget* DialogParent() override { return &panel_; }

    // IPrintHost
    int LoadedKind() const override { return host_.LoadedKind(); }
    // The panel's graph and digit area, or a log list's graph; a log list adds its log view; and
    // the map window.
    PrintScreenImages CaptureScreens() override {
        // The map image is left empty when there is no map window.
        PrintScreenImages images;
        if (CWndGpsMap* map = panel_.map_.Window())
            images.map = map->Snapshot();
        // In the log layout the graph comes from the log list's control and the log view from the
        // pane window; in every other layout the graph is cut from a fixed rectangle of the panel.
        if (host_.LoadedKind() == kLoadedLog && panel_.logViews_) {
            images.graph = panel_.logViews_->ListControl().grab().toImage();
            if (panel_.paneWindow_ != nullptr)
                images.logView = panel_.paneWindow_->grab().toImage();
        } else {
            images.graph = panel_.grab(QRect(7, 574, 654, 187)).toImage();
        }
        return images;
    }
    // Uses the graph's maximum scale truncated to an int, so a maximum of 2.0 gives "+-2 g";
    // without a graph the default scale is used.
    std::string GraphZoom() const override {
        const CGSensorControl* graph = Graph();
        const int scale =
            graph != nullptr ? static_cast<int>(graph->Scale().Max()) : GraphScale::kDefaultScale;
        return "+-" + std::to_string(scale) + " g";
    }
    // Copies every sample of every loaded log, then sorts them by time; the sort is stable, so
    // samples with equal times keep their file order.
    std::vector<LogSample> LogSamples() const override {
        std::vector<LogSample> samples;
        for (const CInfoLogFile& log : panel_.loadedSet_.LogFiles())
            for (int i = 0; i < log.m_nSampleCount; ++i)
                samples.push_back(*log.GetSample(i));
        std::stable_sort(
            samples.begin(), samples.end(),
            [](const LogSample& a, const LogSample& b) { return a.llTime < b.llTime; });
        return samples;
    }
    // The sample of the second shown, else the log's first.
    std::optional<LogSample> ShownLogSample() const override {
        // Matches on whole seconds: a shown time of 12345 ms gives 12 and matches the earliest
        // sample whose llTime lies between 12000 and 12999. With no match it falls back to the
        // earliest sample overall, and with no samples it returns nullopt.
        const std::vector<LogSample> samples = LogSamples();
        if (samples.empty())
            return std::nullopt;
        const std::int64_t shown = ShownTimeMs() / 1000;
        for (const LogSample& sample : samples)
            if (sample.llTime / 1000 == shown)
                return sample;
        return samples.front();
    }
    // carPulseType keeps its default when there is no catalogue; the model and the map type always
    // come from the configuration.
    PrintCardFacts CardFacts() const override {
        PrintCardFacts card;
        if (const CMgrDBSearch* search = host_.Search())
            card.carPulseType = search->CarPulseType();
        card.model = host_.Config().ReadCurrentModel();
        card.mapType = host_.Config().MapType();
        return card;
    }
    // An empty root when there is no catalogue.
    std::string CardRoot() const override {
        const CMgrDBSearch* search = host_.Search();
        return search != nullptr ? RecorderRoot(search->RootPath()) : std::string();
    }
    // Modal; returns true only when the user accepts, so a cancel leaves the caller free to skip
    // printing.
    bool RunPrintDialog(QPrinter& printer, QWidget* parent) override {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    bool RunPageSetupDialog(QPrinter& printer, QWidget* parent) override {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    // The save dialog returns an empty name on cancel, which becomes nullopt here.
    std::optional<QString> ChoosePdfFile(const QString& title, const QString& start) override {
        const QString file =
            QFileDialog::getSaveFileName(&panel_, title, start, QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty())
            return std::nullopt;
        return file;
    }

private:
    // Picks the same graph the print zoom describes: the log list's control in the log layout,
    // otherwise the G-sensor window's control, or null when that view does not exist.
    const CGSensorControl* Graph() const {
        if (host_.LoadedKind() == kLoadedLog)
            return panel_.logViews_ ? &panel_.logViews_->ListControl() : nullptr;
        return panel_.gSensor_ != nullptr ? &panel_.gSensor_->Control() : nullptr;
    }

    CMainBackPanel& panel_;
    IMainPanelHost& host_;
    // Owned here; Mounts() hands out its address, which stays valid only while these links live.
    SystemMountTable mounts_;
};

} // namespace trevix
