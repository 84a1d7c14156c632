/*
 * Shows the viewer's messages as modal information boxes with a single OK button.
 */
#include "app/ui/UserMessages.h"

#include <QMessageBox>

namespace trevix {

void CMessageBoxes::ShowMessage(QWidget* owner, const QString& caption, const QString& text) {
    QMessageBox::information(owner, caption, text, QMessageBox::Ok);
}

} // namespace trevix
