// The file list's line about damaged files: the summary of what a scan or a load had to make up
// for, a Details button and, for a card the disk check can repair, a Check Disk button. It stays
// until the next scan; nothing waits for it.
#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QPushButton;

namespace trevix {

class CDamageLine : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit CDamageLine(QWidget* parent = nullptr);

    // Shows summary (hidden when it is empty), with the Check Disk button when canCheckDisk.
    void ShowSummary(const std::string& summary, bool canCheckDisk);

    QLabel* Text() const { return text_; }
    QPushButton* DetailsButton() const { return details_; }
    QPushButton* CheckDiskButton() const { return checkDisk_; }

signals:
    void detailsRequested();
    void checkDiskRequested();

private:
    QLabel* text_ = nullptr;
    QPushButton* details_ = nullptr;
    QPushButton* checkDisk_ = nullptr;
};

} // namespace trevix
