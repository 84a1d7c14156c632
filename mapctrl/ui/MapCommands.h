// The map's handler: what the rest of the viewer asks of the map (the loads, the recording
// selection, refreshes after seeks, the reset), turned into the map manager's steps in the order
// the loads need them. The map has no panel command of its own; it is one of the panel's command
// handlers so that any it gets are routed here.
#pragma once

#include "app/ui/CommandHandler.h"
#include "mapctrl/ui/WndGpsMap.h"

#include <memory>

class QWidget;

namespace trevix {

class CMgrMapSync;

class CMapCommands final : public ICommandHandler {
public:
    CMapCommands();
    ~CMapCommands() override;
    CMapCommands(const CMapCommands&) = delete;
    CMapCommands& operator=(const CMapCommands&) = delete;

    bool Handles(int) const override { return false; }
    void Run(int) override {}

    // Puts the map window into host (filling it) and gives it manager's page; the manager is
    // configured from mapType and tiles.
    void Attach(CMgrMapSync& manager, QWidget& host, MapWindowLinks links, int mapType,
                const MapTileSettings& tiles);
    // Removes the window; the manager may go afterwards.
    void Detach();
    CWndGpsMap* Window() { return window_.get(); }

    // Before a load: whether the map can be used.
    void PrepareLoad();
    // Event and normal loads: the trigger markers of the loaded list.
    void AfterRecordingsLoaded();
    // After the first recording became current: the page shown and, for a usable map, waited
    // for.
    void ShowForLoad();
    // A log load: one marker entry without a point, the page, and the first fix in the centre.
    void ShowForLogLoad();
    // A memo: no markers, the page.
    void ShowEmpty();
    // A recording became current.
    void OnRecordingSelected();
    // After a seek, step or jump: the map follows while the page is ready.
    void Refresh();
    // The viewer was reset: no position, no markers, no route.
    void Reset();

private:
    CMgrMapSync* manager_ = nullptr;
    std::unique_ptr<CWndGpsMap> window_;
};

} // namespace trevix
