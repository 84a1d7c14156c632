// The export commands: save images as JPEG, save as AVI, convert the log to KML and print
// images. Each refuses with its message when there is nothing to export; past the checks Save
// Jpeg runs the JPEG export, and an export not built yet tells the user so.
#pragma once

#include "app/ui/CommandHandler.h"
#include "export/ui/JpegExport.h"

#include <optional>

namespace trevix {

class CExportCommands final : public ICommandHandler {
public:
    explicit CExportCommands(ICommandSurroundings& surroundings) : surroundings_(surroundings) {}

    // Where the JPEG export finds the recording, the memos and the dialogs' services; without
    // one the Save Jpeg command stops after its refusals.
    void SetJpegHost(IJpegExportHost* host);

    bool Handles(int commandId) const override;
    void Run(int commandId) override;

private:
    // The refusals the picture and AVI exports share; true when one was shown.
    bool RefuseEmptyExport(const QString& caption);
    void SaveImages(const QString& caption);
    void SaveJpeg();
    void PrintImages();
    void ConvertKml();

    ICommandSurroundings& surroundings_;
    std::optional<CJpegExport> jpeg_;
};

} // namespace trevix
