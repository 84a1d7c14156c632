// The data initialisation question of "Delete Record Data": which kinds of data to initialise,
// the recorded data and the configuration file, both ticked when it opens.
#pragma once

#include "card/ui/CardToolsLauncher.h"

#include <QDialog>

class QCheckBox;

namespace trevix {

class CDlgInitData : public QDialog {
    Q_OBJECT
public:
    explicit CDlgInitData(QWidget* parent = nullptr);

    // The boxes' states; what the caller reads after OK.
    DataInitChoice Choice() const;

    QCheckBox* RecordedDataBox() const { return recordedData_; }
    QCheckBox* ConfigurationBox() const { return configuration_; }

private:
    QCheckBox* recordedData_ = nullptr;
    QCheckBox* configuration_ = nullptr;
};

} // namespace trevix
