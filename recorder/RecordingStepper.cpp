/*
 * Moves the four channels of a loaded recording through time and keeps them in step with the play
 * clock held by the status link. GotoTime seeks each channel to a key picture near a time; the
 * single-step methods move one picture forward or back. StepForwardTo and StepBackwardTo advance
 * the channels toward a play position during timed play and jump across gaps between files. After
 * moving, each method reports one chosen channel's picture to the status link and asks the pane
 * hand-off to decode the current frames. Vanished data files stop the step methods, and the notice
 * receiver is told about them once.
 */
#include "recorder/RecordingStepper.h"

#include "platform/TraceLog.h"
#include "recorder/PlayWindows.h"

#include <algorithm>

namespace trevix {

namespace {

// Forward stepping stops once the shown time or target is this far past the recording's end.
constexpr std::int64_t kEndSlackMs = 1000;
// A channel whose picture is this far from the shown time is out of step: ahead it waits, behind
// it is caught up first.
constexpr std::int64_t kStepCatchUpMs = 900;
// An intra picture up to this much before the target still counts as a seek target.
constexpr std::int64_t kGotoIntraBeforeMs = 500;
// Past the last key picture, a seek still lands on it while the file's last picture lies less than
// this before the target.
constexpr std::int64_t kGotoTailMs = 1000;
// Start value of the minimum search in StepForwardTo, above the picture times compared against it.
constexpr std::int64_t kNoPicture = 9999999999999;

bool IsFastForwardState(PlayState playState) {
    // Relies on the fast-forward states lying contiguously from kPlayFast2 to kPlayFast16.
    return playState >= kPlayFast2 && playState <= kPlayFast16;
}

// Reverse x0.5 and x1.
bool IsEveryPictureReverse(PlayState playState) {
    return playState == kPlayReverseHalf || playState == kPlayReverse;
}

bool HasCurrentFrame(const CDriveRecChannel& channel) {
    return channel.CurrentFrame() != nullptr;
}

bool IsOnLastFrame(const CDriveRecChannel& channel) {
    // True only on the last frame of the last file; a channel with no open file is never on its
    // last frame.
    const CInfoVdxFile* file = channel.CurrentFile();
    return file != nullptr &&
           channel.m_nCurFile + 1 == static_cast<int>(channel.m_arrFiles.size()) &&
           file->m_nCurFrame == file->m_nFrameCount - 1;
}

const FRAMEINFOVIDEO& FrameAt(const CDriveRecChannel& channel, int file, int frame) {
    return channel.m_arrFiles[static_cast<std::size_t>(file)]
        .m_pFrames[static_cast<std::size_t>(frame)];
}

// The next key picture after the current frame, in the rest of the current file and then in the
// next file only, without moving.
std::optional<std::int64_t> PeekNextKeyTime(const CDriveRecChannel& channel) {
    // Searches at most the current file and the next one, without changing the channel's position.
    const int current = channel.m_nCurFile;
    const int last = std::min(current + 1, static_cast<int>(channel.m_arrFiles.size()) - 1);
    // from starts after the current frame and is reset to 0 for the next file by the loop
    // increment.
    int from = channel.CurrentFrameIndex() + 1;
    for (int f = current; f <= last; ++f, from = 0) {
        const CInfoVdxFile& file = channel.m_arrFiles[static_cast<std::size_t>(f)];
        for (int i = std::max(from, 0); i < file.m_nFrameCount; ++i)
            if (IsKeyFrameType(file.m_pFrames[static_cast<std::size_t>(i)].byType))
                return FrameMs(file.m_pFrames[static_cast<std::size_t>(i)]);
    }
    return std::nullopt;
}

// The frame before the current one (the last of the previous file at a file start).
std::optional<std::int64_t> PeekPreviousTime(const CDriveRecChannel& channel) {
    const int frame = channel.CurrentFrameIndex();
    if (frame > 0)
        return FrameMs(FrameAt(channel, channel.m_nCurFile, frame - 1));
    // At a file's first frame, earlier files are searched backwards, skipping empty ones; nullopt
    // at the very first picture.
    for (int f = channel.m_nCurFile - 1; f >= 0; --f) {
        const CInfoVdxFile& file = channel.m_arrFiles[static_cast<std::size_t>(f)];
        if (file.m_nFrameCount > 0)
            return FrameMs(file.m_pFrames.back());
    }
    return std::nullopt;
}

} // namespace

CRecordingStepper::CRecordingStepper(RecordingContent& content, CPlayStatusLink& status,
                                     CPaneHandOff& panes)
    : m_content(content), m_status(status), m_panes(panes) {}

void CRecordingStepper::OnKeyChannelFileChanged(int channel) {
    // Forwarded only when a notice receiver is set.
    if (m_notices != nullptr)
        m_notices->OnKeyChannelFileChanged(channel);
}

bool CRecordingStepper::FilesGone() {
    // Returns true for every call while any channel's file is gone, but the receiver hears of it
    // only once, because m_goneNoticed is never reset here.
    if (std::none_of(m_content.channels.begin(), m_content.channels.end(),
                     [](const CDriveRecChannel& channel) { return channel.DataFileGone(); }))
        return false;
    if (!m_goneNoticed) {
        m_goneNoticed = true;
        TRACE("Recording files are gone");
        if (m_notices != nullptr)
            m_notices->OnRecordingFilesGone();
    }
    return true;
}

bool CRecordingStepper::GotoChannel(CDriveRecChannel& channel, std::int64_t timeMs) {
    // Only the key channel of a normal recording announces file changes, which matches the notice
    // the loader attaches to that channel.
    const bool keyOfNormal =
        m_content.mode == kRecordingModeNormal && channel.m_nChannel == m_content.keyChannel;
    auto makeCurrent = [&](int file, int frame) {
        const int previous = channel.m_nCurFile;
        // A closed file is reopened even when it is already the current index, as after an earlier
        // failed seek closed it.
        if (file != previous || !channel.m_fileData.IsOpen()) {
            if (!channel.OpenFile(file))
                return false;
            if (keyOfNormal && file != previous)
                OnKeyChannelFileChanged(channel.m_nChannel);
        }
        channel.m_arrFiles[static_cast<std::size_t>(file)].m_nCurFrame = frame;
        return true;
    };
    const int fileCount = static_cast<int>(channel.m_arrFiles.size());
    // No picture at or before T - 500 ms qualifies: skip whole files by their last picture and
    // the start of the first file that reaches past it by halving, so a long recording costs
    // one time conversion per file and a few per picture.
    const std::int64_t earliest = timeMs - kGotoIntraBeforeMs;
    // Skips whole files whose last picture is at or before earliest; e.g. target 10000 ms gives
    // earliest 9500, so a file ending at 9400 is skipped and one ending at 9600 is searched.
    int firstFile = 0;
    while (firstFile < fileCount) {
        const CInfoVdxFile& file = channel.m_arrFiles[static_cast<std::size_t>(firstFile)];
        if (file.m_nFrameCount > 0 && !file.m_pFrames.empty() &&
            FrameMs(file.m_pFrames.back()) > earliest)
            break;
        ++firstFile;
    }
    int firstFrame = 0;
    if (firstFile < fileCount) {
        const auto& frames = channel.m_arrFiles[static_cast<std::size_t>(firstFile)].m_pFrames;
        const auto end = frames.begin() +
                         std::min<std::ptrdiff_t>(
                             channel.m_arrFiles[static_cast<std::size_t>(firstFile)].m_nFrameCount,
                             static_cast<std::ptrdiff_t>(frames.size()));
        // partition_point finds the first picture later than earliest and depends on picture times
        // rising within a file; its end is clamped to both the frame count and the vector size.
        const auto after =
            std::partition_point(frames.begin(), end, [earliest](const FRAMEINFOVIDEO& frame) {
                return FrameMs(frame) <= earliest;
            });
        firstFrame = static_cast<int>(after - frames.begin());
    }
    for (int f = firstFile; f < fileCount; ++f) {
        const CInfoVdxFile& file = channel.m_arrFiles[static_cast<std::size_t>(f)];
        for (int i = f == firstFile ? firstFrame : 0; i < file.m_nFrameCount; ++i) {
            const FRAMEINFOVIDEO& frame = file.m_pFrames[static_cast<std::size_t>(i)];
            const std::int64_t time = FrameMs(frame);
            // A JPEG picture must be at or after the target, while an intra picture may be up to
            // 500 ms before it; e.g. for target 10000 an intra at 9600 qualifies but a JPEG at
            // 9600 does not. Other picture types never qualify.
            if ((frame.byType == kFrameTypeJpeg && time >= timeMs) ||
                (frame.byType == kFrameTypeIntra && time > timeMs - kGotoIntraBeforeMs))
                return makeCurrent(f, i);
        }
    }
    // Past the last key picture: the last one still shows a time shortly after it.
    for (int f = fileCount - 1; f >= 0; --f) {
        const CInfoVdxFile& file = channel.m_arrFiles[static_cast<std::size_t>(f)];
        if (file.m_nFrameCount == 0 || file.m_pFrames.empty())
            continue;
        // E.g. target 20000: a file whose last picture is at 19200 gives its last key picture,
        // while one ending at 19000 stops the search.
        if (FrameMs(file.m_pFrames.back()) <= timeMs - kGotoTailMs)
            break;
        for (int i = file.m_nFrameCount - 1; i >= 0; --i)
            if (IsKeyFrameType(file.m_pFrames[static_cast<std::size_t>(i)].byType))
                return makeCurrent(f, i);
    }
    // With no picture found, the channel is closed and deselected so it shows nothing, except the
    // key channel of an event recording, which keeps its open file.
    if (!(m_content.mode == kRecordingModeEvent && channel.m_nChannel == m_content.keyChannel)) {
        channel.m_fileData.Close();
        channel.m_nCurFile = -1;
    }
    TRACE("ch%d - Can't goto", channel.m_nChannel);
    return false;
}

bool CRecordingStepper::GotoTime(std::int64_t timeMs, bool showStatus, bool useReference) {
    m_panes.ForgetPanes(); // show every channel anew
    const CDriveRecChannel* earliest = nullptr;
    for (CDriveRecChannel& channel : m_content.channels) {
        if (!GotoChannel(channel, timeMs))
            continue;
        // The channel with the earliest new picture sets the shown time.
        if (earliest == nullptr ||
            FrameMs(*channel.CurrentFrame()) < FrameMs(*earliest->CurrentFrame()))
            earliest = &channel;
    }
    if (earliest != nullptr) {
        // With showStatus the picture is reported in full; otherwise only the shown time is set.
        if (showStatus)
            m_status.Report(*earliest, useReference);
        else
            m_status.SetShown(FrameMs(*earliest->CurrentFrame()));
    }
    m_panes.DecodeCurrentFrames(m_content);
    FilesGone(); // a seek that finds the card's files gone is told like a step
    // True when at least one channel found a picture.
    return earliest != nullptr;
}

bool CRecordingStepper::CatchUpChannel(CDriveRecChannel& channel, std::int64_t shownMs) {
    // Forward to the last picture at or before the shown time; the decoder runs through the
    // predicted pictures passed when it decodes.
    bool moved = false;
    while (true) {
        const int file = channel.m_nCurFile;
        const int frame = channel.CurrentFrameIndex();
        const CInfoVdxFile* current = channel.CurrentFile();
        std::optional<std::int64_t> next;
        // The next picture's time is checked before moving, so the channel never passes shownMs;
        // e.g. shown 5000 with the next picture at 5100 stops on the current one. Returns whether
        // any step was taken.
        if (frame + 1 < current->m_nFrameCount)
            next = FrameMs(FrameAt(channel, file, frame + 1));
        else if (file + 1 < static_cast<int>(channel.m_arrFiles.size()) &&
                 channel.m_arrFiles[static_cast<std::size_t>(file + 1)].m_nFrameCount > 0)
            next = FrameMs(FrameAt(channel, file + 1, 0));
        if (!next || *next > shownMs || !channel.NextFrame())
            return moved;
        moved = true;
    }
}

bool CRecordingStepper::StepNextFrame() {
    bool anyCanMove = false;
    for (const CDriveRecChannel& channel : m_content.channels)
        if (HasCurrentFrame(channel) && !IsOnLastFrame(channel))
            anyCanMove = true;
    // The step ends when every channel is either empty or on its last picture.
    if (!anyCanMove) {
        TRACE("Last Frame");
        return false;
    }
    const std::int64_t shown = m_status.ShownTime();
    if (shown >= m_content.endMs + kEndSlackMs) {
        TRACE("PlayTime >= Drive End Time");
        return false;
    }
    const CDriveRecChannel* earliest = nullptr;
    for (CDriveRecChannel& channel : m_content.channels) {
        if (!HasCurrentFrame(channel))
            continue;
        // E.g. shown 10000: a channel at 11000 is left for this step, while one at 8000 is first
        // caught up to 10000 and then stepped once.
        const std::int64_t time = FrameMs(*channel.CurrentFrame());
        // A channel well ahead of the others waits for them.
        if (time > shown + kStepCatchUpMs)
            continue;
        if (time < shown - kStepCatchUpMs)
            CatchUpChannel(channel, shown);
        if (!channel.NextFrame())
            continue;
        // The earliest channel after the step sets the shown time, so the clock follows the
        // slowest channel in step.
        if (earliest == nullptr ||
            FrameMs(*channel.CurrentFrame()) < FrameMs(*earliest->CurrentFrame()))
            earliest = &channel;
    }
    // A vanished file ends the step before anything is reported or decoded.
    if (FilesGone())
        return false;
    if (earliest != nullptr)
        m_status.Report(*earliest, true);
    m_panes.DecodeCurrentFrames(m_content);
    return true;
}

bool CRecordingStepper::StepPrevFrame() {
    const std::int64_t shown = m_status.ShownTime();
    // At or before the recording's begin time there is nothing to step back to.
    if (shown <= m_content.beginMs) {
        TRACE("PlayTime<= Drive Begin Time");
        return false;
    }
    // Any channel with an earlier picture, even in an earlier file, lets the step go on.
    bool anyCanMove = false;
    for (const CDriveRecChannel& channel : m_content.channels)
        if (HasCurrentFrame(channel) && PeekPreviousTime(channel))
            anyCanMove = true;
    if (!anyCanMove) {
        TRACE("First Frame");
        return false;
    }
    // One picture back on every channel; a predicted picture is decoded forward from the
    // intra picture before it, and the decoder keeps that group for the next steps back.
    const CDriveRecChannel* latest = nullptr;
    for (CDriveRecChannel& channel : m_content.channels) {
        if (!HasCurrentFrame(channel) || !channel.PrevFrame())
            continue;
        // Going backward, the latest channel sets the shown time, the mirror of StepNextFrame's
        // earliest.
        if (latest == nullptr ||
            FrameMs(*channel.CurrentFrame()) > FrameMs(*latest->CurrentFrame()))
            latest = &channel;
    }
    if (FilesGone())
        return false;
    if (latest != nullptr)
        m_status.Report(*latest, true);
    m_panes.DecodeCurrentFrames(m_content);
    return true;
}

void CRecordingStepper::RunToLastFrame(CDriveRecChannel& channel) {
    // The frame decoder replays the predicted pictures before the last one when it is shown.
    CInfoVdxFile* file = channel.CurrentFile();
    TRACE("more last frames ... ch[%d] Frame[%d].", channel.m_nChannel + 1, file->m_nCurFrame);
    // Only the frame index jumps; the frames in between are not visited here.
    file->m_nCurFrame = file->m_nFrameCount - 1;
}

std::optional<std::int64_t> CRecordingStepper::PictureAfterGap(std::int64_t shownMs,
                                                               std::int64_t windowMs) const {
    std::optional<std::int64_t> after;
    // Returns the earliest picture past the window, but only when no channel in the window can
    // still move; e.g. shown 10000, window 500, with channels at 12000 and 15000 and none near
    // 10000, gives 12000. Channels behind the window are ignored.
    for (const CDriveRecChannel& channel : m_content.channels) {
        if (!HasCurrentFrame(channel))
            continue;
        const std::int64_t time = FrameMs(*channel.CurrentFrame());
        if (AbsDiff(time, shownMs) <= windowMs && !IsOnLastFrame(channel))
            return std::nullopt; // this channel still moves on near the shown time
        if (time > shownMs + windowMs && (!after || time < *after))
            after = time;
    }
    return after;
}

std::int64_t CRecordingStepper::ResyncToPlayTime(int playState, std::int64_t positionMs) {
    const bool backward = IsBackwardState(playState);
    // The window is kBackwardWindowMs in reverse, otherwise the play state's forward window.
    const std::int64_t window = backward ? kBackwardWindowMs : ForwardWindow(playState);
    const bool inStep = std::any_of(
        m_content.channels.begin(), m_content.channels.end(), [&](const CDriveRecChannel& channel) {
            return HasCurrentFrame(channel) &&
                   AbsDiff(FrameMs(*channel.CurrentFrame()), positionMs) <= window;
        });
    if (inStep || backward) {
        // Reverse play crosses gaps itself; here every pane only gets its picture anew.
        m_panes.ForgetPanes();
        m_panes.DecodeCurrentFrames(m_content);
        return positionMs;
    }
    // The clock stands in a gap between files: the first pictures after it are shown and the
    // clock goes on from them.
    GotoTime(positionMs);
    // The clock never moves back: if the seek lands before positionMs, positionMs is kept.
    return std::max(positionMs, m_status.ShownTime());
}

bool CRecordingStepper::StepForwardTo(int playState, std::int64_t positionMs) {
    const std::int64_t shown = m_status.ShownTime();
    // Past the end, fast forward moves each channel within a second of endMs and not yet on its
    // current file's last picture straight to that picture so the end is shown; the step then
    // returns false.
    if (shown >= m_content.endMs + kEndSlackMs || positionMs >= m_content.endMs + kEndSlackMs) {
        TRACE("PlayTimer Overflow");
        const CDriveRecChannel* report = nullptr;
        if (IsFastForwardState(playState)) {
            for (CDriveRecChannel& channel : m_content.channels) {
                const CInfoVdxFile* file = channel.CurrentFile();
                const FRAMEINFOVIDEO* frame = channel.CurrentFrame();
                if (file == nullptr || frame == nullptr ||
                    file->m_nCurFrame == file->m_nFrameCount - 1 ||
                    AbsDiff(FrameMs(*frame), m_content.endMs) >= kEndSlackMs)
                    continue;
                RunToLastFrame(channel);
                report = &channel;
            }
        }
        if (report != nullptr) {
            m_status.Report(*report, true);
            m_panes.DecodeCurrentFrames(m_content);
        }
        // All panes are repainted even when no channel moved.
        m_panes.RepaintAll();
        return false;
    }

    const std::int64_t window = ForwardWindow(playState);
    // Both arrays are indexed by each channel's m_nChannel.
    std::array<bool, 4> moved{};
    std::array<bool, 4> ahead{};
    for (CDriveRecChannel& channel : m_content.channels) {
        const auto index = static_cast<std::size_t>(channel.m_nChannel);
        if (!HasCurrentFrame(channel))
            continue;
        const std::int64_t time = FrameMs(*channel.CurrentFrame());
        if (AbsDiff(time, shown) > window) {
            // Out of step: jump only to a key picture that is back in step.
            const auto key = PeekNextKeyTime(channel);
            // An out-of-step channel moves only when its next key picture is back within the
            // window; e.g. shown 10000, window 500, a next key picture at 9800 lets it move, one
            // at 12000 leaves it.
            if (!key || AbsDiff(*key, shown) > window)
                continue;
            moved[index] = channel.NextKeyFrameAfter(positionMs);
        } else if (time > positionMs) {
            // A channel in step but already past positionMs waits for the clock.
            ahead[index] = true;
        } else if (m_content.videoKind == kVideoKindMpeg4) {
            // MPEG-4 channels step one picture in play states up to 4 and jump by key picture
            // above that; JPEG channels move to a picture after positionMs.
            moved[index] =
                playState <= 4 ? channel.NextFrame() : channel.NextKeyFrameAfter(positionMs);
        } else {
            moved[index] = channel.NextFrameAfter(positionMs);
        }
    }
    if (FilesGone())
        return false;
    for (const CDriveRecChannel& channel : m_content.channels) {
        const auto index = static_cast<std::size_t>(channel.m_nChannel);
        // A move that lands outside the window counts as ahead, so it cannot set the clock.
        if (moved[index] && !ahead[index] &&
            AbsDiff(FrameMs(*channel.CurrentFrame()), shown) > window)
            ahead[index] = true;
    }
    if (const auto after = PictureAfterGap(shown, window)) {
        // A gap between files longer than the window: the channels go to the clock's time, or
        // to the first pictures after the gap while the clock has not reached them, and the
        // clock goes on from the picture shown.
        GotoTime(std::max(positionMs, *after));
        m_status.SetPlayPosition(std::max(positionMs, m_status.ShownTime()));
        return true;
    }
    // Only when all four channels are ahead is nothing reported; the clock runs on until it
    // reaches them.
    if (std::all_of(ahead.begin(), ahead.end(), [](bool flag) { return flag; }))
        return true;

    // The earliest channel that moved and stayed in step sets the shown time.
    const CDriveRecChannel* earliest = nullptr;
    std::int64_t earliestMs = kNoPicture;
    for (const CDriveRecChannel& channel : m_content.channels) {
        const auto index = static_cast<std::size_t>(channel.m_nChannel);
        if (!moved[index] || ahead[index])
            continue;
        const std::int64_t time = FrameMs(*channel.CurrentFrame());
        if (time < earliestMs) {
            earliestMs = time;
            earliest = &channel;
        }
    }
    if (earliest != nullptr) {
        m_status.Report(*earliest, true);
        m_panes.DecodeCurrentFrames(m_content);
    }
    return true;
}

bool CRecordingStepper::StepBackwardTo(std::int64_t positionMs) {
    const std::int64_t shown = m_status.ShownTime();
    // At or before the begin time reverse play stops.
    if (shown <= m_content.beginMs) {
        TRACE("PlayTimer Underflosw");
        return false;
    }
    // Slow reverse shows every picture: the frame decoder keeps each group it replays, so a
    // group costs one replay. Faster reverse shows key pictures only.
    const bool everyPicture = IsEveryPictureReverse(m_status.PlayState());
    std::array<bool, 4> moved{};
    std::array<bool, 4> ahead{};
    for (CDriveRecChannel& channel : m_content.channels) {
        const auto index = static_cast<std::size_t>(channel.m_nChannel);
        // A channel deselected by an earlier failed seek is reopened on its last file and placed
        // with FindLastKeyFrame, so reverse play picks it up from the end.
        if (channel.CurrentFile() == nullptr && !channel.m_arrFiles.empty()) {
            const int last = static_cast<int>(channel.m_arrFiles.size()) - 1;
            if (channel.OpenFile(last))
                channel.m_arrFiles[static_cast<std::size_t>(last)].FindLastKeyFrame();
        }
        if (!HasCurrentFrame(channel))
            continue;
        const std::int64_t time = FrameMs(*channel.CurrentFrame());
        std::int64_t reach = time;
        // An out-of-step channel is judged by its previous picture: it steps only if that picture
        // is within kBackwardWindowMs of the shown time.
        if (AbsDiff(time, shown) > kBackwardWindowMs) {
            const auto previous = PeekPreviousTime(channel);
            if (!previous || AbsDiff(*previous, shown) > kBackwardWindowMs)
                continue;
            reach = *previous;
        }
        // A channel that would already be before positionMs is ahead in reverse and waits.
        if (reach < positionMs) {
            ahead[index] = true;
            continue;
        }
        // Fast reverse on MPEG-4 jumps by key picture; the position is saved first so a failed
        // jump can restore it.
        if (m_content.videoKind == kVideoKindMpeg4 && !everyPicture) {
            const int file = channel.m_nCurFile;
            const int frame = channel.CurrentFrameIndex();
            moved[index] = channel.PrevKeyFrame();
            if (!moved[index] && channel.CurrentFile() != nullptr) {
                // Nothing before the first intra picture: keep showing it.
                channel.OpenFile(file);
                channel.m_arrFiles[static_cast<std::size_t>(file)].m_nCurFrame = frame;
            }
        } else {
            // JPEG, and every-picture reverse, move to a picture before positionMs.
            moved[index] = channel.PrevFrameBefore(positionMs);
        }
    }
    if (FilesGone())
        return false;
    if (std::all_of(ahead.begin(), ahead.end(), [](bool flag) { return flag; }))
        return true;

    const CDriveRecChannel* chosen = nullptr;
    const CDriveRecChannel* latestFar = nullptr;
    bool invalidStep = false;
    // Movers within the window compete for the latest time; movers outside it mark the step
    // invalid, and the latest of them is kept.
    for (const CDriveRecChannel& channel : m_content.channels) {
        const auto index = static_cast<std::size_t>(channel.m_nChannel);
        if (!moved[index] || ahead[index])
            continue;
        const std::int64_t time = FrameMs(*channel.CurrentFrame());
        if (AbsDiff(time, shown) > kBackwardWindowMs) {
            invalidStep = true;
            if (latestFar == nullptr || time > FrameMs(*latestFar->CurrentFrame()))
                latestFar = &channel;
            continue;
        }
        if (chosen == nullptr || time > FrameMs(*chosen->CurrentFrame()))
            chosen = &channel;
    }
    if (invalidStep && everyPicture) {
        // Every channel crossed a gap between files: the clock goes on from the last picture
        // before it.
        if (chosen == nullptr) {
            // Only when no channel stayed in the window does the latest far channel take over and
            // move the clock to its picture.
            chosen = latestFar;
            m_status.SetPlayPosition(FrameMs(*chosen->CurrentFrame()));
        }
    } else if (invalidStep) {
        TRACE("InvalidStep [skip: ch0:%d, ch1:%d, ch2:%d] [move ch0:%d, ch1:%d, ch2:%d]",
              ahead[0] ? 1 : 0, ahead[1] ? 1 : 0, ahead[2] ? 1 : 0, moved[0] ? 1 : 0,
              moved[1] ? 1 : 0, moved[2] ? 1 : 0);
        // In faster reverse the key channel goes back one more key picture, and if that lands
        // outside the window it becomes the shown channel and the clock jumps to it.
        CDriveRecChannel& key = m_content.channels[static_cast<std::size_t>(m_content.keyChannel)];
        if (HasCurrentFrame(key)) {
            key.PrevKeyFrame();
            if (HasCurrentFrame(key) &&
                AbsDiff(FrameMs(*key.CurrentFrame()), shown) > kBackwardWindowMs) {
                chosen = &key;
                m_status.SetPlayPosition(FrameMs(*key.CurrentFrame()));
            }
        }
    }
    // The chosen channel's picture sets the shown time; with none chosen, nothing is reported or
    // decoded.
    if (chosen != nullptr) {
        m_status.Report(*chosen, true);
        m_panes.DecodeCurrentFrames(m_content);
    }
    return true;
}

} // namespace trevix
