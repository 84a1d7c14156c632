// The card tools' links to the main panel: the viewer settings, the panel's message boxes and
// folder browser, the mount table and the ticked rows of the file-list window.
#pragma once

#include "card/ui/CardTools.h"
#include "catalogue/ui/WndSearch.h"
#include "platform/MountTable.h"
#include "shell/ui/MainBackPanel.h"

namespace trevix {

class CMainBackPanel::CardToolsLinks final : public ICardToolsHost {
public:
    CardToolsLinks(CMainBackPanel& panel, IMainPanelHost& host) : panel_(panel), host_(host) {}

    ViewerConfig& Config() override { return host_.Config(); }
    IUserMessages& Messages() override { return panel_.messages_; }
    const IMountTable* Mounts() const override { return &mounts_; }
    std::optional<QString> ChooseFolder(const QString& title, const QString& start) override {
        return panel_.folders_.ChooseFolder(&panel_, title, start);
    }
    TickedRecordings Ticked() const override {
        TickedRecordings ticked;
        const CWndSearch* window = panel_.searchWindow_;
        if (window == nullptr)
            return ticked;
        const std::array lists{SearchList::Event, SearchList::Normal, SearchList::Memo,
                               SearchList::Log};
        for (std::size_t list = 0; list < lists.size(); ++list)
            ticked.rows[list] = window->TickedPaths(lists[list]);
        ticked.normalList = window->Paths(SearchList::Normal);
        return ticked;
    }

private:
    CMainBackPanel& panel_;
    IMainPanelHost& host_;
    SystemMountTable mounts_;
};

} // namespace trevix
