/*
 * Sends the zoom, default-graph and scale commands to up to two graphs, the window's and then the
 * pane's, skipping a null one. Enabled asks the surroundings for the current counts only for zoom
 * and the default graph.
 */
#include "telemetry/ui/TelemetryCommands.h"

#include "app/CommandIds.h"
#include "telemetry/GraphRules.h"

namespace trevix {

using namespace cmd;

// Keeps the raw pointers without owning them, so they must be replaced before either graph is
// destroyed.
void CTelemetryCommands::SetGraphs(IGraphCommands* windowGraph, IGraphCommands* paneGraph) {
    windowGraph_ = windowGraph;
    paneGraph_ = paneGraph;
}

void CTelemetryCommands::ClearGraphs() {
    for (IGraphCommands* graph : {windowGraph_, paneGraph_})
        if (graph != nullptr)
            graph->ClearSamples();
}

bool CTelemetryCommands::Handles(int id) const {
    switch (id) {
    case kZoomIn:
    case kZoomOut:
    case kDefaultGraph:
    case kMenuScale1:
    case kMenuScale2:
    case kMenuScale3:
    case kMenuScale4:
        return true;
    default:
        return false;
    }
}

// Every other id, handled here or not, reports enabled.
bool CTelemetryCommands::Enabled(int id) const {
    if (id != kZoomIn && id != kZoomOut && id != kDefaultGraph)
        return true;
    const CommandFacts facts = surroundings_.Facts();
    return GraphZoomApplies(facts.recordingCount, facts.logFileCount);
}

void CTelemetryCommands::Run(int id) {
    switch (id) {
    case kZoomIn:
    case kZoomOut:
        ZoomGraphs(id == kZoomIn);
        break;
    // The default graph is scale 2, the same as kMenuScale2.
    case kDefaultGraph:
    case kMenuScale2:
        ScaleGraphs(2);
        break;
    case kMenuScale1:
        ScaleGraphs(1);
        break;
    case kMenuScale3:
        ScaleGraphs(3);
        break;
    case kMenuScale4:
        ScaleGraphs(4);
        break;
    default:
        break;
    }
}

void CTelemetryCommands::ScaleGraphs(int scale) {
    for (IGraphCommands* graph : {windowGraph_, paneGraph_})
        if (graph != nullptr)
            graph->SetScale(scale);
}

void CTelemetryCommands::ZoomGraphs(bool in) {
    for (IGraphCommands* graph : {windowGraph_, paneGraph_}) {
        if (graph == nullptr)
            continue;
        if (in)
            graph->ZoomIn();
        else
            graph->ZoomOut();
    }
}

} // namespace trevix
