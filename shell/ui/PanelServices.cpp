/*
 * Real folder browser and URL opener, built on QFileDialog and QDesktopServices.
 */
#include "shell/ui/PanelServices.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace trevix {

std::optional<QString> CDialogFolderBrowser::ChooseFolder(QWidget* owner, const QString& title,
                                                          const QString& startFolder) {
    const QString folder = QFileDialog::getExistingDirectory(owner, title, startFolder);
    // Cancelling gives an empty path, which maps to nullopt.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

bool CDesktopUrlOpener::Open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace trevix
