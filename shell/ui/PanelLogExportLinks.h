// The log export's links to the main panel: the loaded log list, the event marks of the log
// list's G-sensor graph, the settings, and the panel's message boxes, folder browser and file
// opener.
#pragma once

#include "app/ui/UserMessages.h"
#include "export/ui/LogExportHost.h"
#include "platform/MountTable.h"
#include "shell/ui/MainBackPanel.h"
#include "shell/ui/PanelServices.h"
#include "telemetry/ui/GSensorControl.h"
#include "telemetry/ui/LogViews.h"

#include <QUrl>

namespace trevix {

// Adapter that serves the log export through ILogExportHost from the panel's members; it keeps a
// reference, so the panel must outlive it.
class CMainBackPanel::LogExportLinks final : public ILogExportHost {
public:
    explicit LogExportLinks(CMainBackPanel& panel) : panel_(panel) {}

    std::span<const CInfoLogFile> LogFiles() const override { return panel_.loadedSet_.LogFiles(); }
    // One mark per sample of the log list's G-sensor graph, holding its time and event code in the
    // graph's order; with no log views the list is empty.
    std::vector<EventMarkEntry> EventMarks() const override {
        std::vector<EventMarkEntry> marks;
        if (CLogViews* views = panel_.logViews_.get()) {
            const auto samples = views->ListControl().Samples();
            marks.reserve(samples.size());
            for (const GSensorSample& sample : samples)
                marks.push_back({sample.timeMs, sample.eventCode});
        }
        return marks;
    }
    ViewerConfig& Config() override { return panel_.host_.Config(); }
    const IMountTable& Mounts() const override { return mounts_; }
    // Dialogs are parented to the panel's top-level window, not to the panel itself.
    QWidget* DialogParent() override { return panel_.window(); }

    void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override {
        panel_.messages_.ShowMessage(owner, caption, text);
    }
    bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) override {
        // Yes/no questions go through the static desktop helper, not through the panel's
        // messages_.
        return CDesktopExportParts::AskYesNo(owner, caption, text);
    }
    std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                        const QString& startFolder) override {
        return panel_.folders_.ChooseFolder(owner, title, startFolder);
    }
    bool OpenFile(const QString& path) override {
        // Turns the local path into a file URL and returns whatever the desktop opener reports.
        return panel_.urls_.Open(QUrl::fromLocalFile(path));
    }

private:
    CMainBackPanel& panel_;
    SystemMountTable mounts_;
};

} // namespace trevix
