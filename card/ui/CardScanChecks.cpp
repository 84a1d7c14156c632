#include "card/ui/CardScanChecks.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/UserMessages.h"
#include "catalogue/ui/DlgCheckCrash.h"
#include "platform/MountTable.h"
#include "platform/TraceLog.h"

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
    TRACE("Check disk of %s is not available", root.c_str());
    messages_.ShowMessage(&owner_, caption_,
                          LangText("Message", kNotAvailableKey, kNotAvailableDefault));
}

} // namespace trevix
