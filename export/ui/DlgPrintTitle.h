// The print title dialog: the title printed at the top of every page and the comment of the log
// report.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

namespace trevix {

class CDlgPrintTitle : public QDialog {
    Q_OBJECT
public:
    CDlgPrintTitle(const QString& title, const QString& comment, QWidget* parent = nullptr);

    QString Title() const;
    QString Comment() const;
    QLineEdit* TitleEdit() const { return title_; }
    QLineEdit* CommentEdit() const { return comment_; }

private:
    QLineEdit* title_ = nullptr;
    QLineEdit* comment_ = nullptr;
};

// The confirmation before a print job: the page count ("$$$" of the text replaced by it) and
// the question whether to go ahead.
class CDlgPrintPage : public QDialog {
    Q_OBJECT
public:
    explicit CDlgPrintPage(int pages, QWidget* parent = nullptr);
    // The page-count text as shown.
    QString PageText() const { return pageText_; }

private:
    QString pageText_;
};

} // namespace trevix
