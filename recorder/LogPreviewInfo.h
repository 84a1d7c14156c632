// A light index of every video file of one channel folder, loaded in the background: only the
// key pictures of each file are kept, with the places where an event begins. Four loaders (one
// per channel) share one owner, and the last of them to finish sends the completion notice.
#pragma once

#include "recorder/FrameDecoder.h"
#include "recorder/InfoVdxFile.h"
#include "recorder/RecordingViews.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace trevix {

inline constexpr int kPreviewLoaderCount = 4;
inline constexpr std::chrono::milliseconds kPreviewFilePause{500};
// A log list's preview covers both folders of a channel: the normal files first, then the event
// files, so that an event file's phases override the normal ones where both cover a second.
inline constexpr std::string_view kLogPreviewKinds[] = {"normal", "event"};
// How long after a key picture a time still shows it (key pictures lie a group apart).
inline constexpr std::int64_t kPreviewPictureReachMs = 3000;

// A key picture where the event code changes from 0 to nonzero.
struct PreviewEventMark {
    int keyIndex = 0; // index among the file's key pictures
    std::int64_t timeMs = 0;
    std::uint8_t eventCode = 0;
};

class CLogPreviewInfo {
public:
    // channel 0..3; pause is the rest after each file (shorter in tests).
    explicit CLogPreviewInfo(int channel, std::chrono::milliseconds pause = kPreviewFilePause);
    // Stops a running load after its current file and waits for it.
    ~CLogPreviewInfo();
    CLogPreviewInfo(const CLogPreviewInfo&) = delete;
    CLogPreviewInfo& operator=(const CLogPreviewInfo&) = delete;

    // Frees the previous entries and starts loading root/chN/kind for each kind ("event" or
    // "normal") in turn, each folder's files by name. Returns at once; owner must stay alive
    // until the loader has counted itself finished.
    bool StartLoad(ILoadProgress* owner, const std::string& root,
                   std::span<const std::string_view> kinds, const SYSTEMTIME& from,
                   const SYSTEMTIME& to);
    bool StartLoad(ILoadProgress* owner, const std::string& root, std::string_view kind,
                   const SYSTEMTIME& from, const SYSTEMTIME& to) {
        return StartLoad(owner, root, std::span(&kind, 1), from, to);
    }
    void WaitForLoad();
    bool IsLoading() const { return m_bLoading.load(); }

    // The record of a key picture; nullptr outside the entries. Valid after completion.
    const FRAMEINFOVIDEO* GetKeyFrame(int fileIndex, int keyIndex) const;
    // The key picture shown for a time: the latest at or before it, no more than
    // kPreviewPictureReachMs before; of equal times the later file's. None when none is near.
    std::optional<FramePosition> KeyPictureAt(std::int64_t ms) const;
    // Recorder milliseconds of a file's key pictures; empty outside the entries.
    std::span<const std::int64_t> KeyTimes(int fileIndex) const;
    // The event marks of a file (only files whose event code is 0 have any).
    const std::vector<PreviewEventMark>& EventMarks(int fileIndex) const;

    std::vector<CInfoVdxFile> m_arrFiles;
    int m_nFileCount = 0;
    SYSTEMTIME m_stFrom;
    SYSTEMTIME m_stTo;
    ILoadProgress* m_pOwner = nullptr;

private:
    void Load(std::vector<std::string> folders);
    // Rests for the pause; false when the load is to stop.
    bool Pause() const;
    bool ShouldStop() const;

    int m_nChannel;
    std::chrono::milliseconds m_pause;
    std::vector<std::vector<PreviewEventMark>> m_marks;
    // Per file, the recorder milliseconds of its key pictures (kept for KeyPictureAt).
    std::vector<std::vector<std::int64_t>> m_keyTimes;
    std::thread m_thread;
    std::atomic<bool> m_bLoading{false};
    std::atomic<bool> m_bStop{false};
};

// The places where the event code of consecutive records changes from 0 to nonzero.
std::vector<PreviewEventMark> FindEventMarks(const std::vector<FRAMEINFOVIDEO>& records);

} // namespace trevix
