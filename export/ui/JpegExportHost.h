// What the JPEG export reaches of the viewer: the current recording and the cameras its panes
// show, the ticked memos, how still pictures are decoded, the settings, message boxes and the
// folder browser. The main panel implements it.
#pragma once

#include "export/JpegSnapshots.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace trevix {

class CDriveRecInfo;
class IMountTable;
class IUserMessages;
class ViewerConfig;

class IJpegExportHost {
public:
    virtual ~IJpegExportHost() = default;
    // The current recording; null when none is.
    virtual const CDriveRecInfo* CurrentRecording() const = 0;
    // The cameras whose panes the layout shows (mask bit 0 Front ... bit 3 Side).
    virtual unsigned ShownCameras() const = 0;
    // The picture the log layout's preview pane shows; none without one.
    virtual std::optional<PreviewPicture> ShownPreviewPicture() const = 0;
    // The memo audio paths of the memo list's ticked rows, in list order.
    virtual std::vector<std::string> TickedMemos() const = 0;
    // The decoding of each channel's still pictures and the hidden-picture image.
    virtual JpegSaveSettings StillSettings() const = 0;
    virtual ViewerConfig& Config() = 0;
    virtual IUserMessages& Messages() = 0;
    virtual const IMountTable* Mounts() const = 0;
    virtual std::optional<QString> ChooseFolder(const QString& title, const QString& start) = 0;
    // The owner of the dialogs.
    virtual QWidget* DialogParent() = 0;
};

} // namespace trevix
