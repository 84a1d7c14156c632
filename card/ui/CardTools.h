// The card tools the main panel and the settings dialogs start, built on the viewer's message
// boxes, folder browser, mount table and settings.
#pragma once

#include "card/CheckDisk.h"
#include "card/RecorderSettings.h"
#include "card/ui/CardToolsLauncher.h"

#include <QString>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trevix {

class IMountTable;
class IUserMessages;
class ViewerConfig;

// The ticked rows of the file-list window's four lists (event, normal, memo, log), and the
// normal list in its order, of which a ticked normal row takes its group.
struct TickedRecordings {
    std::array<std::vector<std::string>, 4> rows;
    std::vector<std::string> normalList;
};

// What the card initialisation takes from the viewer.
struct CardInitViewer {
    int modelCode = 21;
    int vendor = 1;
    int utcOffsetSeconds = 0;
    VideoStandard standard = VideoStandard::Ntsc;
    std::filesystem::path startDirectory;
    std::filesystem::path documents; // where the configuration copies are kept
    std::string home;                // the user's home, which the card must not carry
};

class ICardToolsHost {
public:
    virtual ~ICardToolsHost() = default;
    virtual ViewerConfig& Config() = 0;
    virtual IUserMessages& Messages() = 0;
    virtual const IMountTable* Mounts() const = 0;
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& start) = 0;
    virtual TickedRecordings Ticked() const = 0;
    virtual CardInitViewer InitViewer() = 0;
    virtual bool AskOkCancel(QWidget* owner, const QString& caption, const QString& text) = 0;
    // Closes every card file the catalogue holds, and later makes root its card root.
    virtual void ClearCatalogue() = 0;
    virtual void SetCardRoot(const std::string& root) = 0;
};

class CCardTools final : public ICardToolsLauncher {
public:
    explicit CCardTools(ICardToolsHost& host) : host_(host) {}

    CardInitOutcome InitialiseCard(QWidget* owner, const std::string& root) override;
    DataInitChoice AskDataInitialisation(QWidget* owner) override;
    bool BackupAll(QWidget* owner, const std::string& root) override;
    void EmptyFolders(QWidget* owner, std::span<const std::string> folders) override;
    void Backup(QWidget* owner, const std::string& root) override;

private:
    // Shows the backup dialog; all ticks "Backup All".
    void OpenBackup(QWidget* owner, const std::string& root, bool all);

    void Tell(QWidget* owner, const char* key, const char* englishDefault);

    ICardToolsHost& host_;
    CSystemCardMounter mounter_;
};

} // namespace trevix
