// The export commands: save images as JPEG, save as AVI, convert the log to KML and print
// images. Each refuses with its message when there is nothing to export; past the checks each runs
// its dialogs (without its host the command tells the user it is not available).
#pragma once

#include "app/ui/CommandHandler.h"
#include "export/ui/AviExport.h"
#include "export/ui/JpegExport.h"
#include "export/ui/PrintImages.h"

#include <optional>

namespace trevix {

class ILogExportHost;

class CExportCommands final : public ICommandHandler {
public:
    explicit CExportCommands(ICommandSurroundings& surroundings) : surroundings_(surroundings) {}

    // Where the JPEG export finds the recording, the memos and the dialogs' services; without
    // one the Save Jpeg command stops after its refusals.
    void SetJpegHost(IJpegExportHost* host);
    // The same for Save AVI.
    void SetAviHost(IAviExportHost* host);
    // The same for Print.
    void SetPrintHost(IPrintHost* host);

    bool Handles(int commandId) const override;
    void Run(int commandId) override;

    // What the log export reaches of the viewer; null until the panel sets it.
    void SetLogExportHost(ILogExportHost* host) { logExportHost_ = host; }

private:
    // The refusals the picture and AVI exports share; true when one was shown.
    bool RefuseEmptyExport(const QString& caption);
    void SaveJpeg();
    void SaveAvi();
    void PrintImages();
    void ConvertKml();

    ICommandSurroundings& surroundings_;
    ILogExportHost* logExportHost_ = nullptr;
    std::optional<CJpegExport> jpeg_;
    std::optional<CAviExport> avi_;
    std::optional<CPrintImages> print_;
};

} // namespace trevix
