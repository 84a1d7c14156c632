/*
 * Implements the launcher used while no card tools are set: initialisation, the data question and
 * both backups show a not-available message and return their default results, while folders are
 * emptied directly.
 */
#include "card/ui/CardToolsLauncher.h"

#include "app/ui/CommandHandler.h"
#include "card/RecordedData.h"
#include "platform/TraceLog.h"

namespace trevix {

void CCardToolsNotAvailable::Refuse(const char* key, const char* englishCaption) {
    surroundings_.ShowNotAvailable(LangText("GUI", key, englishCaption));
}

CardInitOutcome CCardToolsNotAvailable::InitialiseCard(QWidget*, const std::string&) {
    Refuse("InitSDCard", "Init SD Card");
    return {};
}

DataInitChoice CCardToolsNotAvailable::AskDataInitialisation(QWidget*) {
    Refuse("InitialData", "Initialize Data");
    return {};
}

bool CCardToolsNotAvailable::BackupAll(QWidget*, const std::string&) {
    Refuse("Backup", "Backup");
    return false;
}

void CCardToolsNotAvailable::Backup(QWidget*, const std::string&) {
    Refuse("Backup", "Backup");
}

void CCardToolsNotAvailable::EmptyFolders(QWidget*, std::span<const std::string> folders) {
    // Files that cannot be deleted are only counted into the trace log; the user is not told.
    if (const int failures = DeleteFilesIn(folders); failures > 0)
        TRACE("%d recorded files could not be deleted", failures);
}

} // namespace trevix
