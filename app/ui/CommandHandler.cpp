/*
 * Gives the command handlers their shared not-available message and Lang texts as QStrings.
 */
#include "app/ui/CommandHandler.h"

#include "app/Lang.h"

namespace trevix {

void ICommandSurroundings::ShowNotAvailable(const QString& caption) {
    ShowMessage(caption, kNotAvailableKey, kNotAvailableDefault);
}

QString LangText(std::string_view section, std::string_view key, std::string_view englishDefault) {
    // Lang's text, turned from std::string for Qt widgets.
    return QString::fromStdString(Lang(section, key, englishDefault));
}

} // namespace trevix
