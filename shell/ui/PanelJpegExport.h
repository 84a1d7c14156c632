// The JPEG and AVI exports' links to the main panel: the current recording, the picture shown,
// the cameras the pane layout shows and the card records, the log layout's preview picture and
// video, the memo list's ticked rows, the still-picture decoding and the hidden-picture image of
// the panes, and the panel's message boxes and folder browser.
#pragma once

#include "catalogue/ui/WndSearch.h"
#include "export/ui/AviExportHost.h"
#include "platform/MountTable.h"
#include "playback/MgrPlayControl.h"
#include "playback/ui/WndPanePanel.h"
#include "shell/ui/MainBackPanel.h"

namespace trevix {

class CMainBackPanel::JpegExportLinks final : public IAviExportHost {
public:
    JpegExportLinks(CMainBackPanel& panel, IMainPanelHost& host) : panel_(panel), host_(host) {}

    const CDriveRecInfo* CurrentRecording() const override { return panel_.loadedSet_.Current(); }
    // The key picture of the preview camera at the log sample shown, as the preview pane finds
    // it.
    std::optional<PreviewPicture> ShownPreviewPicture() const override {
        const CWndPanePanel* panes = panel_.paneWindow_;
        CMgrPlayControl* play = host_.PlayControl();
        if (panes == nullptr || play == nullptr || host_.LoadedKind() != kLoadedLog)
            return std::nullopt;
        const int channel = panes->LogPreviewChannel();
        const CLogPreviewInfo* preview = panel_.loadedSet_.Preview().Channel(channel);
        const std::optional<FramePosition> at =
            preview != nullptr ? preview->KeyPictureAt(play->ShownTimeMs()) : std::nullopt;
        if (!at)
            return std::nullopt;
        return PreviewPicture{preview->m_arrFiles, *at, channel};
    }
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
    std::vector<std::string> TickedMemos() const override {
        return panel_.searchWindow_ != nullptr ? panel_.searchWindow_->TickedPaths(SearchList::Memo)
                                               : std::vector<std::string>{};
    }
    JpegSaveSettings StillSettings() const override {
        JpegSaveSettings settings;
        for (int channel = 0; channel < 4; ++channel)
            settings.options[static_cast<std::size_t>(channel)] =
                panel_.StillPictureOptions(channel);
        if (panel_.paneWindow_ != nullptr)
            settings.hiddenPicture = panel_.paneWindow_->HiddenPictureImage();
        return settings;
    }
    std::int64_t ShownTimeMs() const override {
        const CMgrPlayControl* play = host_.PlayControl();
        return play != nullptr ? play->ShownTimeMs() : 0;
    }
    std::array<bool, 4> RecordedCameras() const override {
        std::array<bool, 4> cameras{true, true, true, true};
        if (const CMgrDBSearch* search = host_.Search())
            for (int channel = 0; channel < 4; ++channel)
                cameras[static_cast<std::size_t>(channel)] = search->UseChannel(channel) != 0;
        return cameras;
    }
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
    std::optional<QString> ChooseFolder(const QString& title, const QString& start) override {
        return panel_.folders_.ChooseFolder(&panel_, title, start);
    }
    QWidget* DialogParent() override { return &panel_; }

private:
    CMainBackPanel& panel_;
    IMainPanelHost& host_;
    SystemMountTable mounts_;
};

} // namespace trevix
