/*
 * Builds the log list's G-sensor samples, then loads the card's channel 0 preview at once by
 * starting it and blocking on WaitForLoad, and assigns the samples' phases from that preview
 * before returning them.
 */
#include "tools/trevix-tool/LogPhases.h"

#include "recorder/LogPreviewInfo.h"
#include "telemetry/GSensorSamples.h"

#include <chrono>

namespace trevix::tool {

std::vector<GSensorSample> LogSamplesWithPhases(const std::string& root,
                                                std::span<const CInfoLogFile> logs) {
    std::vector<GSensorSample> samples = LogListSamples(logs);
    CLogPreviewInfo preview(0, std::chrono::milliseconds(0));
    CBasicLoadProgress progress;
    preview.StartLoad(&progress, root, kLogPreviewKinds, {}, {});
    preview.WaitForLoad();
    AssignLogPhases(samples, preview);
    return samples;
}

} // namespace trevix::tool
