#include "catalogue/ui/DlgDamagedFiles.h"

#include "app/ui/CommandHandler.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace trevix {

CDlgDamagedFiles::CDlgDamagedFiles(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("DamagedFiles"));
    setWindowTitle(LangText("GUI", "DamageListTitle", "Damaged files"));
    setModal(false);
    resize(680, 260); // wide enough for a card path and what was done

    auto* layout = new QVBoxLayout(this); // owned by the dialog
    list_ = new QListWidget(this);        // owned by the dialog
    list_->setObjectName(QStringLiteral("DamagedFileList"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this); // owned by the dialog
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

void CDlgDamagedFiles::SetLines(const std::vector<std::string>& lines) {
    list_->clear();
    for (const std::string& line : lines)
        list_->addItem(QString::fromStdString(line));
}

} // namespace trevix
