// The file-list window's message boxes shown through the viewer's own.
#pragma once

#include "app/ui/UserMessages.h"
#include "catalogue/ui/WndSearch.h"

namespace trevix {

class CUserSearchMessages final : public ISearchMessages {
public:
    explicit CUserSearchMessages(IUserMessages& messages) : messages_(messages) {}
    void ShowMessage(QWidget* owner, const QString& caption, const QString& text) override {
        messages_.ShowMessage(owner, caption, text);
    }

private:
    IUserMessages& messages_;
};

} // namespace trevix
