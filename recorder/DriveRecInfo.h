// One loaded recording: four camera channels and the sound track on one time line. Loading runs
// on a thread of its own; stepping, decoding and handing pictures to the panes run on the
// thread of the play control, FeedAudio on the sound output's thread.
#pragma once

#include "codec/CodecJpg.h"
#include "codec/CodecMpeg4.h"
#include "codec/G711.h"
#include "recorder/AudioFeed.h"
#include "recorder/DriveRecAudio.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/FrameDecoder.h"
#include "recorder/PaneFrame.h"
#include "recorder/RecordingViews.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace trevix {

class ViewerConfig;

inline constexpr int kRecordingModeEvent = 1;
inline constexpr int kRecordingModeNormal = 2;

inline constexpr int kStillImageQuality = 90;

inline constexpr int kVideoKindJpeg = 1;
inline constexpr int kVideoKindMpeg4 = 2;

// Window around the title time of an event marker (.edx) whose normal pictures are loaded.
inline constexpr std::int64_t kMarkerWindowBeforeMs = 15000;
inline constexpr std::int64_t kMarkerWindowAfterMs = 5000;

// Decoder settings, set by the owner (the viewer passes its configuration, tests their own).
struct RecordingOptions {
    bool deblock = false;
    int deinterlace = 99;
    std::array<int, 4> camFlip{};
    int mapType = 4;
    std::string mpeg4Library = kXvidLibraryFile;

    // Deblock, DeInterlace, CamFlip1..4 and MapType of the viewer's configuration.
    static RecordingOptions FromConfig();
    static RecordingOptions FromConfig(const ViewerConfig& config);
};

// The windows a recording reaches; none is owned, any may be null.
struct RecordingViews {
    IPlayStatus* status = nullptr;
    IPaneView* panes = nullptr;
    IRecordingNotices* notices = nullptr;
};

class CDriveRecInfo : public IAudioFeed, private IChannelFileNotice {
public:
    explicit CDriveRecInfo(RecordingOptions options = {});
    // Waits for a running loading thread (cancel it through the loader's state first).
    ~CDriveRecInfo() override;
    CDriveRecInfo(const CDriveRecInfo&) = delete;
    CDriveRecInfo& operator=(const CDriveRecInfo&) = delete;

    void SetOptions(RecordingOptions options);
    void SetViews(const RecordingViews& views);
    // The recording's index in the loaded list (carried in every PaneFrame).
    void SetRecordingIndex(int index) { m_nRecordingIndex = index; }

    // Start the loading thread (a previous one is waited for first). The thread ends with one
    // PostLoadFinished on loader; on failure the loader's state is 3 before that. The loader
    // must stay alive until then. False when path is empty.
    bool StartLoadEvent(const std::string& path, ILoadProgress* loader);
    // groupFiles: the files of the normal group from path on, path first, as the file list
    // groups them; the channel takes them in order until one cannot be read.
    bool StartLoadNormal(const std::string& path, std::vector<std::string> groupFiles,
                         ILoadProgress* loader);
    // Waits for the loading thread. Must not be called from it.
    void WaitForLoad();
    bool IsLoading() const { return m_bLoading.load(); }

    // Put every channel on its picture for timeMs and show it. showStatus reports the shown
    // picture to the play control; useReference lets it take the reference channel's
    // telemetry. False when no channel has a picture for that time.
    bool GotoTime(std::int64_t timeMs, bool showStatus = true, bool useReference = true);
    // One picture forward or back on every channel (predicted MPEG-4 pictures included; the
    // frame decoder replays a group once for the steps back through it).
    bool StepNextFrame();
    bool StepPrevFrame();
    // The play clock's steps (states 2-7 forward, backward otherwise); false at the end or the
    // beginning of the recording.
    bool StepForwardTo(int playState, std::int64_t positionMs);
    bool StepBackwardTo(std::int64_t positionMs);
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
    bool SeekAudio(std::int64_t timeMs);
    // Time of the first block of the last second FeedAudio returned.
    std::optional<std::int64_t> LastFedAudioTime() const;

    // Closes every channel's data file; no channel has a current file afterwards.
    void CloseChannelFiles();
    // Set after every decode pass; cleared at its start.
    bool WaitPicturesReady(std::chrono::milliseconds timeout) const;
    bool PicturesReady() const;

