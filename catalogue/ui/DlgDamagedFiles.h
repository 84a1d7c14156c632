// The details of the file list's line about damaged files: every damaged file with what was done
// about it. The window stays open beside the viewer and is refilled by the next report.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;

namespace trevix {

class CDlgDamagedFiles : public QDialog {
    Q_OBJECT
public:
    explicit CDlgDamagedFiles(QWidget* parent = nullptr);

    void SetLines(const std::vector<std::string>& lines);
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_ = nullptr;
};

} // namespace trevix
