// The commands of one subsystem behind one small interface: the main panel hands every command
// id to the handler that takes it, so a subsystem's commands grow in its own folder.
#pragma once

#include "app/RecordingKind.h"
#include <QString>

#include <string>
#include <string_view>

namespace trevix {

// The message of a command that passes its checks but is not built yet (section "Message").
inline constexpr std::string_view kNotAvailableKey = "NotAvailableYet";
inline constexpr std::string_view kNotAvailableDefault =
    "This function is not available in this version yet.";

class ICommandHandler {
public:
    virtual ~ICommandHandler() = default;
    virtual bool Handles(int commandId) const = 0;
    // Whether the command does anything in the viewer's present state; a command that does not
    // is passed over silently.
    virtual bool Enabled(int) const { return true; }
    virtual void Run(int commandId) = 0;
};

// The viewer's state as the handlers' checks read it.
struct CommandFacts {
    int loadedKind = kLoadedNone;
    int vendor = 1;
    bool rootPathEmpty = true;
    int recordingCount = 0;  // loaded recordings
    int logFileCount = 0;    // loaded log files
    int tickedMemoCount = 0; // ticked rows of the memo list
    bool hasPreviewPicture = true;
};

// What the handlers reach of the window that routes to them.
class ICommandSurroundings {
public:
    virtual ~ICommandSurroundings() = default;
    virtual CommandFacts Facts() const = 0;
    // Stops playback, the log playback with it.
    virtual void StopPlayback() = 0;
    // A message box with caption and the text of key in section "Message".
    virtual void ShowMessage(const QString& caption, std::string_view key,
                             std::string_view englishDefault) = 0;
    // The folder the user chooses, without a trailing separator; empty when cancelled.
    virtual std::string ChooseFolder(const QString& title) = 0;

    // Tells the user that a command passed its checks but does nothing in this version yet.
    void ShowNotAvailable(const QString& caption);
};

// The text of key in section as a QString.
QString LangText(std::string_view section, std::string_view key, std::string_view englishDefault);

} // namespace trevix
