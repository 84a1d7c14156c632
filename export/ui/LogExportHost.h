// What the log export dialog and its command reach of the viewer: the loaded log list with the
// event marks of its G-sensor graph, the settings, the mount table for the folder browser, and the
// desktop (message boxes, the folder browser, opening the finished file), so that tests replace
// every part that would show a window of its own or start another program.
#pragma once

#include "export/EventMarks.h"
#include "recorder/InfoLogFile.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace trevix {

class IMountTable;
class ViewerConfig;

class ILogExportHost {
public:
    virtual ~ILogExportHost() = default;
    // The loaded log list in list order; it does not change while the modal dialog is open.
    virtual std::span<const CInfoLogFile> LogFiles() const = 0;
    // The entries of the log list's G-sensor graph (time and event code of each sample).
    virtual std::vector<EventMarkEntry> EventMarks() const = 0;
    virtual ViewerConfig& Config() = 0;
    virtual const IMountTable& Mounts() const = 0;
    // The window the dialog is centred on; may be null.
    virtual QWidget* DialogParent() = 0;

    // A message box with an OK button.
    virtual void ShowMessage(QWidget* owner, const QString& caption, const QString& text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(QWidget* owner, const QString& caption, const QString& text) = 0;
    // The folder browser; nullopt when the user cancels.
    virtual std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                                const QString& startFolder) = 0;
    // Opens the file with the program the desktop associates with its type.
    virtual bool OpenFile(const QString& path) = 0;
};

// The desktop's parts of the host: QMessageBox, QFileDialog and QDesktopServices.
class CDesktopExportParts {
public:
    static void ShowMessage(QWidget* owner, const QString& caption, const QString& text);
    static bool AskYesNo(QWidget* owner, const QString& caption, const QString& text);
    static std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                               const QString& startFolder);
    static bool OpenFile(const QString& path);
};

} // namespace trevix
