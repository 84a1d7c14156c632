// The card tools' links to the main panel: the viewer settings, the panel's message boxes and
// folder browser, the mount table, the ticked rows of the file-list window, the catalogue and
// what the card initialisation takes of the viewer.
#pragma once

#include "card/ui/CardTools.h"
#include "catalogue/ui/WndSearch.h"
#include "platform/MountTable.h"
#include "platform/UserFolders.h"
#include "shell/ui/MainBackPanel.h"

#include <QDir>
#include <QMessageBox>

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
    // Returns an empty selection when the file-list window does not exist. Otherwise rows[i] holds
    // the ticked paths of lists[i], so rows[0] is Event, rows[1] Normal, rows[2] Memo and rows[3]
    // Log. normalList takes the Normal list's paths from Paths rather than TickedPaths.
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
    // Builds a fresh snapshot on each call from the panel's model and video standard, the host's
    // configuration, UTC offset and start directory, and the user's folders.
    CardInitViewer InitViewer() override {
        CardInitViewer viewer;
        viewer.modelCode = panel_.CurrentModel();
        viewer.vendor = host_.Config().Vender();
        viewer.utcOffsetSeconds = host_.UtcOffsetSeconds();
        viewer.standard = panel_.ViewerVideoStandard();
        viewer.startDirectory = host_.StartDirectory();
        viewer.documents = DocumentsFolder();
        viewer.home = QDir::homePath().toStdString();
        return viewer;
    }
    // True only when the user presses Ok; Cancel or dismissing the box gives false.
    bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) override {
        return QMessageBox::question(owner, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
               QMessageBox::Ok;
    }
    // The host's Search() can be null while the managers are still being made, and then nothing is
    // cleared.
    void ClearCatalogue() override {
        if (CMgrDBSearch* search = host_.Search())
            search->Clear();
    }
    // As with ClearCatalogue, this does nothing when the search manager is not yet made.
    void SetCardRoot(const std::string& root) override {
        if (CMgrDBSearch* search = host_.Search())
            search->SetRootPath(root);
    }

private:
    CMainBackPanel& panel_;
    IMainPanelHost& host_;
    // Mounts() hands out a pointer to this member, so that pointer is valid only as long as these
    // links exist.
    SystemMountTable mounts_;
};

} // namespace trevix
