// Fills the thumbnail layout's panes with consecutive pictures of one channel of the current
// recording: up to half the panes of pictures before the channel's current picture (across
// its files), the current picture, and the pictures after it. The channel's cursor is not
// moved; blocks are read through files of their own.
#pragma once

#include "playback/PaneGeometry.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/FrameDecoder.h"
#include "recorder/PaneFrame.h"

#include <optional>
#include <string>

namespace trevix {

// The thumbnail panes: pictures through SetFrame in pane order, and the pane that holds the
// current picture (set before the pictures arrive).
class IThumbnailPanes : public IPaneView {
public:
    virtual void SetThumbCurrent(int pane) = 0;
};

class CThumbnailFiller {
public:
    explicit CThumbnailFiller(std::string mpeg4Library = kXvidLibraryFile);

    struct Result {
        int currentPane = -1; // the pane with the channel's current picture; -1 without one
        int shown = 0;        // panes that received a picture
    };

    // With P = paneCount panes: walks back from the channel's current picture over at most
    // P / 2 pictures, clears the leading panes no earlier picture exists for, then decodes the
    // pictures from the point reached, one per pane, until the panes are full or the channel
    // ends; the panes after the channel's end are cleared too. A predicted MPEG-4 picture is
    // preceded by the pictures from the nearest earlier intra picture of its file, decoded
    // without being shown. A picture that cannot be read or decoded leaves its pane empty.
    Result Fill(const CDriveRecChannel& channel, int recordingIndex, const PictureOptions& options,
                IThumbnailPanes& panes, int paneCount = kPaneCount);

private:
    static std::optional<FramePosition> Previous(const CDriveRecChannel& channel, FramePosition at);
    static std::optional<FramePosition> Next(const CDriveRecChannel& channel, FramePosition at);

    CFrameDecoder decoder_;
};

} // namespace trevix
