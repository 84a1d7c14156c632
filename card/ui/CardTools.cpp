/*
 * Carries out card initialisation, the data initialisation question, folder emptying and the two
 * backups through modal dialogs. The host supplies messages, the mount table, the viewer's
 * settings and the ticked rows. Initialisation keeps copies of the card's configuration, formats
 * the card's device and then completes the card from those copies. The backups fill a BackupSetup
 * and show the backup dialog.
 */
#include "card/ui/CardTools.h"

#include "app/ViewerConfig.h"
#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "card/CardInit.h"
#include "card/ui/DlgBackup.h"
#include "card/ui/DlgDelFiles.h"
#include "card/ui/DlgFormatSD.h"
#include "card/ui/DlgInitData.h"
#include "catalogue/SearchListRows.h"

namespace trevix {

void CCardTools::Tell(QWidget* owner, const char* key, const char* englishDefault) {
    host_.Messages().ShowMessage(owner, LangText("GUI", "Setting", "Setting"),
                                 LangText("Message", key, englishDefault));
}

CardInitOutcome CCardTools::InitialiseCard(QWidget* owner, const std::string& root) {
    if (!host_.AskOkCancel(owner, LangText("GUI", "Setting", "Setting"),
                           LangText("Message", "InitSDCard", "Format and Init SD Card ?")))
        return {};
    const CardInitViewer viewer = host_.InitViewer();
    // Only the card's own removable device is ever formatted.
    const CardDeviceDecision decision = host_.Mounts() != nullptr
                                            ? FindCardDevice(*host_.Mounts(), root, viewer.home)
                                            : CardDeviceDecision{};
    if (!decision.device) {
        Tell(owner, "NotSDDrive", "Not SD Card Drive");
        return {};
    }
    // The copies go to the documents folder, or to the home folder when no documents folder is
    // given.
    const std::filesystem::path keep =
        viewer.documents.empty() ? std::filesystem::path(viewer.home) : viewer.documents;
    const ConfigurationCopies copies = KeepConfigurationCopies(root, keep, true);
    // The catalogue lets go of the card's files before the format dialog can touch the card.
    host_.ClearCatalogue();

    FormatSetup setup;
    setup.card = *decision.device;
    setup.mounter = &mounter_;
    setup.messages = &host_.Messages();
    setup.modelCode = viewer.modelCode;
    // Restoring from the backup copy is offered by default only when the copy's version id equals
    // the one expected for the viewer's model.
    setup.backupDefault = copies.versionId == std::to_string(ExpectedVersionId(viewer.modelCode));
    CDlgFormatSD dialog(std::move(setup), owner);
    // On a cancelled format the kept copies are deleted and nothing else is done; the catalogue
    // stays cleared.
    if (dialog.exec() != QDialog::Accepted) {
        DeleteConfigurationCopies(copies);
        return {};
    }
    host_.SetCardRoot(root);
    CardInitContext context;
    context.root = root;
    context.modelCode = viewer.modelCode;
    context.startDirectory = viewer.startDirectory;
    context.vendor = viewer.vendor;
    context.utcOffsetSeconds = viewer.utcOffsetSeconds;
    context.standard = viewer.standard;
    const bool restored = CompleteCardInitialisation(context, copies, dialog.BackupChosen());
    // The success message appears whether or not the settings were restored; settingsRestored
    // tells the caller which.
    Tell(owner, "InitSDCardOK", "SD Card Init OK");
    return {true, root, restored};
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
    // An empty root returns false, which keeps the settings dialog open without removing anything.
    if (root.empty())
        return false;
    OpenBackup(owner, root, true);
    return true;
}

void CCardTools::Backup(QWidget* owner, const std::string& root) {
    OpenBackup(owner, root, false);
}

void CCardTools::OpenBackup(QWidget* owner, const std::string& root, bool all) {
    // With all set, the ticked rows are ignored and every list of the setup stays empty.
    const TickedRecordings ticked = all ? TickedRecordings{} : host_.Ticked();
    BackupSetup setup;
    setup.root = root;
    setup.rows = ticked.rows;
    setup.selection.event = ticked.rows[0];
    // Each ticked normal row stands for its whole group, taken from the normal list by
    // NormalGroupFrom, so one tick may add several files.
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
    // The callbacks capture this, owner and config by reference; they stay valid because exec runs
    // the dialog inside this call.
    setup.chooseFolder = [this](const QString& title, const QString& start) {
        return host_.ChooseFolder(title, start);
    };
    setup.askReplace = [this, owner](const QString& text) {
        return host_.AskOkCancel(owner, LangText("GUI", "Backup", "Backup"), text);
    };
    setup.keepFolder = [&config](const std::string& folder) { config.SetBackupFolder(folder); };
    CDlgBackup dialog(std::move(setup), owner);
    dialog.exec();
}

} // namespace trevix
