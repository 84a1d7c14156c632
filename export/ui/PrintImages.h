// The Print command past its refusals: the screen images taken, the JPEG dialog in print mode
// for the cameras, the span and the rate, then the print preview of the chosen pictures (with a
// log's report pages).
#pragma once

#include "export/PrintPage.h"
#include "export/ui/DlgPrintPreview.h"
#include "export/ui/PrintHost.h"

#include <memory>
#include <vector>

namespace trevix {

struct SaveJpegChoice;

class CPrintImages {
public:
    explicit CPrintImages(IPrintHost& host) : host_(host) {}

    // Runs the command for the loaded list kind.
    void Run();

    // The print job and its picture source for a choice of the JPEG dialog; the source stays
    // valid while the host's loaded data do.
    struct Prepared {
        PrintJob job;
        std::unique_ptr<IPrintPictures> pictures;
        std::vector<LogSample> logSamples; // the GPS times of a log's pictures
    };
    Prepared Prepare(const SaveJpegChoice& choice, const PrintScreenImages& screens) const;

    // What the preview needs of the viewer.
    PrintPreviewSetup PreviewSetup() const;

private:
    IPrintHost& host_;
};

} // namespace trevix
