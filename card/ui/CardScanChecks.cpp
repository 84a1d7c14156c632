/*
 * Implements the checks a removable card goes through before it is scanned, using the mount table
 * and Qt dialogs owned by the owner widget. They are removability, the crashed-file dialog, an
 * OK/Cancel question and the disk check, which is run only when a device can be found for the
 * root.
 */
#include "card/ui/CardScanChecks.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "card/CardDevice.h"
#include "card/ui/DlgCheckDisk.h"
#include "catalogue/ui/DlgCheckCrash.h"
#include "platform/MountTable.h"

#include <QDir>
#include <QMessageBox>

namespace trevix {
namespace {

std::string HomeFolder() {
    return QDir::homePath().toStdString();
}

} // namespace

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

bool CCardScanChecks::CanCheckDisk(const std::string& root) {
    // The home folder is passed so that a root on the user's own disk yields no device, and so no
    // disk check.
    return FindCardDevice(mounts_, root, HomeFolder()).device.has_value();
}

void CCardScanChecks::RunCheckDisk(const std::string& root) {
    CheckDiskSetup setup;
    setup.root = root;
    setup.home = HomeFolder();
    setup.mounts = &mounts_;
    setup.mounter = &mounter_;
    setup.messages = &messages_;
    setup.caption = caption_;
    CDlgCheckDisk dialog(std::move(setup), &owner_);
    // The flag is raised only while the modal dialog runs and lowered as soon as exec returns.
    if (modalFlag_)
        modalFlag_(true);
    dialog.exec();
    if (modalFlag_)
        modalFlag_(false);
}

} // namespace trevix
