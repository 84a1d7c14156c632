// The settings dialogs' links to the main panel: its message boxes, the card's drive, playback,
// the file lists and the catalogue's car-pulse setting.
#pragma once

#include "card/ui/SettingsDialogHost.h"
#include "catalogue/MgrDBSearch.h"
#include "shell/ui/MainBackPanel.h"

namespace trevix {

// Adapter that serves the settings dialogs through ISettingsDialogHost from the panel's members
// and host; it keeps a reference, so the panel must outlive it.
class CMainBackPanel::SettingsLinks final : public ISettingsDialogHost {
public:
    explicit SettingsLinks(CMainBackPanel& panel) : panel_(panel) {}

    void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override {
        panel_.messages_.ShowMessage(owner, caption, text);
    }
    QMessageBox::StandardButton Ask(QWidget* owner, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons) override {
        // Calls QMessageBox directly, not the panel's messages_, and returns the button that was
        // pressed.
        return QMessageBox::question(owner, caption, text, buttons);
    }
    bool IsRemovableCard(const std::string& root) override {
        return panel_.host_.IsRemovableCard(root);
    }
    void StopPlayback() override { panel_.StopPlayback(true); }
    // Empties only the event and normal lists, leaving the memo list as it is; does nothing
    // without a search view.
    void EmptyRecordingLists() override {
        if (ISearchView* view = panel_.SearchView()) {
            view->FillList(SearchList::Event, {});
            view->FillList(SearchList::Normal, {});
        }
    }
    // Both catalogue calls do nothing when the host has no catalogue.
    void ClearCatalogue() override {
        if (CMgrDBSearch* search = panel_.host_.Search())
            search->Clear();
    }
    void SetCarPulseType(int carPulseType) override {
        if (CMgrDBSearch* search = panel_.host_.Search())
            search->SetCarPulseType(carPulseType);
    }

private:
    CMainBackPanel& panel_;
};

} // namespace trevix
