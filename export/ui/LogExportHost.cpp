/*
 * Desktop versions of the log export host's message box, yes/no question, folder browser and file
 * opening, each a thin wrapper over Qt's static dialogs and QDesktopServices.
 */
#include "export/ui/LogExportHost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace trevix {

void CDesktopExportParts::ShowMessage(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox::information(owner, caption, text, QMessageBox::Ok);
}

bool CDesktopExportParts::AskYesNo(QWidget* owner, const QString& caption, const QString& text) {
    // No is the default button, so pressing Enter without choosing answers false.
    return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<QString> CDesktopExportParts::ChooseFolder(QWidget* owner, const QString& title,
                                                         const QString& startFolder) {
    const QString folder =
        QFileDialog::getExistingDirectory(owner, title, startFolder, QFileDialog::ShowDirsOnly);
    // getExistingDirectory returns an empty string on cancel, which becomes nullopt.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool CDesktopExportParts::OpenFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace trevix
