#include "card/ui/CardTools.h"

#include "app/ViewerConfig.h"
#include "card/ui/DlgBackup.h"
#include "card/ui/DlgDelFiles.h"
#include "card/ui/DlgInitData.h"
#include "catalogue/SearchListRows.h"

namespace trevix {

CardInitOutcome CCardTools::InitialiseCard(QWidget* owner, const std::string& root) {
    return later_.InitialiseCard(owner, root);
}

DataInitChoice CCardTools::AskDataInitialisation(QWidget* owner) {
    CDlgInitData dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.Choice();
}

void CCardTools::EmptyFolders(QWidget* owner, std::span<const std::string> folders) {
    CDlgDelFiles dialog({folders.begin(), folders.end()}, owner);
    dialog.exec();
}

bool CCardTools::BackupAll(QWidget* owner, const std::string& root) {
    if (root.empty())
        return false;
    OpenBackup(owner, root, true);
    return true;
}

void CCardTools::Backup(QWidget* owner, const std::string& root) {
    OpenBackup(owner, root, false);
}

void CCardTools::OpenBackup(QWidget* owner, const std::string& root, bool all) {
    const TickedRecordings ticked = all ? TickedRecordings{} : host_.Ticked();
    BackupSetup setup;
    setup.root = root;
    setup.rows = ticked.rows;
    setup.selection.event = ticked.rows[0];
    for (const std::string& first : ticked.rows[1])
        for (std::string& file : NormalGroupFrom(first, ticked.normalList))
            setup.selection.normal.push_back(std::move(file));
    setup.selection.memo = ticked.rows[2];
    setup.selection.log = ticked.rows[3];
    setup.backupAll = all;
    ViewerConfig& config = host_.Config();
    setup.folder = config.BackupFolder();
    setup.messages = &host_.Messages();
    setup.mounts = host_.Mounts();
    setup.chooseFolder = [this](const QString& title, const QString& start) {
        return host_.ChooseFolder(title, start);
    };
    setup.keepFolder = [&config](const std::string& folder) { config.SetBackupFolder(folder); };
    CDlgBackup dialog(std::move(setup), owner);
    dialog.exec();
}

} // namespace trevix
