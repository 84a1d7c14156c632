// The memo folder dialog: the folder into which memos are saved as JPEG files (or converted to
// AVI files): a folder box, a browse button, OK and Close. OK takes only a folder that exists
// and takes files.
#pragma once

#include "app/ui/FolderChoice.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;

namespace trevix {

class IMountTable;
class IUserMessages;

class CDlgSaveMemo : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResourceId = 190;

    using ChooseFolder = FolderChooser;

    // jpeg chooses the JPEG mode (else the AVI mode); folder is the box's first text.
    CDlgSaveMemo(bool jpeg, const std::string& folder, IUserMessages* messages,
                 ChooseFolder chooseFolder, const IMountTable* mounts = nullptr,
                 QWidget* parent = nullptr);

    // The accepted folder.
    std::string Folder() const;
    QLineEdit* FolderEdit() const { return folder_; }

    // OK: the folder must exist and take files; otherwise its message, and the dialog stays.
    void OnOk();

private:
    void OnBrowse();
    QString Caption() const;

    bool jpeg_;
    IUserMessages* messages_;
    ChooseFolder chooseFolder_;
    const IMountTable* mounts_;
    QLineEdit* folder_ = nullptr;
};

} // namespace trevix
