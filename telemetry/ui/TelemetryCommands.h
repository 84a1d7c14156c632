// The G-sensor graph commands: zoom in and out, the default graph and the four scales, applied
// to the G-sensor window's graph and the pane panel's.
#pragma once

#include "app/ui/CommandHandler.h"

namespace trevix {

// A G-sensor graph control (the G-sensor window's and the pane panel's).
class IGraphCommands {
public:
    virtual ~IGraphCommands() = default;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void SetScale(int scale) = 0; // 1 ... 4: +-1 ... +-4 g
    virtual void ClearSamples() = 0;
};

class CTelemetryCommands final : public ICommandHandler {
public:
    explicit CTelemetryCommands(const ICommandSurroundings& surroundings)
        : surroundings_(surroundings) {}

    // Either may be null: that graph is not there.
    void SetGraphs(IGraphCommands* windowGraph, IGraphCommands* paneGraph);
    void ClearGraphs();

    bool Handles(int commandId) const override;
    // Zoom and the default graph need recordings or log files loaded; the scales always apply.
    bool Enabled(int commandId) const override;
    void Run(int commandId) override;

private:
    void ScaleGraphs(int scale);
    void ZoomGraphs(bool in);

    const ICommandSurroundings& surroundings_;
    IGraphCommands* windowGraph_ = nullptr;
    IGraphCommands* paneGraph_ = nullptr;
};

} // namespace trevix
