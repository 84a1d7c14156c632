/*
 * Holds one recording's parts and forwards each call to the part that does the work: loading to
 * m_loader, positioning and stepping to m_stepper, decoding and saving pictures to m_panes, and
 * sound to m_sound. The panes, the stepper and the loader get m_content by reference from the
 * constructor.
 */
#include "recorder/DriveRecInfo.h"

namespace trevix {

// Members are built in their declaration order (status, content, panes, stepper, sound, loader),
// so every part is handed references to parts already built. The callback given to the loader
// resets the panes and the stepper.
CDriveRecInfo::CDriveRecInfo(RecordingOptions options)
    : m_panes(m_status, options), m_stepper(m_content, m_status, m_panes), m_sound(m_status),
      m_loader(m_content, m_sound, m_stepper, [this] {
          m_panes.Reset();
          m_stepper.Reset();
      }) {
    m_loader.SetMapType(options.mapType);
}

void CDriveRecInfo::SetOptions(RecordingOptions options) {
    // The map type is read before options is moved into the panes; the other order would read a
    // moved-from value.
    m_loader.SetMapType(options.mapType);
    m_panes.SetOptions(std::move(options));
}

void CDriveRecInfo::SetViews(const RecordingViews& views) {
    m_status.Attach(views.status);
    m_panes.SetPanes(views.panes);
    m_stepper.SetNotices(views.notices);
}

bool CDriveRecInfo::StartLoadEvent(const std::string& path, ILoadProgress* loader) {
    return m_loader.StartEvent(path, loader);
}

bool CDriveRecInfo::StartLoadNormal(const std::string& path, std::vector<std::string> groupFiles,
                                    ILoadProgress* loader) {
    // The list is moved into the callback, which hands back a copy each time it is called.
    return m_loader.StartNormal(
        path, [files = std::move(groupFiles)] { return files; }, loader);
}

bool CDriveRecInfo::StartLoadNormal(const std::string& path,
                                    CRecordingLoader::GroupFilesSource groupFiles,
                                    ILoadProgress* loader) {
    return m_loader.StartNormal(path, std::move(groupFiles), loader);
}

void CDriveRecInfo::Adopt(RecordingContent content) {
    // Waiting first keeps a running loading thread from writing the content while it is replaced.
    // The panes and the stepper are then reset.
    m_loader.Wait();
    m_content = std::move(content);
    m_panes.Reset();
    m_stepper.Reset();
}

bool CDriveRecInfo::GotoTime(std::int64_t timeMs, bool showStatus, bool useReference) {
    return m_stepper.GotoTime(timeMs, showStatus, useReference);
}

bool CDriveRecInfo::GotoBegin() {
    if (m_content.mode == kRecordingModeEvent)
        m_content.Key().OpenFile(0);
    return GotoTime(m_content.beginMs, true, true);
}

bool CDriveRecInfo::StepNextFrame() {
    return m_stepper.StepNextFrame();
}

bool CDriveRecInfo::StepPrevFrame() {
    return m_stepper.StepPrevFrame();
}

bool CDriveRecInfo::StepForwardTo(int playState, std::int64_t positionMs) {
    return m_stepper.StepForwardTo(playState, positionMs);
}

bool CDriveRecInfo::StepBackwardTo(std::int64_t positionMs) {
    return m_stepper.StepBackwardTo(positionMs);
}

bool CDriveRecInfo::MoveChannelToKeyPictureAfter(int channel, std::int64_t timeMs) {
    // Channels outside 0-3 give false without touching the content.
    return channel >= 0 && channel < 4 && m_content.Channel(channel).NextKeyFrameAfter(timeMs);
}

void CDriveRecInfo::DecodeCurrentFrames() {
    m_panes.DecodeCurrentFrames(m_content);
}

std::int64_t CDriveRecInfo::ResyncToPlayTime(int playState, std::int64_t positionMs) {
    return m_stepper.ResyncToPlayTime(playState, positionMs);
}

int CDriveRecInfo::SaveStillImages(unsigned cameraMask, const std::filesystem::path& folder,
                                   int quality) {
    return m_panes.SaveStillImages(m_content, cameraMask, folder, quality);
}

void CDriveRecInfo::CloseChannelFiles() {
    for (CDriveRecChannel& channel : m_content.channels) {
        // Only the open file and the cursor are dropped; the loaded file lists stay. The panes
        // then forget what they held.
        channel.m_fileData.Close();
        channel.m_nCurFile = -1;
    }
    m_panes.ForgetPanes();
}

std::vector<DamagedFile> CDriveRecInfo::DamagedFiles() const {
    std::vector<DamagedFile> damaged;
    // The lambda is generic, so one lambda covers both the video and the audio file lists. The
    // order is cameras 0 to 3, then sound.
    const auto note = [&damaged](const auto& files) {
        for (const auto& file : files)
            if (file.m_damage != FileDamage::None)
                damaged.push_back({file.GetDataPath(), file.m_damage});
    };
    for (const CDriveRecChannel& channel : m_content.channels)
        note(channel.m_arrFiles);
    note(Audio().m_arrFiles);
    return damaged;
}

AudioFeedResult CDriveRecInfo::FeedAudio(std::chrono::milliseconds lead) {
    AudioFeedResult result;
    // hasRecording is always true here, even when NextSecond gives no samples.
    result.hasRecording = true;
    result.samples = m_sound.NextSecond(lead);
    return result;
}

} // namespace trevix
