// The card tools the settings dialogs start: card initialisation, the data initialisation
// question, the backup of everything on the card and the emptying of recording folders. They
// are built on their own; the dialogs reach them only through this interface.
#pragma once

#include <span>
#include <string>

class QWidget;

namespace trevix {

class ICommandSurroundings;

struct CardInitOutcome {
    bool initialised = false;
    // The card root after the initialisation (the drive it was made on).
    std::string root;
    // The card's configuration was restored from its backup copy; otherwise the dialog reloads
    // the (now missing) settings and saves its defaults.
    bool settingsRestored = false;
};

// What the user ticked in the data initialisation question.
struct DataInitChoice {
    bool deleteRecordedData = false;
    bool initialiseConfiguration = false;
};

class ICardToolsLauncher {
public:
    virtual ~ICardToolsLauncher() = default;
    // "Init SD Card": initialises the card at root.
    virtual CardInitOutcome InitialiseCard(QWidget* owner, const std::string& root) = 0;
    // "Delete Record Data": asks which kinds of data to initialise.
    virtual DataInitChoice AskDataInitialisation(QWidget* owner) = 0;
    // The backup with "Backup All" ticked, before a change that removes recorded data. Returns
    // when the backup dialog has closed; false when no backup could be offered (the settings
    // dialog then stays open and removes nothing).
    virtual bool BackupAll(QWidget* owner, const std::string& root) = 0;
    // Deletes the files of the folders.
    virtual void EmptyFolders(QWidget* owner, std::span<const std::string> folders) = 0;
    // The backup of the main panel: the ticked recordings of the card at root.
    virtual void Backup(QWidget* owner, const std::string& root) = 0;
};

// Until the card tools are built: the initialisation, the data initialisation question and
// the backup tell the user they are not available; folders are emptied at once, without a
// progress window.
class CCardToolsNotAvailable final : public ICardToolsLauncher {
public:
    explicit CCardToolsNotAvailable(ICommandSurroundings& surroundings)
        : surroundings_(surroundings) {}

    CardInitOutcome InitialiseCard(QWidget* owner, const std::string& root) override;
    DataInitChoice AskDataInitialisation(QWidget* owner) override;
    bool BackupAll(QWidget* owner, const std::string& root) override;
    void EmptyFolders(QWidget* owner, std::span<const std::string> folders) override;
    void Backup(QWidget* owner, const std::string& root) override;

private:
    void Refuse(const char* key, const char* englishCaption);

    ICommandSurroundings& surroundings_;
};

} // namespace trevix
