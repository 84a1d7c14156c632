// The log list's graph samples with the phases of the card's preview (channel 0, normal then
// event folder), loaded at once as the viewer's log load does in the background.
#pragma once

#include "recorder/InfoLogFile.h"
#include "telemetry/GSensorSample.h"

#include <span>
#include <string>
#include <vector>

namespace trevix::tool {

std::vector<GSensorSample> LogSamplesWithPhases(const std::string& root,
                                                std::span<const CInfoLogFile> logs);

} // namespace trevix::tool
