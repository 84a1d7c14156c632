/*
 * Builds, on a worker thread, a preview of one channel's recordings: for each video data file in
 * the chosen kind folders it loads only key pictures, notes where events begin, and keeps each key
 * picture's time in milliseconds for lookup. StartLoad joins any earlier worker, resets the three
 * per-file arrays and starts Load, which appends one entry per file and reports progress to the
 * owner. The loader that brings the owner's finished count to kPreviewLoaderCount posts the finish
 * message. The destructor sets the stop flag and joins the worker.
 */
#include "recorder/LogPreviewInfo.h"

#include "platform/CardPath.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/RecorderTime.h"

#include <algorithm>

namespace trevix {

// A mark is where the event code turns from zero to nonzero. For example, codes 0,0,3,3 give one
// mark at index 2 with code 3. A first record that already carries an event gives no mark.
std::vector<PreviewEventMark> FindEventMarks(const std::vector<FRAMEINFOVIDEO>& records) {
    std::vector<PreviewEventMark> marks;
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].byEventCode == 0 && records[i].byEventCode != 0)
            marks.push_back(
                {static_cast<int>(i), ToRecorderMs(records[i].stTime), records[i].byEventCode});
    return marks;
}

// The channel is clamped to 0..kMaxChannels-1; folders number channels from 1.
CLogPreviewInfo::CLogPreviewInfo(int channel, std::chrono::milliseconds pause)
    : m_nChannel(std::clamp(channel, 0, kMaxChannels - 1)), m_pause(pause) {}

CLogPreviewInfo::~CLogPreviewInfo() {
    m_bStop.store(true);
    WaitForLoad();
}

// Joining only a joinable thread lets this run twice, or before any load started.
void CLogPreviewInfo::WaitForLoad() {
    if (m_thread.joinable())
        m_thread.join();
}

bool CLogPreviewInfo::StartLoad(ILoadProgress* owner, const std::string& root,
                                std::span<const std::string_view> kinds, const SYSTEMTIME& from,
                                const SYSTEMTIME& to) {
    // The old worker must end before the arrays it appends to are cleared, and before m_bStop is
    // reset.
    WaitForLoad();
    m_arrFiles.clear();
    m_marks.clear();
    m_keyTimes.clear();
    m_nFileCount = 0;
    m_pOwner = owner;
    m_stFrom = from;
    m_stTo = to;
    m_bStop.store(false);
    m_bLoading.store(true);
    std::vector<std::string> folders;
    for (const std::string_view kind : kinds)
        folders.push_back(ChannelKindFolder(root, m_nChannel + 1, kind));
    m_thread = std::thread(&CLogPreviewInfo::Load, this, std::move(folders));
    return true;
}

// Stops on the destructor's flag or on a cancel set in the owner's load state.
bool CLogPreviewInfo::ShouldStop() const {
    return m_bStop.load() || (m_pOwner != nullptr && m_pOwner->LoadState() == kLoadStateCancel);
}

// Watches only m_bStop; Load checks the owner's cancel right after.
bool CLogPreviewInfo::Pause() const {
    // Rest in short slices so that a cancel or the destructor is not kept waiting.
    constexpr std::chrono::milliseconds kSlice{20};
    const auto until = std::chrono::steady_clock::now() + m_pause;
    while (std::chrono::steady_clock::now() < until) {
        if (m_bStop.load())
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            kSlice, until - std::chrono::steady_clock::now()));
    }
    return true;
}

