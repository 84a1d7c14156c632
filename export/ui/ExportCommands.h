// The export commands: save images as JPEG, save as AVI, convert the log to KML and print
// images. Each refuses with its message when there is nothing to export; the log conversion then
// runs its dialog, the other exports are not built yet, which the user is told.
#pragma once

#include "app/ui/CommandHandler.h"

namespace trevix {

class ILogExportHost;

class CExportCommands final : public ICommandHandler {
public:
    explicit CExportCommands(ICommandSurroundings& surroundings) : surroundings_(surroundings) {}

    bool Handles(int commandId) const override;
    void Run(int commandId) override;

    // What the log export reaches of the viewer; null until the panel sets it.
    void SetLogExportHost(ILogExportHost* host) { logExportHost_ = host; }

private:
    // The refusals the picture and AVI exports share; true when one was shown.
    bool RefuseEmptyExport(const QString& caption);
    void SaveImages(const QString& caption);
    void PrintImages();
    void ConvertKml();

    ICommandSurroundings& surroundings_;
    ILogExportHost* logExportHost_ = nullptr;
};

} // namespace trevix