    // What the last decode pass did for a channel (for the tool and the tests).
    struct ChannelShow {
        bool handedPicture = false; // a decoded picture went to the pane
        bool cleared = false;       // the pane was emptied
        std::int64_t pictureMs = 0; // time of the picture handed to the pane
    };
    const ChannelShow& LastShow(int channel) const;

    SYSTEMTIME m_stBegin;
    SYSTEMTIME m_stEnd;
    std::string m_strFirstTitle;
    std::string m_strLastTitle;
    std::int64_t m_llBegin = 0;
    std::int64_t m_llEnd = 0;
    int m_nVideoKind = kVideoKindJpeg;
    int m_nMode = kRecordingModeEvent;
    int m_nKeyChannel = 0;
    std::array<CDriveRecChannel, 4> m_arrChannels;
    CDriveRecAudio m_audio;
    std::string m_strPath;

private:
    // Loading-thread bodies.
    void LoadEvent(const std::string& path, ILoadProgress* loader);
    void LoadNormal(const std::string& path, const std::vector<std::string>& groupFiles,
                    ILoadProgress* loader);
    void ResetChannels();
    void FinishLoad(ILoadProgress* loader, bool ok);
    void TakeKeySpan();
    void ComputeVideoKind();
    void JoinLoader();

    void OnKeyChannelFileChanged(int channel) override;
    // True when a channel found a data file gone; the notice is given the first time.
    bool FilesGone();

    std::int64_t ShownTime() const;
    int PlayState() const;
    void ReportStatus(const CDriveRecChannel& channel, bool useReference);
    void RepaintAll();
    void ClearPane(int channel);

    bool GotoChannel(CDriveRecChannel& channel, std::int64_t timeMs);
    bool CatchUpChannel(CDriveRecChannel& channel, std::int64_t shownMs);
    bool RunToLastFrame(CDriveRecChannel& channel);
    // The earliest current picture beyond the window after shownMs when no channel can move on
    // within the window any more (the channels stand before or after a gap between files).
    std::optional<std::int64_t> PictureAfterGap(std::int64_t shownMs, std::int64_t windowMs) const;
    bool DecodeChannel(CDriveRecChannel& channel);
    void HandToPane(const CDriveRecChannel& channel, const DecodedFrame& picture);
    CFrameDecoder& DecoderOf(int channel);
    PictureOptions OptionsFor(int channel) const;

    // Where the sound handed out stands, in samples of recorder time (8 per millisecond).
    struct AudioCursor {
        bool placed = false;         // false after a seek: the next second is placed anew
        std::int64_t next = 0;       // the next sample to hand out
        std::int64_t blockStart = 0; // where the track's current block is played
    };
    std::int64_t ClockPosition() const;
    // Puts the track on the block that holds the sample at `at` (or the first one after it).
    void PlaceAudioAt(std::int64_t at);
    // Moves the track to its next block, which follows on from the end of this one unless its
    // own time lies too far from there (a gap or an overlap in the recording).
    void NextAudioBlock(std::int64_t blockEnd);
    // Fills m_audioOut with the second from m_audioCursor.next on; false when no block had a
    // sample for it.
    bool FillAudioSecond();

    RecordingOptions m_options;
    RecordingViews m_views;
    int m_nRecordingIndex = 0;

    std::thread m_loader;
    std::atomic<bool> m_bLoading{false};
    bool m_bGoneNoticed = false;

    std::array<std::unique_ptr<CFrameDecoder>, 4> m_decoders;
    std::array<ChannelShow, 4> m_lastShow{};
    // What each pane holds from this recording, so unchanged pictures are not decoded again.
    enum class PaneContent { Unknown, Empty, Picture };
    struct PaneState {
        PaneContent content = PaneContent::Unknown;
        std::int64_t pictureMs = 0;
    };
    std::array<PaneState, 4> m_paneState{};
    // The shown time when no play control is attached.
    std::atomic<std::int64_t> m_llShown{0};

    mutable std::mutex m_readyMutex;
    mutable std::condition_variable m_readyChanged;
    bool m_bPicturesReady = true;

    mutable std::mutex m_audioMutex; // the sound thread and the seeking thread share the track
    AudioCursor m_audioCursor;
    std::array<std::int16_t, kAudioSecondBytes> m_audioOut{};
    std::optional<std::int64_t> m_llLastFedAudio;
};

} // namespace trevix