void CLogPreviewInfo::Load(std::vector<std::string> folders) {
    std::vector<CardEntry> entries;
    for (const std::string& folder : folders) {
        auto found = FindCardEntries(CardPattern{folder, "", std::string(kVideoDataExt)});
        // Directories are dropped and each folder is sorted by name, so files come kind by kind.
        // The progress range is the total across all folders.
        std::erase_if(found, [](const CardEntry& entry) { return entry.isDirectory; });
        SortByName(found);
        entries.insert(entries.end(), std::make_move_iterator(found.begin()),
                       std::make_move_iterator(found.end()));
    }
    if (m_pOwner != nullptr)
        m_pOwner->SetProgressRange(0, static_cast<int>(entries.size()));
    RecorderTimeCache hours;
    for (std::size_t i = 0; i < entries.size() && !ShouldStop(); ++i) {
        // No pause before the first file.
        if (i > 0 && !Pause())
            break;
        if (ShouldStop())
            break;
        CInfoVdxFile file;
        std::vector<PreviewEventMark> marks;
        // Marks are sought only in files whose own event code is 0. A failed load still appends an
        // empty entry so the three arrays keep the same file index.
        if (file.Load(entries[i].path, recindex::kKeyFrameFilter)) {
            if (file.m_nEventCode == 0)
                marks = FindEventMarks(file.m_pFrames);
        } else {
            file.Clear(); // an unreadable file keeps an empty entry
        }
        std::vector<std::int64_t> times;
        times.reserve(file.Records().size());
        for (const FRAMEINFOVIDEO& record : file.Records())
            times.push_back(hours.ToMs(record.stTime));
        m_arrFiles.push_back(std::move(file));
        m_marks.push_back(std::move(marks));
        m_keyTimes.push_back(std::move(times));
        m_nFileCount = static_cast<int>(m_arrFiles.size());
        if (m_pOwner != nullptr)
            m_pOwner->SetProgressPos(m_nFileCount);
    }
    m_bLoading.store(false);
    // Counted even after a stop or cancel, so the owner still gets its single finish message.
    if (m_pOwner != nullptr && m_pOwner->AddFinishedLoader() == kPreviewLoaderCount) {
        TRACE("postmessage load complete");
        m_pOwner->PostLoadFinished();
    }
}

const FRAMEINFOVIDEO* CLogPreviewInfo::GetKeyFrame(int fileIndex, int keyIndex) const {
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_arrFiles.size()))
        return nullptr;
    const CInfoVdxFile& file = m_arrFiles[static_cast<std::size_t>(fileIndex)];
    if (keyIndex < 0 || keyIndex >= file.m_nFrameCount)
        return nullptr;
    return file.GetFrameInfo(keyIndex);
}

// Across all files, takes the latest key picture at or before ms that lies within
// kPreviewPictureReachMs. On equal times the later file wins (>=). For example, with ms 10000,
// file 0 at 9000 and file 1 at 9500, file 1's entry is chosen if the reach is at least 500.
std::optional<FramePosition> CLogPreviewInfo::KeyPictureAt(std::int64_t ms) const {
    std::optional<FramePosition> best;
    std::int64_t bestMs = 0;
    for (int file = 0; file < static_cast<int>(m_keyTimes.size()); ++file) {
        const std::vector<std::int64_t>& times = m_keyTimes[static_cast<std::size_t>(file)];
        // The latest key picture at or before ms; a damaged file out of time order only gives
        // a poorer choice.
        const auto after = std::upper_bound(times.begin(), times.end(), ms);
        // upper_bound finds the first time after ms; at begin, every key picture in the file is
        // later than ms.
        if (after == times.begin())
            continue;
        const std::int64_t at = *(after - 1);
        if (ms - at <= kPreviewPictureReachMs && (!best || at >= bestMs)) {
            best = FramePosition{file, static_cast<int>(after - 1 - times.begin())};
            bestMs = at;
        }
    }
    return best;
}

std::span<const std::int64_t> CLogPreviewInfo::KeyTimes(int fileIndex) const {
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_keyTimes.size()))
        return {};
    return m_keyTimes[static_cast<std::size_t>(fileIndex)];
}

const std::vector<PreviewEventMark>& CLogPreviewInfo::EventMarks(int fileIndex) const {
    // A static empty list lets a reference be returned for a bad index.
    static const std::vector<PreviewEventMark> kNone;
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_marks.size()))
        return kNone;
    return m_marks[static_cast<std::size_t>(fileIndex)];
}

} // namespace trevix
