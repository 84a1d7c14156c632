/*
 * Each query goes to the attached play control when there is one, and otherwise falls back to the
 * time kept locally. Report always stores the shown picture's time locally before forwarding its
 * telemetry.
 */
#include "recorder/PlayStatusLink.h"

#include "recorder/RecorderTime.h"

namespace trevix {

std::int64_t CPlayStatusLink::ShownTime() const {
    return m_status != nullptr ? m_status->ShownTimeMs() : m_shownMs.load();
}

int CPlayStatusLink::PlayState() const {
    // 1 is the stopped state.
    return m_status != nullptr ? m_status->PlayState() : 1;
}

std::int64_t CPlayStatusLink::ClockPosition() const {
    return m_status != nullptr ? m_status->ClockPositionMs() : m_shownMs.load();
}

void CPlayStatusLink::Report(const CDriveRecChannel& channel, bool useReference) {
    const FRAMEINFOVIDEO* frame = channel.CurrentFrame();
    if (frame == nullptr)
        return;
    // Stored even with a play control attached, so the local time always follows the last reported
    // picture.
    m_shownMs.store(ToRecorderMs(frame->stTime));
    if (m_status == nullptr)
        return;
    FrameStatus status;
    status.channel = channel.m_nChannel;
    status.gX = frame->fGx;
    status.gY = frame->fGy;
    status.gZ = frame->fGz;
    status.carSignal = frame->byAux;
    status.speedRaw = frame->wSpeedRaw;
    status.useReference = useReference;
    status.time = frame->stTime;
    status.gps = frame->gps;
    m_status->ShowFrameStatus(status);
}

void CPlayStatusLink::SetPlayPosition(std::int64_t positionMs) {
    if (m_status != nullptr)
        m_status->SetPlayPosition(positionMs);
}

} // namespace trevix
