#include "card/ui/CardScanChecks.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "card/ui/DlgCheckDisk.h"
#include "catalogue/ui/DlgCheckCrash.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QMessageBox>

namespace trevix {

bool CCardScanChecks::IsRemovable(const std::string& root) {
    return IsRemovableCardRoot(mounts_, root);
}

bool CCardScanChecks::CheckCrashedFiles(const std::string& root) {
    return CDlgCheckCrash::CheckCard(root, &owner_);
}

bool CCardScanChecks::AskOkCancel(const std::string& text) {
    return QMessageBox::question(&owner_, caption_, QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void CCardScanChecks::RunCheckDisk(const std::string& root) {
    CheckDiskSetup setup;
    setup.root = root;
    setup.home = QDir::homePath().toStdString();
    setup.mounts = &mounts_;
    setup.mounter = &mounter_;
    setup.messages = &messages_;
    setup.caption = caption_;
    CDlgCheckDisk dialog(std::move(setup), &owner_);
    dialog.exec();
}

} // namespace trevix
