// The map window's commands. The map shows nothing yet, so no command is its own; its commands
// are added here, where the panel already routes to.
#pragma once

#include "app/ui/CommandHandler.h"

namespace trevix {

class CMapCommands final : public ICommandHandler {
public:
    bool Handles(int) const override { return false; }
    void Run(int) override {}
};

} // namespace trevix
