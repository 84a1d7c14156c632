// The Save AVI command past its refusals: the AVI dialog for the current recording or for the
// log's preview video, and the conversion of the ticked memos into one-picture AVI files.
#pragma once

#include "export/AviExport.h"
#include "export/ui/AviOsdOverlay.h"

#include <array>
#include <atomic>
#include <functional>
#include <string_view>

namespace trevix {

class IAviExportHost;

class CAviExport {
public:
    explicit CAviExport(IAviExportHost& host) : host_(host) {}

    // The span of the current recording (Event and Normal lists).
    void SaveRecording(bool normalList);
    // The log's preview video (Log list).
    void SaveLogPreview();
    // Each ticked memo (Memo list).
    void ConvertMemos();

private:
    struct Span {
        std::int64_t firstMs, lastMs, fromMs, toMs;
    };
    using Run = std::function<AviExportOutcome(const AviExportChoice&, const AviExportTools&,
                                               const std::atomic<bool>&)>;
    void RunDialog(const Span& span, int rateItems, std::array<bool, 4> cameras, Run run);
    AviExportTools Tools();
    bool TrueColour() const;
    void ShowMessage(std::string_view key, std::string_view englishDefault);

    IAviExportHost& host_;
    CAviOsdOverlay overlay_;
};

} // namespace trevix
