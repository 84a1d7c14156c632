// What the recorder settings dialogs reach of the viewer: message boxes and questions, the
// card's drive, playback and the file lists that a removal of recorded data touches, and the
// car-pulse setting a save changes.
#pragma once

#include "card/RecorderSettings.h"

#include <QMessageBox>
#include <QString>

#include <string>

class QWidget;

namespace trevix {

class ICardToolsLauncher;

class ISettingsDialogHost {
public:
    virtual ~ISettingsDialogHost() = default;
    virtual void ShowMessage(QWidget* owner, const QString& caption, const QString& text) = 0;
    // A question with buttons; the button the user pressed (Cancel when closed).
    virtual QMessageBox::StandardButton Ask(QWidget* owner, const QString& caption,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons) = 0;
    // The root is the mount point of a removable card.
    virtual bool IsRemovableCard(const std::string& root) = 0;
    virtual void StopPlayback() = 0;
    // Empties the event and normal lists of the file-list window.
    virtual void EmptyRecordingLists() = 0;
    // Empties the catalogue: the lists, the views and the loaded recordings.
    virtual void ClearCatalogue() = 0;
    // The car-pulse setting the viewer uses from now on.
    virtual void SetCarPulseType(int carPulseType) = 0;
};

// The card and the viewer's settings a dialog opens with.
struct SettingsDialogContext {
    std::string root;
    int vendor = 1; // the viewer setting Vender
    VideoStandard viewerStandard = VideoStandard::Ntsc;
    int utcOffsetSeconds = 0; // the main frame's offset from UTC, east positive
    ISettingsDialogHost* host = nullptr;
    ICardToolsLauncher* cardTools = nullptr;
};

} // namespace trevix
