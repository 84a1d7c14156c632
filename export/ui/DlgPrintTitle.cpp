/*
 * Builds two small modal dialogs used by the print preview. One edits the print title and the
 * report comment, which the caller reads back through Title and Comment after exec returns
 * Accepted. The other confirms the page count before printing. Both place fixed-size children by
 * hand and make OK the default button, so Enter accepts.
 */
#include "export/ui/DlgPrintTitle.h"

#include "app/ui/CommandHandler.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace trevix {

// The edits start with the given texts. Nothing is checked, so empty text comes back as it is.
CDlgPrintTitle::CDlgPrintTitle(const QString& title, const QString& comment, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PrintTitle"));
    setWindowTitle(LangText("GUI", "PrintTitle", "Print Title"));
    setFixedSize(420, 130);
    auto titleLabel = std::make_unique<QLabel>(LangText("GUI", "Title", "Title"), this);
    titleLabel->setGeometry(10, 12, 80, 24);
    auto titleEdit = std::make_unique<QLineEdit>(title, this);
    titleEdit->setObjectName(QStringLiteral("Title"));
    titleEdit->setGeometry(95, 12, 315, 24);
    auto commentLabel = std::make_unique<QLabel>(LangText("GUI", "Comment", "Comment"), this);
    commentLabel->setGeometry(10, 46, 80, 24);
    auto commentEdit = std::make_unique<QLineEdit>(comment, this);
    commentEdit->setObjectName(QStringLiteral("Comment"));
    commentEdit->setGeometry(95, 46, 315, 24);
    auto ok = std::make_unique<QPushButton>(LangText("GUI", "OK", "OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(250, 92, 75, 26);
    ok->setDefault(true);
    auto cancel = std::make_unique<QPushButton>(LangText("GUI", "Cancel", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(335, 92, 75, 26);
    // The children are owned by the dialog, their parent.
    titleLabel.release();
    commentLabel.release();
    title_ = titleEdit.release();
    comment_ = commentEdit.release();
    // release only hands the raw pointer to connect; the dialog, as parent, still owns the button.
    connect(ok.release(), &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel.release(), &QPushButton::clicked, this, &QDialog::reject);
}

// The text is read at call time, so it holds the edits even after Cancel. Callers check exec's
// result first.
QString CDlgPrintTitle::Title() const {
    return title_->text();
}

QString CDlgPrintTitle::Comment() const {
    return comment_->text();
}

CDlgPrintPage::CDlgPrintPage(int pages, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintPage"));
    setWindowTitle(LangText("GUI", "PrintImage", "Print Images"));
    setFixedSize(320, 110);
    pageText_ = LangText("GUI", "PrintPageNum", "$$$ pages will be printed.");
    // For 3 pages the default text reads "3 pages will be printed." A translation without "$$$" is
    // shown without the number.
    pageText_.replace(QStringLiteral("$$$"), QString::number(pages));
    auto count = std::make_unique<QLabel>(pageText_, this);
    count->setObjectName(QStringLiteral("PageCount"));
    count->setGeometry(10, 10, 300, 20);
    auto question = std::make_unique<QLabel>(
        LangText("GUI", "GoAheadMessage", "Do you want to proceed ?"), this);
    question->setGeometry(10, 34, 300, 20);
    auto ok = std::make_unique<QPushButton>(LangText("GUI", "OK", "OK"), this);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(150, 72, 75, 26);
    ok->setDefault(true);
    auto cancel = std::make_unique<QPushButton>(LangText("GUI", "Cancel", "Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(235, 72, 75, 26);
    count.release();
    question.release();
    connect(ok.release(), &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel.release(), &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace trevix
