/*
 * Fills the thumbnail panes from one channel. Fill first walks back from the channel's current
 * file and frame with Previous, up to half the pane count, then walks forward with Next and
 * decodes one position per pane in order. Previous and Next step across file boundaries and skip
 * files that hold no records. The panes receive SetThumbCurrent before any picture, and then each
 * pane from 0 to paneCount - 1 receives one SetFrame call, either a picture or a clearing frame.
 */
#include "playback/ThumbnailFiller.h"

#include "recorder/CardLayout.h"

#include <algorithm>

namespace trevix {

namespace {

// No bounds check here: file and frame must already be valid positions in the channel.
const CInfoVdxFile& FileAt(const CDriveRecChannel& channel, int file) {
    return channel.m_arrFiles[static_cast<std::size_t>(file)];
}

const FRAMEINFOVIDEO& RecordOf(const CDriveRecChannel& channel, FramePosition at) {
    return FileAt(channel, at.file).Records()[static_cast<std::size_t>(at.frame)];
}

} // namespace

CThumbnailFiller::CThumbnailFiller(std::string mpeg4Library) : decoder_(std::move(mpeg4Library)) {}

std::optional<FramePosition> CThumbnailFiller::Previous(const CDriveRecChannel& channel,
                                                        FramePosition at) {
    // Within a file it simply steps back. At a file's start it takes the last record of the
    // nearest earlier file that has records, and returns nothing at the channel's start.
    if (at.frame > 0)
        return FramePosition{at.file, at.frame - 1};
    for (int file = at.file - 1; file >= 0; --file) {
        const int count = RecordCount(FileAt(channel, file));
        if (count > 0)
            return FramePosition{file, count - 1};
    }
    return std::nullopt;
}

std::optional<FramePosition> CThumbnailFiller::Next(const CDriveRecChannel& channel,
                                                    FramePosition at) {
    // The mirror of Previous: the next record in the file, else record 0 of the next non-empty
    // file.
    if (at.frame + 1 < RecordCount(FileAt(channel, at.file)))
        return FramePosition{at.file, at.frame + 1};
    const int files = static_cast<int>(channel.m_arrFiles.size());
    for (int file = at.file + 1; file < files; ++file)
        if (RecordCount(FileAt(channel, file)) > 0)
            return FramePosition{file, 0};
    return std::nullopt;
}

CThumbnailFiller::Result CThumbnailFiller::Fill(const CDriveRecChannel& channel, int recordingIndex,
                                                const PictureOptions& options,
                                                IThumbnailPanes& panes, int paneCount) {
    Result result;
    auto clear = [&](int pane) {
        // A clearing frame carries the recording index, with event code and phase 0.
        PaneFrame frame = EmptyPaneFrame(pane);
        frame.recordingIndex = recordingIndex;
        panes.SetFrame(0, 0, frame);
    };
    const CInfoVdxFile* currentFile = channel.CurrentFile();
    const int currentFrame = channel.CurrentFrameIndex();
    // Without a valid current picture there is no current pane: every pane is cleared, and the
    // result keeps -1 and 0.
    if (currentFile == nullptr || currentFrame < 0 || currentFrame >= RecordCount(*currentFile)) {
        panes.SetThumbCurrent(-1);
        for (int pane = 0; pane < paneCount; ++pane)
            clear(pane);
        return result;
    }

    // Example with 16 panes: half is 8. If only 3 pictures precede the current one, panes 0-4 are
    // cleared, panes 5-7 get the earlier pictures and pane 8 the current one. The current picture
    // always lands in pane half.
    const int half = paneCount / 2;
    FramePosition start{channel.m_nCurFile, currentFrame};
    int before = 0;
    while (before < half) {
        const auto previous = Previous(channel, start);
        if (!previous)
            break;
        start = *previous;
        ++before;
    }
    result.currentPane = half;
    panes.SetThumbCurrent(half);

    int pane = 0;
    for (; pane < half - before; ++pane)
        clear(pane);
    std::optional<FramePosition> at = start;
    for (; pane < paneCount && at; ++pane, at = Next(channel, *at)) {
        const DecodedFrame picture = decoder_.Decode(channel, *at, options);
        // A failed decode empties only that pane. The walk goes on, and shown counts decoded
        // pictures only.
        if (picture.Empty()) {
            clear(pane);
            continue;
        }
        const FRAMEINFOVIDEO& record = RecordOf(channel, *at);
        // The record's extended event code and phase travel beside the picture for the OSD.
        panes.SetFrame(record.byEventCodeEx, record.byPhase,
                       PictureFrame(pane, picture, channel.m_arrFiles, *at, recordingIndex));
        ++result.shown;
    }
    // When the channel ends before the panes are full, the remaining panes are cleared.
    for (; pane < paneCount; ++pane)
        clear(pane);
    return result;
}

} // namespace trevix
