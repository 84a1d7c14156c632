/*
 * Decodes each channel's current record and hands the picture to that channel's pane. A pane is
 * emptied instead when its channel has no current record, or when the record lies too far from the
 * shown time. m_paneState remembers what each pane holds, so a pane already showing a record's
 * time is not decoded again, and m_lastShow records what the last pass did. Each channel gets its
 * own decoder, made on first use. A ready flag guarded by a mutex and a condition variable lets
 * another thread wait until a pass ends.
 */
#include "recorder/PaneHandOff.h"
#include "recorder/PictureFilterChoice.h"

#include "recorder/CardLayout.h"
#include "recorder/PlayWindows.h"

#include <algorithm>

namespace trevix {

namespace {

// Extra slack added to the play window, so a record just past the window's edge is still decoded
// rather than cleared.
constexpr std::int64_t kDecodeMarginMs = 100;

} // namespace

CPaneHandOff::CPaneHandOff(const CPlayStatusLink& status, RecordingOptions options)
    : m_status(status), m_options(std::move(options)) {}

void CPaneHandOff::SetOptions(RecordingOptions options) {
    // A decoder keeps the library it was made with, so only a library change drops the decoders;
    // DecoderOf rebuilds them on next use. Other option changes need no rebuild, because
    // OptionsFor reads m_options on every decode.
    const bool libraryChanged = options.mpeg4Library != m_options.mpeg4Library;
    m_options = std::move(options);
    if (libraryChanged)
        for (auto& decoder : m_decoders)
            decoder.reset();
}

void CPaneHandOff::Reset() {
    for (auto& decoder : m_decoders)
        if (decoder)
            decoder->Reset();
    // Every pane goes back to Unknown, so the next pass decodes or clears each channel anew.
    m_paneState = {};
    m_lastShow = {};
}

void CPaneHandOff::RepaintAll() {
    if (m_panes != nullptr)
        m_panes->RepaintAll();
}

void CPaneHandOff::ClearPane(int channel) {
    PaneState& state = m_paneState[static_cast<std::size_t>(channel)];
    // An already empty pane is left alone, so repeated passes send no empty frame again.
    if (state.content == PaneContent::Empty)
        return;
    state.content = PaneContent::Empty;
    m_lastShow[static_cast<std::size_t>(channel)].cleared = true;
    if (m_panes != nullptr) {
        // The empty frame goes to the panes with event code 0 and phase 0.
        PaneFrame frame = EmptyPaneFrame(channel);
        frame.recordingIndex = m_recordingIndex;
        m_panes->SetFrame(0, 0, frame);
    }
}

void CPaneHandOff::HandToPane(const CDriveRecChannel& channel, const DecodedFrame& picture) {
    const CInfoVdxFile* file = channel.CurrentFile();
    const FRAMEINFOVIDEO* frame = channel.CurrentFrame();
    if (file == nullptr || frame == nullptr)
        return;
    const auto index = static_cast<std::size_t>(channel.m_nChannel);
    // The state is kept even with no panes attached, so the next pass still skips this time.
    m_paneState[index] = {PaneContent::Picture, FrameMs(*frame)};
    m_lastShow[index].handedPicture = true;
    m_lastShow[index].pictureMs = FrameMs(*frame);
    if (m_panes == nullptr)
        return;
    PaneFrame pane;
    pane.pane = channel.m_nChannel;
    pane.pixels = picture.pixels;
    pane.width = picture.width;
    pane.height = picture.height;
    CopyRecordFields(*frame, pane);
    pane.recordingIndex = m_recordingIndex;
    pane.frameIndex = file->m_nCurFrame;
    pane.frameCount = file->m_nFrameCount;
    pane.fileIndex = channel.m_nCurFile;
    pane.fileName = std::string(TitleOfPath(file->m_strName));
    m_panes->SetFrame(frame->byEventCodeEx, frame->byPhase, pane);
}

const ChannelShow& CPaneHandOff::LastShow(int channel) const {
    // An out-of-range channel reads the nearest one; for example, 7 reads channel 3.
    return m_lastShow[static_cast<std::size_t>(std::clamp(channel, 0, 3))];
}

CFrameDecoder& CPaneHandOff::DecoderOf(int channel) {
    auto& decoder = m_decoders[static_cast<std::size_t>(channel)];
    if (!decoder)
        decoder = std::make_unique<CFrameDecoder>(m_options.mpeg4Library);
    return *decoder;
}

PictureOptions CPaneHandOff::OptionsFor(int channel) const {
    // The filters are chosen afresh on every decode, because they depend on the current play
    // state.
    return ChoosePictureOptions(m_options.deblock, m_options.deinterlace,
                                m_options.camFlip[static_cast<std::size_t>(channel)],
                                m_status.PlayState());
}

bool CPaneHandOff::DecodeChannel(const CDriveRecChannel& channel) {
    if (channel.CurrentFrame() == nullptr)
        return false;
    const DecodedFrame picture =
        DecoderOf(channel.m_nChannel)
            .Decode(channel, {channel.m_nCurFile, channel.CurrentFrameIndex()},
                    OptionsFor(channel.m_nChannel));
    // A failed decode leaves the pane state as it was, so the same record is tried again on the
    // next pass.
    if (picture.Empty())
        return false;
    HandToPane(channel, picture);
    return true;
}

void CPaneHandOff::SetReady(bool ready) {
    {
        const std::lock_guard lock(m_readyMutex);
        m_picturesReady = ready;
    }
    if (ready)
        m_readyChanged.notify_all();
}

void CPaneHandOff::DecodeCurrentFrames(const RecordingContent& content) {
    // Cleared first, so a waiter blocks until the whole pass has ended.
    SetReady(false);
    const std::int64_t shown = m_status.ShownTime();
    const PlayState state = m_status.PlayState();
    // For example, with the shown time at 10000 and a record at 7000, the difference is 3000: at
    // x1 it exceeds 1950+100 and the pane is cleared, while at x16 it is within 2950+100 and the
    // record is decoded.
    const std::int64_t window =
        (state == kPlayFast16 || state == kPlayFastReverse16) ? 2950 : kForwardWindowMs;
    for (const CDriveRecChannel& channel : content.channels) {
        const auto index = static_cast<std::size_t>(channel.m_nChannel);
        // Only channels in the content get their flags reset; pictureMs keeps the last handed
        // time.
        m_lastShow[index].handedPicture = false;
        m_lastShow[index].cleared = false;
        const FRAMEINFOVIDEO* frame = channel.CurrentFrame();
        if (frame == nullptr) {
            ClearPane(channel.m_nChannel); // nothing of this recording to show here
            continue;
        }
        const std::int64_t time = FrameMs(*frame);
        if (AbsDiff(time, shown) > window + kDecodeMarginMs) {
            ClearPane(channel.m_nChannel);
            continue;
        }
        const PaneState& pane = m_paneState[index];
        // The same time is already on the pane, so handedPicture stays false for this pass.
        if (pane.content == PaneContent::Picture && pane.pictureMs == time)
            continue;
        DecodeChannel(channel);
    }
    // Set even when some decodes failed; it marks the end of the pass, not success.
    SetReady(true);
}

bool CPaneHandOff::PicturesReady() const {
    const std::lock_guard lock(m_readyMutex);
    return m_picturesReady;
}

bool CPaneHandOff::WaitPicturesReady(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_readyMutex);
    // The predicate is checked before waiting, so this returns true at once when no pass is
    // running. The flag starts true.
    return m_readyChanged.wait_for(lock, timeout, [this] { return m_picturesReady; });
}

int CPaneHandOff::SaveStillImages(const RecordingContent& content, unsigned cameraMask,
                                  const std::filesystem::path& folder, int quality) {
    // One encoder serves every channel of the call.
    CCodecJpg encoder;
    int written = 0;
    for (const CDriveRecChannel& channel : content.channels) {
        // Bit n of the mask selects channel n; for example, mask 5 saves channels 0 and 2.
        if ((cameraMask & (1u << channel.m_nChannel)) == 0 || channel.CurrentFrame() == nullptr)
            continue;
        // Uses the channel's display decoder; only successful saves are counted.
        if (SaveStillImage(DecoderOf(channel.m_nChannel), encoder, channel,
                           {channel.m_nCurFile, channel.CurrentFrameIndex()}, folder, quality))
            ++written;
    }
    return written;
}

} // namespace trevix
