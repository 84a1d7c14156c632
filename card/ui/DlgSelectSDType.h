// The card-type question of the format when the card's size cannot be read: "SD" (a small
// card, FAT), "SDHC" (a large card, FAT32) or "Other Type", which stops the format.
#pragma once

#include <QDialog>

#include <optional>

class QPushButton;

namespace trevix {

class CDlgSelectSDType : public QDialog {
    Q_OBJECT
public:
    enum Answer { kOther = 0, kSd = 1, kSdhc = 2 };

    explicit CDlgSelectSDType(QWidget* parent = nullptr);

    QPushButton* SdButton() const { return sd_; }
    QPushButton* SdhcButton() const { return sdhc_; }
    QPushButton* OtherButton() const { return other_; }

private:
    QPushButton* sd_ = nullptr;
    QPushButton* sdhc_ = nullptr;
    QPushButton* other_ = nullptr;
};

// Asks the card type: true for a large card, false for a small one, nothing when the user
// chose "Other Type" or closed the question.
std::optional<bool> AskLargeCard(QWidget* parent);

} // namespace trevix
