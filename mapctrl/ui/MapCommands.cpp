/*
 * Passes the viewer's map requests to the attached manager; each does nothing while no manager is
 * attached. Attach configures the manager before it builds the window, whose constructor registers
 * the window as the manager's view. Detach destroys the window before it drops the manager.
 */
#include "mapctrl/ui/MapCommands.h"

#include "mapctrl/MgrMapSync.h"

#include <QVBoxLayout>

namespace trevix {

CMapCommands::CMapCommands() = default;

CMapCommands::~CMapCommands() {
    Detach();
}

void CMapCommands::Attach(CMgrMapSync& manager, QWidget& host, MapWindowLinks links, int mapType,
                          const MapTileSettings& tiles) {
    // A second Attach first destroys the previous window, which unregisters itself from its
    // manager.
    Detach();
    manager_ = &manager;
    manager.Configure(mapType, tiles);
    window_ = std::make_unique<CWndGpsMap>(manager, std::move(links), &host);
    window_->setObjectName("WndGpsMap");
    window_->setGeometry(host.rect());
    // A host without a layout gets a margin-free vertical one so the window fills it; a host's own
    // layout is kept.
    if (host.layout() == nullptr) {
        auto* layout = new QVBoxLayout(&host); // owned by the host widget
        layout->setContentsMargins(0, 0, 0, 0);
    }
    host.layout()->addWidget(window_.get());
    window_->show();
}

void CMapCommands::Detach() {
    window_.reset();
    manager_ = nullptr;
}

void CMapCommands::PrepareLoad() {
    if (manager_ != nullptr)
        manager_->CheckMapAvailable();
}

void CMapCommands::AfterRecordingsLoaded() {
    if (manager_ != nullptr)
        manager_->BuildTriggerMarkers();
}

void CMapCommands::ShowForLoad() {
    if (manager_ == nullptr)
        return;
    if (window_)
        window_->Repaint();
    manager_->ShowMapPage();
    if (manager_->MapEnabled()) {
        manager_->SetRouteState(kRouteMarkersPending);
        manager_->WaitMapPageLoaded();
    }
}

void CMapCommands::ShowForLogLoad() {
    if (manager_ == nullptr)
        return;
    // A log list's marker entry is built before the page is shown and waited for, and the first
    // fix is centred only after that.
    manager_->BuildTriggerMarkers();
    ShowForLoad();
    manager_->OnLogListLoaded();
}

void CMapCommands::ShowEmpty() {
    if (manager_ == nullptr)
        return;
    manager_->ClearMarkers();
    manager_->ShowMapPage();
    manager_->SetRouteState(kRouteMarkersPending);
}

void CMapCommands::OnRecordingSelected() {
    if (manager_ != nullptr)
        manager_->OnRecordingSelected();
}

void CMapCommands::Refresh() {
    if (manager_ != nullptr)
        manager_->RefreshMapNow();
}

void CMapCommands::Reset() {
    if (manager_ != nullptr)
        manager_->ClearPosition();
}

} // namespace trevix
