// The export commands: save images as JPEG, save as AVI, convert the log to KML and print
// images. Each refuses with its message when there is nothing to export; past the checks the
// export itself is not built yet, which the user is told.
#pragma once

#include "app/ui/CommandHandler.h"

namespace trevix {

class CExportCommands final : public ICommandHandler {
public:
    explicit CExportCommands(ICommandSurroundings& surroundings) : surroundings_(surroundings) {}

    bool Handles(int commandId) const override;
    void Run(int commandId) override;

private:
    // The refusals the picture and AVI exports share; true when one was shown.
    bool RefuseEmptyExport(const QString& caption);
    void SaveImages(const QString& caption);
    void PrintImages();
    void ConvertKml();

    ICommandSurroundings& surroundings_;
};

} // namespace trevix
