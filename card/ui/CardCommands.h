// The card tools: backup, the recorder settings and the card initialisation. Each refuses with
// its message when there is no card or a card it cannot serve; past the checks Setup opens the
// settings dialog of the current model, and the tools not built yet tell the user so.
#pragma once

#include "app/ui/CommandHandler.h"
#include "card/RecorderSettings.h"
#include "card/ui/CardToolsLauncher.h"

#include <cstdint>
#include <string>

class QWidget;

namespace trevix {

class CMgrDBSearch;
class ISettingsDialogHost;

// What the card tools reach of the viewer besides the surroundings.
class ICardCommandHost {
public:
    virtual ~ICardCommandHost() = default;
    // The catalogue manager; null until the frame has made it.
    virtual CMgrDBSearch* Search() = 0;
    // The root is the mount point of a removable card.
    virtual bool IsRemovableCard(const std::string& root) = 0;
    // The model code of the viewer setting CurrentModel, read from the settings file.
    virtual int CurrentModel() = 0;
    // The viewer's own video standard, for a card without one.
    virtual VideoStandard ViewerVideoStandard() = 0;
    // The main frame's offset from UTC in seconds, east positive.
    virtual int UtcOffsetSeconds() = 0;
    // What the settings dialogs reach of the viewer, and their owner.
    virtual ISettingsDialogHost& SettingsDialogHost() = 0;
    virtual QWidget* DialogParent() = 0;
    virtual void RedrawMainWindow() = 0;
};

class CCardCommands final : public ICommandHandler {
public:
    // Cards below this size (MB) are refused by the card tools.
    static constexpr std::uint64_t kMinCardMegabytes = 1500;

    CCardCommands(ICommandSurroundings& surroundings, ICardCommandHost& host)
        : surroundings_(surroundings), host_(host), notAvailable_(surroundings) {}

    // The card tools the settings dialogs start; until they are set, the stand-in that tells
    // the user they are not available.
    void SetCardTools(ICardToolsLauncher* tools) { tools_ = tools; }

    bool Handles(int commandId) const override;
    void Run(int commandId) override;

private:
    ICardToolsLauncher& Tools() { return tools_ != nullptr ? *tools_ : notAvailable_; }
    void Backup();
    void DeviceSetting();
    void OpenSettingsDialog(const std::string& root);
    void InitialiseCard();
    // True when the refusal of a card too small was shown.
    bool RefuseSmallCard(const std::string& root, const QString& caption);

    ICommandSurroundings& surroundings_;
    ICardCommandHost& host_;
    CCardToolsNotAvailable notAvailable_;
    ICardToolsLauncher* tools_ = nullptr;
};

} // namespace trevix
