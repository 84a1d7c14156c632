/*
 * Asks for the folder that memos are saved into, titled for JPEG or AVI. The constructor builds a
 * label, the folder box, Browse, OK and Close at fixed positions. Browse replaces the box text
 * with a folder from ChooseUsableFolder. OK accepts only a folder that exists and takes files,
 * after which the caller reads Folder().
 */
#include "export/ui/DlgSaveMemo.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/FolderChoice.h"
#include "app/ui/UserMessages.h"
#include "platform/FolderChecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <memory>

namespace trevix {

CDlgSaveMemo::CDlgSaveMemo(bool jpeg, const std::string& folder, IUserMessages* messages,
                           ChooseFolder chooseFolder, const IMountTable* mounts, QWidget* parent)
    : QDialog(parent), jpeg_(jpeg), messages_(messages), chooseFolder_(std::move(chooseFolder)),
      mounts_(mounts) {
    setObjectName(QStringLiteral("SaveMemo"));
    setWindowTitle(Caption());
    setFixedSize(400, 100);
    auto label = std::make_unique<QLabel>(jpeg ? LangText("GUI", "JpegFolder", "Jpeg File Folder")
                                               : LangText("GUI", "AVIFolder", "AVI File Folder"),
                                          this);
    label->setGeometry(10, 12, 380, 18);
    auto edit = std::make_unique<QLineEdit>(QString::fromStdString(folder), this);
    edit->setObjectName(QStringLiteral("Folder"));
    edit->setGeometry(10, 32, 295, 24);
    auto browse = std::make_unique<QPushButton>(LangText("GUI", "Browse", "Browse"), this);
    browse->setObjectName(QStringLiteral("Browse"));
    browse->setGeometry(315, 32, 75, 24);
    auto ok = std::make_unique<QPushButton>(LangText("GUI", "OK", "OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(230, 66, 75, 26);
    ok->setDefault(true);
    auto close = std::make_unique<QPushButton>(LangText("GUI", "Close", "Close"), this);
    close->setObjectName(QStringLiteral("Close"));
    close->setGeometry(315, 66, 75, 26);
    // The children are owned by the dialog, their parent.
    label.release();
    folder_ = edit.release();
    // release() hands over the pointer and gives up the unique_ptr's ownership in one step, so the
    // button lives on as a child of the dialog while connect uses it.
    connect(browse.release(), &QPushButton::clicked, this, &CDlgSaveMemo::OnBrowse);
    connect(ok.release(), &QPushButton::clicked, this, &CDlgSaveMemo::OnOk);
    connect(close.release(), &QPushButton::clicked, this, &QDialog::reject);
}

QString CDlgSaveMemo::Caption() const {
    return jpeg_ ? LangText("GUI", "SaveJpeg", "Save images as Jpeg")
                 : LangText("GUI", "SaveAVI", "Save as AVI");
}

// Trims the text, so spaces around the path are neither kept nor checked.
std::string CDlgSaveMemo::Folder() const {
    return folder_->text().trimmed().toStdString();
}

void CDlgSaveMemo::OnBrowse() {
    if (const auto chosen = ChooseUsableFolder(chooseFolder_, mounts_, folder_->text()))
        folder_->setText(*chosen);
}

void CDlgSaveMemo::OnOk() {
    const std::filesystem::path folder = FolderPath(folder_->text());
    std::string_view key;
    std::string_view text;
    // Existence is checked before write access, so an empty or missing folder always gets the
    // "does not exist" message, never the access one.
    if (Folder().empty() || !FolderExists(folder)) {
        key = "FolderNotExist";
        text = "Folder does not exist, Please select folder again.";
    } else if (!FolderWritable(folder)) {
        key = "FolderNotAuthority";
        text = "You don't have access to this folder.";
    } else {
        // Accepting is the only way out through OK; every failed check falls through to the
        // message below.
        accept();
        return;
    }
    // Without a message sink the failure is silent: only the focus moves back to the box, and the
    // dialog stays open.
    if (messages_ != nullptr)
        messages_->ShowMessage(this, Caption(), LangText("Message", key, text));
    folder_->setFocus();
}

} // namespace trevix
