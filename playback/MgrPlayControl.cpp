/*
 * Runs the viewer's playback transport. RunCommand sends each back-panel command by the host's
 * loaded list kind: event and normal lists go to the video handlers, log lists to the G-sensor
 * sample handlers, and memo lists to the memo sound player. A video command picks the next state,
 * and StartPlay anchors the clock and starts the video timer, which is precise at normal speed and
 * coarse otherwise. Each expiry scales the elapsed ticks into m_llPosition and steps the current
 * recording, stopping at its end. ShowFrameStatus, called for every shown frame, stores the shown
 * time and telemetry under m_statusMutex and feeds the status displays and map.
 */
#include "playback/MgrPlayControl.h"

#include "app/RecordingKind.h"
#include "platform/TraceLog.h"
#include "recorder/DriveRecInfo.h"

#include <chrono>
#include <cmath>
#include <string>

namespace trevix {
namespace {

// Used only by the constructor, so ShownTimeMs holds the current wall-clock time before any frame
// has been shown.
SYSTEMTIME LocalNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return FromRecorderMs(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

GPSINFO EmptyFix() {
    return GPSINFO{};
}

// Compares only the minute and second fields of latitude and longitude; the degree and hemisphere
// fields are not consulted.
bool FixMoved(const GPSINFO& now, const GPSINFO& before) {
    return now.wLatMin != before.wLatMin || now.fLatSec != before.fLatSec ||
           now.wLonMin != before.wLonMin || now.fLonSec != before.fLonSec;
}

// Degrees, minutes and seconds of a non-negative decimal value.
void SplitDegrees(double value, std::uint16_t& degrees, std::uint16_t& minutes, float& seconds) {
    // Non-finite, negative or out-of-range input becomes 0, so all three outputs are zero. For
    // example, 37.5125 splits as whole 37, minuteValue 30.75, minute 30, seconds 0.75 × 60 = 45.0.
    if (!std::isfinite(value) || value < 0.0 || value > 360.0)
        value = 0.0;
    const double whole = std::floor(value);
    const double minuteValue = (value - whole) * 60.0;
    const double minute = std::floor(minuteValue);
    degrees = static_cast<std::uint16_t>(whole);
    minutes = static_cast<std::uint16_t>(minute);
    seconds = static_cast<float>((minuteValue - minute) * 60.0);
}

// Returns null when KeyChannel is outside Channels(), for example -1, so callers keep the frame's
// own telemetry.
const FRAMEINFOVIDEO* ReferenceFrame(const CDriveRecInfo& recording) {
    const int key = recording.KeyChannel();
    if (key < 0 || key >= static_cast<int>(recording.Channels().size()))
        return nullptr;
    return recording.Channel(key).CurrentFrame();
}

} // namespace

// For 37°30'45" with 'S': 37 + 30/60 + 45/3600 = 37.5125, returned as -37.5125. Any hemisphere
// letter other than 'S' counts as north.
double FixLatitude(const GPSINFO& fix) {
    const double value = fix.wLatDeg + fix.wLatMin / 60.0 + fix.fLatSec / 3600.0;
    return fix.chLatHemi == 'S' ? -value : value;
}

double FixLongitude(const GPSINFO& fix) {
    const double value = fix.wLonDeg + fix.wLonMin / 60.0 + fix.fLonSec / 3600.0;
    return fix.chLonHemi == 'W' ? -value : value;
}

// Signs are moved into the hemisphere letters and only magnitudes are split. Zero latitude and
// longitude give 'N' and 'E'.
GPSINFO FixFromDegrees(bool valid, double latitude, double longitude) {
    GPSINFO fix;
    fix.byGpsValid = valid ? 1 : 0;
    fix.chLatHemi = latitude < 0.0 ? 'S' : 'N';
    fix.chLonHemi = longitude < 0.0 ? 'W' : 'E';
    SplitDegrees(std::fabs(latitude), fix.wLatDeg, fix.wLatMin, fix.fLatSec);
    SplitDegrees(std::fabs(longitude), fix.wLonDeg, fix.wLonMin, fix.fLonSec);
    return fix;
}

CMgrPlayControl::CMgrPlayControl(IPlayClock& clock, IPlayTimer& videoTimer, IPlayTimer& logTimer,
                                 IPlayCatalogue& catalogue, IPlayHost& host, PlayControlViews views)
    : m_clock(clock), m_videoTimer(videoTimer), m_logTimer(logTimer), m_catalogue(catalogue),
      m_host(host), m_views(views) {
    m_telemetry.gps = EmptyFix();
    SetShownTime(LocalNow());
}

CMgrPlayControl::~CMgrPlayControl() {
    // The state goes to stopped before the timers are stopped, so a precise-timer expiry already
    // in TimeProc returns at its state check. StopTimer also pauses and closes the sound output.
    m_state.store(kPlayStopped);
    if (m_bLogTimerActive)
        m_logTimer.Stop();
    StopTimer();
}

// The SYSTEMTIME and its millisecond copy change together under the mutex. The atomic copy lets
// ShownTimeMs read without locking.
void CMgrPlayControl::SetShownTime(const SYSTEMTIME& time) {
    const std::lock_guard lock(m_statusMutex);
    m_shownTime = time;
    m_llShownMs.store(ToRecorderMs(time));
}

SYSTEMTIME CMgrPlayControl::ShownTime() const {
    const std::lock_guard lock(m_statusMutex);
    return m_shownTime;
}

CMgrPlayControl::Telemetry CMgrPlayControl::CurrentTelemetry() const {
    const std::lock_guard lock(m_statusMutex);
    return m_telemetry;
}

bool CMgrPlayControl::IsRecordingList() const {
    const int kind = m_host.LoadedKind();
    return kind == kLoadedEvent || kind == kLoadedNormal;
}

CDriveRecInfo* CMgrPlayControl::CurrentRecording() {
    return m_catalogue.Recording(m_catalogue.CurrentRecording());
}

void CMgrPlayControl::SetState(int state) {
    m_state.store(state);
}

void CMgrPlayControl::RedrawIndicator() {
    if (m_views.status != nullptr)
        m_views.status->ShowSpeedIndicator(SpeedIndicatorText(m_state.load(), m_nVendor));
}

void CMgrPlayControl::RedrawIndicatorUnlessEnlarged() {
    if (!m_host.IsPanelEnlarged())
        RedrawIndicator();
}

void CMgrPlayControl::MapRefresh() {
    if (m_views.map != nullptr)
        m_views.map->RefreshMapNow();
}

// Only frame steps pass in the thumbnail layout. The space bar becomes Play or Stop from the
// current state, except with vendor 1, the default, where it is ignored.
void CMgrPlayControl::RunCommand(TransportCommand command) {
    const int kind = m_host.LoadedKind();
    const bool frameStep =
        command == TransportCommand::PrevFrame || command == TransportCommand::NextFrame;
    if (!frameStep && m_host.IsThumbnailLayout())
        return;
    if (command == TransportCommand::PlayStopToggle) {
        if (m_nVendor == 1)
            return;
        command = m_state.load() == kPlayStopped ? TransportCommand::Play : TransportCommand::Stop;
    }
    if (kind == kLoadedEvent || kind == kLoadedNormal) {
        switch (command) {
        case TransportCommand::FastReverse:
            CmdFastReverse();
            break;
        case TransportCommand::PrevFrame:
            CmdPrevFrame();
            break;
        case TransportCommand::Reverse:
            CmdReverse();
            break;
        case TransportCommand::Stop:
            CmdStop();
            break;
        case TransportCommand::Play:
            CmdPlay();
            break;
        case TransportCommand::NextFrame:
            CmdNextFrame();
            break;
        case TransportCommand::FastPlay:
            CmdFastPlay();
            break;
        case TransportCommand::PlayStopToggle:
            break;
        }
    } else if (kind == kLoadedLog) {
        switch (command) {
        case TransportCommand::FastReverse:
            LogCmdFastReverse();
            break;
        case TransportCommand::PrevFrame:
            LogCmdPrevFrame();
            break;
        case TransportCommand::Reverse:
            LogCmdReverse();
            break;
        case TransportCommand::Stop:
            LogCmdStop();
            break;
        case TransportCommand::Play:
            LogCmdPlay();
            break;
        case TransportCommand::NextFrame:
            LogCmdNextFrame();
            break;
        case TransportCommand::FastPlay:
            LogCmdFastPlay();
            break;
        case TransportCommand::PlayStopToggle:
            break;
        }
    } else if (kind == kLoadedMemo) {
        // Memo and unknown kinds return here, so they never reach the map refresh below.
        if (command == TransportCommand::Play)
            MemoPlay();
        else if (command == TransportCommand::Stop)
            MemoStop();
        return;
    } else {
        return;
    }
    // A space bar rewritten to Stop also refreshes the map here.
    if (frameStep || command == TransportCommand::Stop)
        MapRefresh();
}

// ---- Event and normal lists ------------------------------------------------------------------

void CMgrPlayControl::AfterVideoCommand() {
    StartPlay();
    RedrawIndicatorUnlessEnlarged();
}

// The four play-type commands share this shape: the next state derives from the current one, then
// StartPlay restarts the timer at that state's period.
void CMgrPlayControl::CmdPlay() {
    SetState(NextPlayState(m_state.load()));
    AfterVideoCommand();
}

void CMgrPlayControl::CmdFastPlay() {
    SetState(NextFastPlayState(m_state.load()));
    AfterVideoCommand();
}

void CMgrPlayControl::CmdReverse() {
    SetState(NextReverseState(m_state.load()));
    AfterVideoCommand();
}

void CMgrPlayControl::CmdFastReverse() {
    SetState(NextFastReverseState(m_state.load()));
    AfterVideoCommand();
}

void CMgrPlayControl::CmdStop() {
    SetState(kPlayStopped);
    StopTimer();
    RedrawIndicatorUnlessEnlarged();
}

// While stopped this moves one frame. While playing it only stops, so a second press is needed to
// step.
void CMgrPlayControl::CmdPrevFrame() {
    if (m_state.load() == kPlayStopped) {
        if (CDriveRecInfo* recording = CurrentRecording())
            recording->StepPrevFrame();
        return;
    }
    CmdStop();
}

void CMgrPlayControl::CmdNextFrame() {
    if (m_state.load() == kPlayStopped) {
        if (CDriveRecInfo* recording = CurrentRecording())
            recording->StepNextFrame();
        return;
    }
    CmdStop();
}

// Table A is used when there is no current recording or its video kind is MPEG-4; every other kind
// uses table B.
int CMgrPlayControl::CurrentPeriodMs() const {
    const CDriveRecInfo* recording = m_catalogue.Recording(m_catalogue.CurrentRecording());
    const bool tableA = recording == nullptr || recording->VideoKind() == kVideoKindMpeg4;
    return VideoTimerPeriodMs(m_state.load(), tableA);
}

void CMgrPlayControl::StartPlay() {
    if (m_bTimerActive) {
        StopTimer();
        if (m_bTimerActive)
            return;
    }
    const int state = m_state.load();
    // Recording lists resume from the picture on screen rather than from where the clock last
    // stopped.
    if (IsRecordingList())
        m_llPosition.store(m_llShownMs.load());
    // Two anchors are kept: m_dwLastTick for the tick-to-tick deltas of VideoTick, and the atomic
    // start pair for ClockPositionMs on the sound thread.
    m_dwLastTick = m_clock.TickCount();
    m_llClockStartMs.store(m_llPosition.load());
    m_dwClockStartTick.store(m_dwLastTick);
    const int period = CurrentPeriodMs();
    // Only normal speed gets the precise timer, which matches TimeProc ignoring every other state.
    m_bUseMmTimer = state == kPlayNormal;
    if (m_bUseMmTimer) {
        // A failed start goes through Stop, so the state returns to stopped and the indicator is
        // redrawn; m_bTimerActive stays false.
        if (!m_videoTimer.Start(period, TimerKind::Precise)) {
            TRACE("MM Timer : GetDevCaps Error");
            Stop();
            return;
        }
    } else if (!m_videoTimer.Start(period, TimerKind::Coarse)) {
        TRACE("Fail to start the play timer");
        Stop();
        return;
    }
    m_bTimerActive = true;
    // At x1 the audio is sought to the shown time, and the sound output is opened with the current
    // recording and resumed.
    if (state == kPlayNormal) {
        CDriveRecInfo* recording = CurrentRecording();
        if (recording != nullptr)
            SeekAudioTo(m_llShownMs.load());
        if (m_views.sound != nullptr && m_views.sound->Open(recording))
            m_views.sound->Resume();
    }
}

// The unsigned tick difference cast to int32 stays correct across a tick-counter wrap. Example:
// start 10,000 ms at tick 5,000, now tick 5,250, gives 10,250. The elapsed time is unscaled, which
// is why this applies only at x1.
std::int64_t CMgrPlayControl::ClockPositionMs() const {
    if (m_state.load() != kPlayNormal || !m_bTimerActive.load())
        return m_llShownMs.load();
    const auto elapsed = static_cast<std::int32_t>(m_clock.TickCount() - m_dwClockStartTick.load());
    return m_llClockStartMs.load() + elapsed;
}

// The sound output is paused if open and then closed even when no video timer was running.
void CMgrPlayControl::StopTimer() {
    if (m_bTimerActive) {
        m_videoTimer.Stop();
        m_bTimerActive = false;
        m_bUseMmTimer = false;
    }
    if (m_views.sound != nullptr) {
        if (m_views.sound->IsOpen())
            m_views.sound->Pause();
        m_views.sound->Close();
    }
}

void CMgrPlayControl::Stop() {
    // The state first: a precise-timer expiry already under way then does nothing.
    SetState(kPlayStopped);
    StopTimer();
    RedrawIndicator();
}

// Expiries of a timer already marked inactive are dropped. Video ticks from here run on the
// user-interface thread.
void CMgrPlayControl::OnTimer(int timerId) {
    if (timerId == kVideoTimerId && m_bTimerActive)
        VideoTick(false);
    else if (timerId == kLogTimerId && m_bLogTimerActive)
        LogTick();
}

void CMgrPlayControl::TimeProc(int timerId) {
    // A command sets the state before it stops the timer, so a late expiry does nothing.
    if (m_state.load() != kPlayNormal || timerId != kVideoTimerId || !m_bTimerActive)
        return;
    VideoTick(true);
}

// The position advances by ScaleElapsed of the real milliseconds since the previous tick. When
// AdvanceTo fails, playback stops. On the timer thread the map update is posted rather than run
// directly.
void CMgrPlayControl::VideoTick(bool onTimerThread) {
    const std::uint32_t now = m_clock.TickCount();
    const auto elapsed = static_cast<std::int32_t>(now - m_dwLastTick);
    m_dwLastTick = now;
    const int state = m_state.load();
    const std::int64_t position = m_llPosition.load() + ScaleElapsed(state, elapsed);
    m_llPosition.store(position);
    if (AdvanceTo(state, position))
        return;
    Stop();
    if (onTimerThread) {
        if (m_views.map != nullptr)
            m_views.map->PostMapSyncUpdate();
    } else {
        MapRefresh();
    }
}

// Forward states pass the state to StepForwardTo; all others step backward. A missing recording
// returns false, which stops playback.
bool CMgrPlayControl::AdvanceTo(int state, std::int64_t position) {
    CDriveRecInfo* recording = CurrentRecording();
    if (recording == nullptr)
        return false;
    if (IsForwardState(state))
        return recording->StepForwardTo(state, position);
    return recording->StepBackwardTo(position);
}

// While playing, the clock position is handed over and the recording's answer replaces it, so the
// clock continues from the first pictures after a gap. When not playing, the shown time is used
// and the position is left alone.
void CMgrPlayControl::ResyncToPlayTime() {
    CDriveRecInfo* recording = CurrentRecording();
    if (recording == nullptr)
        return;
    const int state = m_state.load();
    const bool playing = IsPlayingState(state);
    const std::int64_t position = playing ? m_llPosition.load() : ShownTimeMs();
    const std::int64_t resumed = recording->ResyncToPlayTime(state, position);
    if (playing)
        m_llPosition.store(resumed);
}

void CMgrPlayControl::SeekAudioTo(std::int64_t timeMs) {
    if (CDriveRecInfo* recording = CurrentRecording())
        recording->SeekAudio(timeMs);
}

// ---- Log lists -------------------------------------------------------------------------------

void CMgrPlayControl::AfterLogCommand() {
    StartLogPlay();
    RedrawIndicatorUnlessEnlarged();
}

// The log commands do nothing without a G-sensor view or when it has no samples.
void CMgrPlayControl::LogCmdPlay() {
    if (m_views.gsensor == nullptr || m_views.gsensor->SampleCount() <= 0)
        return;
    SetState(NextPlayState(m_state.load()));
    AfterLogCommand();
}

void CMgrPlayControl::LogCmdFastPlay() {
    if (m_views.gsensor == nullptr || m_views.gsensor->SampleCount() <= 0)
        return;
    SetState(NextFastPlayState(m_state.load()));
    AfterLogCommand();
}

void CMgrPlayControl::LogCmdReverse() {
    if (m_views.gsensor == nullptr || m_views.gsensor->SampleCount() <= 0)
        return;
    SetState(NextReverseState(m_state.load()));
    AfterLogCommand();
}

void CMgrPlayControl::LogCmdFastReverse() {
    if (m_views.gsensor == nullptr || m_views.gsensor->SampleCount() <= 0)
        return;
    SetState(NextFastReverseState(m_state.load()));
    AfterLogCommand();
}

// Any running log timer is restarted, and the sample nearest the shown time becomes current, when
// one is found. If the timer fails to start, the new state stays set but nothing ticks.
void CMgrPlayControl::StartLogPlay() {
    if (m_bLogTimerActive) {
        m_logTimer.Stop();
        m_bLogTimerActive = false;
    }
    if (m_views.gsensor == nullptr)
        return;
    const int nearest = m_views.gsensor->FindSampleByTime(m_llShownMs.load());
    if (nearest >= 0)
        m_views.gsensor->SelectSample(nearest, false);
    if (m_logTimer.Start(LogTimerIntervalMs(m_state.load()), TimerKind::Coarse))
        m_bLogTimerActive = true;
}

// This always redraws the indicator, unlike LogCmdStop, which skips the redraw on an enlarged
// panel.
void CMgrPlayControl::StopLogPlay() {
    if (m_bLogTimerActive) {
        m_logTimer.Stop();
        m_bLogTimerActive = false;
    }
    SetState(kPlayStopped);
    RedrawIndicator();
}

// Steps one sample per tick: +1 in forward states, -1 otherwise. With 100 samples, current 99 and
// forward play, next is 100, which is out of range, so play stops and the map refreshes.
void CMgrPlayControl::LogTick() {
    if (m_views.gsensor == nullptr) {
        StopLogPlay();
        return;
    }
    const int step = IsForwardState(m_state.load()) ? 1 : -1;
    const int next = m_views.gsensor->CurrentSample() + step;
    if (next >= 0 && next < m_views.gsensor->SampleCount()) {
        m_views.gsensor->SelectSample(next, true);
        m_host.UpdatePanesForSample(next);
        return;
    }
    StopLogPlay();
    MapRefresh();
}

// The state is stopped before the log timer, following the same order the video commands use.
void CMgrPlayControl::LogCmdStop() {
    if (m_views.gsensor == nullptr || m_views.gsensor->SampleCount() <= 0)
        return;
    SetState(kPlayStopped);
    if (m_bLogTimerActive) {
        m_logTimer.Stop();
        m_bLogTimerActive = false;
    }
    RedrawIndicatorUnlessEnlarged();
}

// This stops play first, then clamps the index. With 10 samples and current 0, a delta of -1 gives
// -1, clamped to 0, and sample 0 is reselected and the panes updated.
void CMgrPlayControl::LogStep(int delta) {
    if (m_views.gsensor == nullptr || m_views.gsensor->SampleCount() <= 0)
        return;
    LogCmdStop();
    const int count = m_views.gsensor->SampleCount();
    int next = m_views.gsensor->CurrentSample() + delta;
    next = next < 0 ? 0 : (next > count - 1 ? count - 1 : next);
    m_views.gsensor->SelectSample(next, true);
    m_host.UpdatePanesForSample(next);
}

void CMgrPlayControl::LogCmdPrevFrame() {
    LogStep(-1);
}
void CMgrPlayControl::LogCmdNextFrame() {
    LogStep(1);
}

// ---- Memo lists ------------------------------------------------------------------------------

void CMgrPlayControl::MemoPlay() {
    // The sound file is the selected picture with its last four characters swapped: "m01.jpg"
    // becomes "m01.aud", and ".JPG" becomes ".AUD". Any other extension or mixed case plays
    // nothing.
    std::string path = m_host.SelectedMemoPicture();
    if (path.empty() || m_views.memo == nullptr)
        return;
    // Paths shorter than four characters get npos and are rejected.
    const std::size_t dot = path.size() >= 4 ? path.size() - 4 : std::string::npos;
    if (dot == std::string::npos ||
        (path.compare(dot, 4, ".jpg") != 0 && path.compare(dot, 4, ".JPG") != 0))
        return;
    path.replace(dot, 4, path.compare(dot, 4, ".jpg") == 0 ? ".aud" : ".AUD");
    m_views.memo->Play(path);
}

void CMgrPlayControl::MemoStop() {
    if (m_views.memo != nullptr && !m_host.SelectedMemoPicture().empty())
        m_views.memo->Stop();
}

// ---- Map seeks -------------------------------------------------------------------------------

void CMgrPlayControl::GotoRecordingFrame(int recordingIndex, int channel, int file, int frame) {
    // A recording other than the current one is first selected both in the host's list row and in
    // the catalogue.
    if (recordingIndex != m_catalogue.CurrentRecording()) {
        m_host.SelectListRow(m_host.LoadedKind(), recordingIndex);
        m_catalogue.SelectRecording(recordingIndex);
    }
    CDriveRecInfo* recording = m_catalogue.Recording(recordingIndex);
    if (recording == nullptr || channel < 0 ||
        channel >= static_cast<int>(recording->Channels().size()))
        return;
    const CDriveRecChannel& cameras = recording->Channel(channel);
    if (file < 0 || file >= static_cast<int>(cameras.m_arrFiles.size()))
        return;
    const FRAMEINFOVIDEO* target =
        cameras.m_arrFiles[static_cast<std::size_t>(file)].GetFrameInfo(frame);
    if (target == nullptr) {
        // The channel is printed 1-based.
        TRACE("Goto Video : no frame %d in file %d of ch%d", frame, file, channel + 1);
        return;
    }
    // Seeks the recording to the target frame's own timestamp, not to an index.
    recording->GotoTime(ToRecorderMs(target->stTime), true, true);
}

// In event lists driveIdx is the recording index and the frame is taken from the key channel's
// first file. In normal lists both arguments are packed as PackNormalDrive and PackNormalFrame. In
// log lists frameIdx is a sample index.
void CMgrPlayControl::GotoVideo(int driveIdx, int frameIdx) {
    TRACE("............................... Goto Video DirveIdx:%d, FrameIdx:%d", driveIdx,
          frameIdx);
    const int kind = m_host.LoadedKind();
    if (kind == kLoadedEvent) {
        SetState(kPlayStopped);
        StopTimer();
        RedrawIndicator();
        if (driveIdx < 0 || driveIdx >= m_catalogue.RecordingCount())
            return;
        const CDriveRecInfo* recording = m_catalogue.Recording(driveIdx);
        const int key = recording != nullptr ? recording->KeyChannel() : 0;
        // Any negative frame index is passed on as -1.
        GotoRecordingFrame(driveIdx, key, 0, frameIdx < 0 ? -1 : frameIdx);
    } else if (kind == kLoadedNormal) {
        Stop();
        const auto drive = static_cast<unsigned>(driveIdx);
        const auto frame = static_cast<unsigned>(frameIdx);
        // Recording 2, channel 1 packs to 0x00020001, giving 2 from the high and 1 from the low
        // half. Taken from an unsigned value, the recording cannot be negative, so only the upper
        // bound is checked.
        const int recording = static_cast<int>(drive >> 16);
        if (recording >= m_catalogue.RecordingCount())
            return;
        GotoRecordingFrame(recording, static_cast<int>(drive & 0xFFFFu),
                           static_cast<int>(frame >> 16), static_cast<int>(frame & 0xFFFFu));
    } else if (kind == kLoadedLog) {
        StopLogPlay();
        if (m_views.gsensor == nullptr)
            return;
        // The current sample is not reselected, and neither is any out-of-range index.
        if (frameIdx >= 0 && frameIdx < m_views.gsensor->SampleCount() &&
            frameIdx != m_views.gsensor->CurrentSample()) {
            m_views.gsensor->SelectSample(frameIdx, true);
            m_host.UpdatePanesForSample(frameIdx);
        }
    }
}

// ---- Frame status ----------------------------------------------------------------------------

void CMgrPlayControl::ShowCarSignal(std::uint8_t bits) {
    {
        const std::lock_guard lock(m_statusMutex);
        if (m_bCarSignalShown && bits == m_telemetry.carSignal)
            return;
        m_telemetry.carSignal = bits;
        m_bCarSignalShown = true;
    }
    if (m_views.status != nullptr)
        m_views.status->ShowCarSignal(bits);
}

void CMgrPlayControl::ShowFrameStatus(const FrameStatus& status) {
    IStatusDisplays* displays = m_views.status;
    const int kind = m_host.LoadedKind();
    // A negative channel means no frame: placeholder 9999 G values, speed 0, and a cleared signal.
    // In a log list with a graph, the shown time then comes from the current sample instead.
    if (status.channel < 0) {
        if (displays != nullptr) {
            displays->ShowDateTime(status.time);
            displays->ShowGValues(9999.0f, 9999.0f, 9999.0f);
            displays->ShowSpeed(0, status.gps);
            displays->ShowGps(status.gps);
        }
        ShowCarSignal(0);
        if (kind == kLoadedLog && m_views.gsensor != nullptr && m_views.gsensor->HasGraph()) {
            if (const auto sampleMs =
                    m_views.gsensor->SampleTimeMs(m_views.gsensor->CurrentSample())) {
                const SYSTEMTIME sampleTime = FromRecorderMs(*sampleMs);
                SetShownTime(sampleTime);
                if (displays != nullptr)
                    displays->ShowDateTime(sampleTime);
            }
        }
        return;
    }

    SetShownTime(status.time);
    // The previous fix is read before it is overwritten so that movement can be detected below.
    const GPSINFO previous = CurrentTelemetry().gps;
    float gX = status.gX, gY = status.gY, gZ = status.gZ;
    std::uint8_t carSignal = status.carSignal;
    std::uint16_t speedRaw = status.speedRaw;
    GPSINFO fix = status.gps;

    const bool recordingList = kind == kLoadedEvent || kind == kLoadedNormal;
    CDriveRecInfo* recording = recordingList ? CurrentRecording() : nullptr;
    const std::int64_t timeMs = ToRecorderMs(status.time);
    // Example: shown time 10,000 ms with the reference frame at 11,200 gives a gap of 1,200,
    // within 1,500, so the reference telemetry replaces the frame's. At 11,600 the gap is 1,600,
    // so the frame keeps its own.
    if (recording != nullptr && status.useReference) {
        const FRAMEINFOVIDEO* reference = ReferenceFrame(*recording);
        if (reference != nullptr) {
            const std::int64_t gap = ToRecorderMs(reference->stTime) - timeMs;
            if (gap >= -kReferenceFrameToleranceMs && gap <= kReferenceFrameToleranceMs) {
                fix = reference->gps;
                speedRaw = reference->wSpeedRaw;
                gX = reference->fGx;
                gY = reference->fGy;
                gZ = reference->fGz;
                carSignal = reference->byAux;
            }
        }
    }
    {
        const std::lock_guard lock(m_statusMutex);
        m_telemetry.gX = gX;
        m_telemetry.gY = gY;
        m_telemetry.gZ = gZ;
        m_telemetry.speed = speedRaw;
        m_telemetry.gps = fix;
    }

    if (displays != nullptr) {
        // The raw speed is converted through the catalogue's car-pulse conversion before display.
        displays->ShowSpeed(m_catalogue.CarPulseSpeed(speedRaw), fix);
        displays->ShowGps(fix);
        displays->ShowDateTime(status.time);
    }
    if (recordingList && status.useReference && m_views.gsensor != nullptr)
        m_views.gsensor->MoveCursorToTime(timeMs);
    ShowCarSignal(carSignal);
    // Skipped in the single layout, and 1 is subtracted from Z before display.
    if (displays != nullptr && !m_host.IsSingleLayout())
        displays->ShowGValues(gX, gY, gZ - 1.0f);
    // Whole seconds since the recording began: 95,400 ms after BeginMs shows as 95.
    if (kind == kLoadedNormal && recording != nullptr && displays != nullptr)
        displays->ShowTimeSlider((timeMs - recording->BeginMs()) / 1000);

    const int state = m_state.load();
    const bool slowState = state == kPlayHalf || state == kPlayNormal ||
                           state == kPlayReverseHalf || state == kPlayReverse;
    // The map sync is posted only for a valid fix that moved, and only at half or normal speed in
    // either direction.
    if (fix.byGpsValid != 0 && FixMoved(fix, previous) && slowState && m_views.map != nullptr)
        m_views.map->PostMapSyncUpdate();
}

// Only the fix is replaced; the G values, speed and car signal keep their last values.
void CMgrPlayControl::SetGpsInfo(bool valid, double latitude, double longitude,
                                 std::uint16_t speedA, std::uint16_t speedB, std::uint16_t speedC) {
    GPSINFO fix = FixFromDegrees(valid, latitude, longitude);
    fix.wGpsA = speedA;
    fix.wGpsB = speedB;
    fix.wGpsC = speedC;
    const std::lock_guard lock(m_statusMutex);
    m_telemetry.gps = fix;
}

// With no valid fix the default applies, with indices -1 and type 0. With a fix, both indices are
// 0.
CurrentPosition CMgrPlayControl::GetCurrentPosition() const {
    const GPSINFO fix = CurrentTelemetry().gps;
    if (fix.byGpsValid == 0)
        return CurrentPosition{};
    return CurrentPosition{0, 0, FixLatitude(fix), FixLongitude(fix), kPositionHasFix};
}

} // namespace trevix
