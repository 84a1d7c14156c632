// The desktop services of the main panel: message boxes, the folder browser and the opener of
// files and web addresses, each behind an interface so that tests can catch them.
#pragma once

#include "app/ui/UserMessages.h"

#include <QString>
#include <QUrl>

#include <optional>

class QWidget;

namespace trevix {

class SkinMessages;

// The folder browser of the commands.
class IFolderBrowser {
public:
    virtual ~IFolderBrowser() = default;
    // The chosen folder; nullopt when the user cancels.
    virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                                const QString& startFolder) = 0;
};

// Opens a file or web address with the program the desktop associates with it.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

// The services that reach the desktop; null entries take the real ones.
struct PanelServices {
    IUserMessages* messages = nullptr;
    IFolderBrowser* folders = nullptr;
    IUrlOpener* urls = nullptr;
    SkinMessages* skinMessages = nullptr;
};

// The real folder browser (QFileDialog).
class CDialogFolderBrowser final : public IFolderBrowser {
public:
    std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                        const QString& startFolder) override;
};

// The desktop's own opener (QDesktopServices).
class CDesktopUrlOpener final : public IUrlOpener {
public:
    bool Open(const QUrl& url) override;
};

} // namespace trevix
