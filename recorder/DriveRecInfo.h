// One loaded recording: four camera channels and the sound track on one time line. Loading runs
// on a thread of its own; stepping, decoding and handing pictures to the panes run on the
// thread of the play control, FeedAudio on the sound output's thread. The work is done by its
// parts (loader, stepper, pane hand-off, sound feed); this object owns them and their shared
// content, and hands the content out read-only.
#pragma once

#include "recorder/AudioFeed.h"
#include "recorder/PaneHandOff.h"
#include "recorder/PlayStatusLink.h"
#include "recorder/RecordingContent.h"
#include "recorder/RecordingLoader.h"
#include "recorder/RecordingOptions.h"
#include "recorder/RecordingStepper.h"
#include "recorder/RecordingViews.h"
#include "recorder/SoundFeed.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trevix {

class CDriveRecInfo : public IAudioFeed {
public:
    using ChannelShow = trevix::ChannelShow;

    explicit CDriveRecInfo(RecordingOptions options = {});
    // Waits for a running loading thread (cancel it through the loader's state first).
    ~CDriveRecInfo() override = default;
    CDriveRecInfo(const CDriveRecInfo&) = delete;
    CDriveRecInfo& operator=(const CDriveRecInfo&) = delete;

    void SetOptions(RecordingOptions options);
    void SetViews(const RecordingViews& views);
    // The recording's index in the loaded list (carried in every PaneFrame).
    void SetRecordingIndex(int index) { m_panes.SetRecordingIndex(index); }

    // Start the loading thread (a previous one is waited for first). The thread ends with one
    // PostLoadFinished on loader; on failure the loader's state is 3 before that. The loader
    // must stay alive until then. False when path is empty.
    bool StartLoadEvent(const std::string& path, ILoadProgress* loader);
    // groupFiles: the files of the normal group from path on, path first, as the file list
    // groups them; the channel takes them in order until one cannot be read.
    bool StartLoadNormal(const std::string& path, std::vector<std::string> groupFiles,
                         ILoadProgress* loader);
    // The same with the group found on the loading thread, where reading the files holds up
    // no window.
    bool StartLoadNormal(const std::string& path, CRecordingLoader::GroupFilesSource groupFiles,
                         ILoadProgress* loader);
    // Waits for the loading thread. Must not be called from it.
    void WaitForLoad() { m_loader.Wait(); }
    bool IsLoading() const { return m_loader.IsLoading(); }
    // Takes a recording put together elsewhere (benchmarks and tests build one by hand).
    void Adopt(RecordingContent content);

    // Put every channel on its picture for timeMs and show it. showStatus reports the shown
    // picture to the play control; useReference lets it take the reference channel's
    // telemetry. False when no channel has a picture for that time.
    bool GotoTime(std::int64_t timeMs, bool showStatus = true, bool useReference = true);
    // GotoTime of the beginning, with the key channel of an event recording on its first file.
    bool GotoBegin();
    // One picture forward or back on every channel (predicted MPEG-4 pictures included; the
    // frame decoder replays a group once for the steps back through it).
    bool StepNextFrame();
    bool StepPrevFrame();
    // The play clock's steps (states 2-7 forward, backward otherwise); false at the end or the
    // beginning of the recording.
    bool StepForwardTo(int playState, std::int64_t positionMs);
    bool StepBackwardTo(std::int64_t positionMs);
    // Moves one channel alone to its first key picture after timeMs, out of step with the
    // others (as a channel that ran ahead of the clock stands).
    bool MoveChannelToKeyPictureAfter(int channel, std::int64_t timeMs);
    // Decode and hand to the panes the current picture of every channel that changed.
    void DecodeCurrentFrames();
    // After the key channel moved to another file: every pane gets its channel's picture
    // anew, and when no channel has a picture near the clock's position (a gap between files)
    // the channels go to their pictures for it, the first ones after the gap. Returns the
    // position the clock goes on from.
    std::int64_t ResyncToPlayTime(int playState, std::int64_t positionMs);
    // Writes the current picture of each camera of cameraMask (bit 0 Front ... bit 3 Side)
    // that has one into folder as a JPEG file; the number of files written.
    int SaveStillImages(unsigned cameraMask, const std::filesystem::path& folder,
                        int quality = kStillImageQuality);

    // One second of sound (8000 16-bit samples) for an output that starts playing it `lead` from
    // now, placed by the play clock: the seconds follow on from each other and are placed anew
    // only after a seek or when they drifted from the clock. No samples when the recording has
    // no sound for that second.
    AudioFeedResult FeedAudio(std::chrono::milliseconds lead) override;
    // Makes current the audio block that holds timeMs; the next second fed is placed anew.
    bool SeekAudio(std::int64_t timeMs) { return m_sound.Seek(timeMs); }
    // Time of the first block of the last second FeedAudio returned.
    std::optional<std::int64_t> LastFedAudioTime() const { return m_sound.LastFedTime(); }

    // Closes every channel's data file; no channel has a current file afterwards.
    void CloseChannelFiles();
    // Set after every decode pass; cleared at its start.
    bool WaitPicturesReady(std::chrono::milliseconds timeout) const {
        return m_panes.WaitPicturesReady(timeout);
    }
    bool PicturesReady() const { return m_panes.PicturesReady(); }
    // What the last decode pass did for a channel (for the tool and the tests).
    const ChannelShow& LastShow(int channel) const { return m_panes.LastShow(channel); }

    // The loaded content.
    const SYSTEMTIME& BeginTime() const { return m_content.begin; }
    const SYSTEMTIME& EndTime() const { return m_content.end; }
    std::int64_t BeginMs() const { return m_content.beginMs; }
    std::int64_t EndMs() const { return m_content.endMs; }
    const std::string& FirstTitle() const { return m_content.firstTitle; }
    const std::string& LastTitle() const { return m_content.lastTitle; }
    int VideoKind() const { return m_content.videoKind; }
    int Mode() const { return m_content.mode; }
    int KeyChannel() const { return m_content.keyChannel; }
    const std::array<CDriveRecChannel, 4>& Channels() const { return m_content.channels; }
    // channel 0-3.
    const CDriveRecChannel& Channel(int channel) const { return m_content.Channel(channel); }
    const CDriveRecAudio& Audio() const { return m_sound.Track(); }
    const std::string& Path() const { return m_content.path; }
    // The video and audio files of the loaded recording that were read despite damage, camera
    // by camera, then the sound.
    std::vector<DamagedFile> DamagedFiles() const;

private:
    // The parts in the order they depend on each other; the loader goes first on destruction,
    // so its thread has ended before the others go.
    CPlayStatusLink m_status;
    RecordingContent m_content;
    CPaneHandOff m_panes;
    CRecordingStepper m_stepper;
    CSoundFeed m_sound;
    CRecordingLoader m_loader;
};

} // namespace trevix
