/*
 * Asks the card type with three buttons, each ending the dialog with its Answer value as the
 * result of exec; AskLargeCard turns that result into a size choice.
 */
#include "card/ui/DlgSelectSDType.h"

#include "app/ui/CommandHandler.h"
#include "app/ui/DialogChild.h"
#include "platform/TraceLog.h"

#include <QLabel>
#include <QPushButton>

namespace trevix {

CDlgSelectSDType::CDlgSelectSDType(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SDFormat"));
    setWindowTitle(LangText("GUI", "FormatSDCard", "Format SD Card"));
    setFixedSize(300, 100);
    Child<QLabel>(this, "SelectSDType", {10, 10, 280, 30},
                  LangText("GUI", "SelectSDType", "Select SD Card Type."));
    sd_ = Child<QPushButton>(this, "SD", {10, 60, 85, 26}, QStringLiteral("SD"));
    sdhc_ = Child<QPushButton>(this, "SDHC", {105, 60, 85, 26}, QStringLiteral("SDHC"));
    other_ = Child<QPushButton>(this, "Other", {200, 60, 90, 26},
                                LangText("GUI", "OtherSD", "Other Type"));
    // done(code) makes exec return that code, so the button pressed is the answer.
    connect(sd_, &QPushButton::clicked, this, [this] { done(kSd); });
    connect(sdhc_, &QPushButton::clicked, this, [this] { done(kSdhc); });
    connect(other_, &QPushButton::clicked, this, [this] { done(kOther); });
}

std::optional<bool> AskLargeCard(QWidget* parent) {
    CDlgSelectSDType question(parent);
    const int answer = question.exec();
    // Closing the window returns Rejected, which is 0 like kOther, so both end up as no answer.
    if (answer != CDlgSelectSDType::kSd && answer != CDlgSelectSDType::kSdhc)
        return std::nullopt;
    // SDHC gives true (a large card) and SD gives false.
    const bool large = answer == CDlgSelectSDType::kSdhc;
    TRACE("big SD:%d", large ? 1 : 0);
    return large;
}

} // namespace trevix
