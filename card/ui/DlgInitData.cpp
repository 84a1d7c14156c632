/*
 * Builds the initialise-data question as two ticked checkboxes above an OK/Cancel box in a
 * vertical layout; after exec the caller reads both boxes through Choice.
 */
#include "card/ui/DlgInitData.h"

#include "app/ui/CommandHandler.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <memory>

namespace trevix {

CDlgInitData::CDlgInitData(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InitialData"));
    setWindowTitle(LangText("GUI", "InitialData", "Initialize Data"));
    auto layout = std::make_unique<QVBoxLayout>();
    auto recordedData =
        std::make_unique<QCheckBox>(LangText("GUI", "RecDataDelete", "Delete Record Data"));
    auto configuration = std::make_unique<QCheckBox>(
        LangText("GUI", "InitialConfigFile", "Initialize configuration file"));
    recordedData->setObjectName(QStringLiteral("RecDataDelete"));
    configuration->setObjectName(QStringLiteral("InitialConfigFile"));
    recordedData->setChecked(true);
    configuration->setChecked(true);
    auto buttons =
        std::make_unique<QDialogButtonBox>(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons.get(), &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons.get(), &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Raw pointers are taken before release. Once the layout is set the widgets belong to the
    // dialog, so these pointers stay valid as long as the dialog does.
    recordedData_ = recordedData.get();
    configuration_ = configuration.get();
    layout->addWidget(recordedData.release()); // owned by the dialog through the layout
    layout->addWidget(configuration.release());
    layout->addWidget(buttons.release());
    setLayout(layout.release());
}

DataInitChoice CDlgInitData::Choice() const {
    // Returns the boxes' current states, recorded data first and configuration second; it reads
    // them the same way after Cancel, so the caller must check the exec result itself.
    return {recordedData_->isChecked(), configuration_->isChecked()};
}

} // namespace trevix
