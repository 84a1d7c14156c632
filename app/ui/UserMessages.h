// Message boxes of the viewer, behind an interface so that tests can catch them.
#pragma once

#include <QString>

class QWidget;

namespace trevix {

class IUserMessages {
public:
    virtual ~IUserMessages() = default;
    // A message box with an OK button; owner may be null.
    virtual void ShowMessage(QWidget* owner, const QString& caption, const QString& text) = 0;
};

// Real message boxes (QMessageBox).
class CMessageBoxes final : public IUserMessages {
public:
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override;
};

} // namespace trevix
