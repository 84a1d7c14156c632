// The card tools the main panel and the settings dialogs start, built on the viewer's message
// boxes, folder browser, mount table and settings. Tools not built yet are handed to a stand-in.
#pragma once

#include "card/ui/CardToolsLauncher.h"

#include <QString>

#include <array>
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

class ICardToolsHost {
public:
    virtual ~ICardToolsHost() = default;
    virtual ViewerConfig& Config() = 0;
    virtual IUserMessages& Messages() = 0;
    virtual const IMountTable* Mounts() const = 0;
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& start) = 0;
    virtual TickedRecordings Ticked() const = 0;
};

class CCardTools final : public ICardToolsLauncher {
public:
    // later stands in for the tools not built yet.
    CCardTools(ICardToolsHost& host, ICardToolsLauncher& later) : host_(host), later_(later) {}

    CardInitOutcome InitialiseCard(QWidget* owner, const std::string& root) override;
    DataInitChoice AskDataInitialisation(QWidget* owner) override;
    bool BackupAll(QWidget* owner, const std::string& root) override;
    void EmptyFolders(QWidget* owner, std::span<const std::string> folders) override;
    void Backup(QWidget* owner, const std::string& root) override;

private:
    // Shows the backup dialog; all ticks "Backup All".
    void OpenBackup(QWidget* owner, const std::string& root, bool all);

    ICardToolsHost& host_;
    ICardToolsLauncher& later_;
};

} // namespace trevix
