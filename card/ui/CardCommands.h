// The card tools: backup, the recorder settings and the card initialisation. Each refuses with
// its message when there is no card or a card it cannot serve; past the checks the tool itself
// is not built yet, which the user is told.
#pragma once

#include "app/ui/CommandHandler.h"

#include <cstdint>
#include <string>

namespace trevix {

class CMgrDBSearch;

// What the card tools reach of the viewer besides the surroundings.
class ICardCommandHost {
public:
    virtual ~ICardCommandHost() = default;
    // The catalogue manager; null until the frame has made it.
    virtual CMgrDBSearch* Search() = 0;
    // The root is the mount point of a removable card.
    virtual bool IsRemovableCard(const std::string& root) = 0;
};

class CCardCommands final : public ICommandHandler {
public:
    // Cards below this size (MB) are refused by the card tools.
    static constexpr std::uint64_t kMinCardMegabytes = 1500;

    CCardCommands(ICommandSurroundings& surroundings, ICardCommandHost& host)
        : surroundings_(surroundings), host_(host) {}

    bool Handles(int commandId) const override;
    void Run(int commandId) override;

private:
    void Backup();
    void DeviceSetting();
    void InitialiseCard();
    // True when the refusal of a card too small was shown.
    bool RefuseSmallCard(const std::string& root, const QString& caption);

    ICommandSurroundings& surroundings_;
    ICardCommandHost& host_;
};

} // namespace trevix
