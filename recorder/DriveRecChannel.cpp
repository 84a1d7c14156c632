/*
 * Finds the files of one camera on the card and walks a cursor through their pictures.
 * FilesInTimeRange or FilesInSerialRange picks the data files, reading each file's times from its
 * index or, failing that, from block headers in the data itself, and LoadFile turns each file into
 * a CInfoVdxFile in m_arrFiles. The cursor is m_nCurFile together with that file's m_nCurFrame.
 * Every move that changes file goes through OpenFile, which keeps m_fileData on the current file,
 * and then MoveToFile, which tells the notice. ReadFrameData reads through that open file into a
 * shared buffer, while ReadFrameAt opens a file of its own.
 */
#include "recorder/DriveRecChannel.h"

#include "platform/CardPath.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/InfoIndexFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <new>

namespace trevix {

using namespace recindex;

namespace {

// This is a range check only. The year and milliseconds are not checked, and day 31 passes for
// every month, so it rejects garbage bytes rather than proving a real date.
bool IsCalendarTime(const SYSTEMTIME& time) {
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59;
}

// Times from the index: its first record and the last record found in its tail.
bool ReadIndexTimes(const std::string& indexPath, SYSTEMTIME& first, SYSTEMTIME& last) {
    ReadOnlyFile index;
    if (!index.Open(indexPath))
        return false;
    // The head must hold a whole record start, 29 bytes in all: the magic at 0 and a time at 13.
    // Either record magic is accepted, and the tail search then looks only for the one found here.
    std::array<std::uint8_t, 29> head{};
    if (!index.ReadExact(0, head) ||
        !(Le32(head.data()) == kVideoRecordMagic || Le32(head.data()) == kAudioRecordMagic))
        return false;
    first = ReadSystemTime(head.data() + 13);
    const std::uint32_t magic = Le32(head.data());
    // The trailer and two records are enough to hold the last record's start.
    const std::uint64_t size = index.Size();
    // Only the end of the index is read: kTrailerSize plus room for three 69-byte records, or the
    // whole file when it is smaller.
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, kTrailerSize + 3 * 69);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(tailSize));
    // first is already written at this point, so a false return can still leave the caller's first
    // changed.
    if (!index.ReadExact(size - tailSize, tail) || tail.size() < 29)
        return false;
    // Walks backward over every offset where a 29-byte record start still fits, so the match
    // nearest the end wins. A magic value whose time fails the calendar check is passed over, and
    // the search goes on.
    for (std::size_t at = tail.size() - 29 + 1; at-- > 0;) {
        if (Le32(tail.data() + at) != magic)
            continue;
        const SYSTEMTIME time = ReadSystemTime(tail.data() + at + 13);
        if (IsCalendarTime(time)) {
            last = time;
            // Both times must pass the calendar check, so a bad first time makes the index
            // unusable even when it has a good last one.
            return IsCalendarTime(first);
        }
    }
    return false;
}

// The header starts 6 bytes after the marker. It holds the year as an offset from 2000 (byte 24
// gives 2024), then month, day, hour, minute and second one byte each, then milliseconds as a
// little-endian 16-bit value. When the 8 header bytes would run past data, no byte is read.
SYSTEMTIME BlockHeaderTime(std::span<const std::uint8_t> data, std::size_t marker) {
    SYSTEMTIME time;
    const std::size_t header = marker + 6;
    if (header + 8 > data.size())
        return time;
    time.wYear = static_cast<std::uint16_t>(2000 + data[header]);
    time.wMonth = data[header + 1];
    time.wDay = data[header + 2];
    time.wHour = data[header + 3];
    time.wMinute = data[header + 4];
    time.wSecond = data[header + 5];
    time.wMilliseconds = Le16(data.data() + header + 6);
    return time;
}

// Bounds-checked, so a marker test near the end of data never reads past it.
bool IsMarkerAt(std::span<const std::uint8_t> data, std::size_t at) {
    return at + 4 <= data.size() && data[at] == 0xFF && data[at + 1] == 0xD8 &&
           data[at + 2] == 0xFF && data[at + 3] == 0xFE;
}

// Carries the mapped bytes into FindDataTimes and the results back out, so the search can run as
// one lambda under ReadMappingGuarded. The has flags tell which of the two times was found.
struct DataTimes {
    std::span<const std::uint8_t> data;
    SYSTEMTIME first, last;
    bool hasFirst = false, hasLast = false;
};

// Looks only at the first and last kDataTimeSearchBytes of the data. A small file is searched
// whole from both ends, and both searches may end on the same block.
void FindDataTimes(DataTimes& times) {
    const auto data = times.data;
    const auto head = data.first(std::min(data.size(), kDataTimeSearchBytes));
    for (std::size_t at = 0; at + 4 <= head.size(); ++at) {
        // memchr jumps straight to the next 0xFF byte in the head, so only candidate marker starts
        // are tested. The loop's ++at then steps past a rejected hit.
        const void* hit = std::memchr(data.data() + at, 0xFF, head.size() - at);
        if (hit == nullptr)
            break;
        at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - data.data());
        // A marker alone is not enough: the header after it must also hold a calendar time. This
        // skips 0xFF bytes inside picture data that merely form the marker.
        if (IsMarkerAt(data, at) && IsCalendarTime(BlockHeaderTime(data, at))) {
            times.first = BlockHeaderTime(data, at);
            times.hasFirst = true;
            break;
        }
    }
    // The tail search steps backward byte by byte, so the block found is the last one in the file
    // whose header passes the check.
    const std::size_t tailStart = data.size() - std::min(data.size(), kDataTimeSearchBytes);
    for (std::size_t at = data.size(); at-- > tailStart;)
        if (IsMarkerAt(data, at) && IsCalendarTime(BlockHeaderTime(data, at))) {
            times.last = BlockHeaderTime(data, at);
            times.hasLast = true;
            break;
        }
}

} // namespace

// The index is tried first because it needs only two small reads; the whole data file is mapped
// and searched only when that fails. Even on a false return, first and last may already have been
// written by the index attempt.
bool ReadVideoFileTimes(const std::string& dataPath, SYSTEMTIME& first, SYSTEMTIME& last) {
    if (ReadIndexTimes(IndexPathForData(dataPath), first, last))
        return true;
    MappedFile mapping;
    if (!mapping.Open(dataPath)) {
        TraceMappingFailure(mapping.LastError());
        return false;
    }
    DataTimes times;
    times.data = mapping.Bytes();
    auto find = [&times] { FindDataTimes(times); };
    // Success needs the search to complete under ReadMappingGuarded and to find both times, so a
    // file where only a first block is found is rejected.
    if (!ReadMappingGuarded(find) || !times.hasFirst || !times.hasLast)
        return false;
    first = times.first;
    last = times.last;
    return true;
}

// Closed intervals compared in recorder milliseconds, so a file ending exactly at begin still
// overlaps. Example: a file from 10:00:00 to 10:05:00 against a window from 10:05:00 to 10:06:00
// gives last == begin, so the result is true.
bool TimesOverlap(const SYSTEMTIME& first, const SYSTEMTIME& last, const SYSTEMTIME& begin,
                  const SYSTEMTIME& end) {
    return ToRecorderMs(last) >= ToRecorderMs(begin) && ToRecorderMs(first) <= ToRecorderMs(end);
}

std::string_view SerialOfTitle(std::string_view title) {
    // Without a comma, find gives npos and the whole title is the serial; with one, "12,A" gives
    // "12".
    return title.substr(0, title.find(','));
}

std::vector<std::string> FilesInSerialRange(const std::string& folder, std::string_view extension,
                                            std::string_view firstTitle,
                                            std::string_view lastTitle) {
    auto entries = FindCardEntries(CardPattern{folder, "", std::string(extension)});
    SortByName(entries);
    const std::string_view low = SerialOfTitle(firstTitle);
    const std::string_view high = SerialOfTitle(lastTitle);
    std::vector<std::string> paths;
    for (const auto& entry : entries) {
        if (entry.isDirectory)
            continue;
        const std::string_view serial = SerialOfTitle(TitleOfPath(entry.path));
        // This is plain string comparison, inclusive at both ends. Serials order correctly only
        // when they have the same width, since "9" sorts after "10".
        if (serial >= low && serial <= high)
            paths.push_back(entry.path);
    }
    return paths;
}

std::vector<std::string> FilesInTimeRange(const std::string& folder, std::string_view extension,
                                          const SYSTEMTIME& begin, const SYSTEMTIME& end,
                                          FileTimesReader readTimes) {
    auto entries = FindCardEntries(CardPattern{folder, "", std::string(extension)});
    SortByName(entries);
    std::vector<std::string> paths;
    // Non-matching files are skipped until the first match. After that, the first file that does
    // not match, or whose times cannot be read, ends the run. Example: names A to E with C and D
    // overlapping: E is skipped, D and C are taken, and B stops the walk, giving C, D.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->isDirectory)
            continue;
        SYSTEMTIME first, last;
        if (readTimes(entry->path, first, last) && TimesOverlap(first, last, begin, end))
            paths.push_back(entry->path);
        else if (!paths.empty())
            break;
    }
    // Walked newest first; callers keep files oldest first.
    std::reverse(paths.begin(), paths.end());
    return paths;
}

bool CDriveRecChannel::LoadFile(const std::string& dataPath, CInfoVdxFile& file) const {
    // Every file gets the channel's map type before Load, so all files of one channel are loaded
    // with the same map type.
    file.SetMapType(m_nMapType);
    return file.Load(dataPath, 0);
}

bool CDriveRecChannel::AddFile(const std::string& dataPath) {
    CInfoVdxFile file;
    if (!LoadFile(dataPath, file))
        return false;
    // The file is appended only after a successful load, so a failing file leaves m_arrFiles
    // untouched.
    m_arrFiles.push_back(std::move(file));
    return true;
}

bool CDriveRecChannel::LoadFilesInRange(const std::string& folder, const SYSTEMTIME& begin,
                                        const SYSTEMTIME& end) {
    std::vector<CInfoVdxFile> found;
    for (const std::string& path :
         FilesInTimeRange(folder, kVideoDataExt, begin, end, ReadVideoFileTimes)) {
        CInfoVdxFile file;
        // Files that fail to load are dropped without any report.
        if (LoadFile(path, file))
            found.push_back(std::move(file));
    }
    // The found run goes in front of any files the channel already holds.
    m_arrFiles.insert(m_arrFiles.begin(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    // True when the channel holds any file at all, counting files held before this call and not
    // only newly found ones.
    return !m_arrFiles.empty();
}

bool CDriveRecChannel::LoadFilesByName(const std::string& folder, std::string_view firstTitle,
                                       std::string_view lastTitle) {
    for (const std::string& path : FilesInSerialRange(folder, kVideoDataExt, firstTitle, lastTitle))
        AddFile(path);
    return !m_arrFiles.empty();
}

void CDriveRecChannel::Clear() {
    m_arrFiles.clear();
    m_fileData.Close();
    m_nCurFile = -1;
    m_nLastSize = 0;
    // The gone flag stays set until this point, because OpenFile only ever sets it.
    m_bDataFileGone = false;
}

std::pair<SYSTEMTIME, SYSTEMTIME> CDriveRecChannel::GetTimeSpan() const {
    std::pair<SYSTEMTIME, SYSTEMTIME> span{};
    if (m_arrFiles.empty())
        return span;
    // The begin time is frame 0 of the first file, taken as it is. The end time walks back from
    // the newest file, passing any file whose last frame is missing or has year 0. Both stay
    // zeroed when nothing qualifies.
    if (const FRAMEINFOVIDEO* first = m_arrFiles.front().GetFrameInfo(0))
        span.first = first->stTime;
    for (auto file = m_arrFiles.rbegin(); file != m_arrFiles.rend(); ++file) {
        const FRAMEINFOVIDEO* last = file->GetFrameInfo(file->m_nFrameCount - 1);
        if (last != nullptr && last->stTime.wYear != 0) {
            span.second = last->stTime;
            break;
        }
    }
    return span;
}

std::pair<std::string, std::string> CDriveRecChannel::GetFileTitles() const {
    if (m_arrFiles.empty())
        return {"0000000000", "0000000000"};
    return {std::string(TitleOfPath(m_arrFiles.front().m_strName)),
            std::string(TitleOfPath(m_arrFiles.back().m_strName))};
}

bool CDriveRecChannel::OpenFile(int index) {
    // The file is closed first, so after any call, even a failing one, the previous file is no
    // longer open; on failure no file is current.
    m_fileData.Close();
    if (index < 0 || index >= static_cast<int>(m_arrFiles.size())) {
        m_nCurFile = -1;
        return false;
    }
    const std::string path = m_arrFiles[static_cast<std::size_t>(index)].GetDataPath();
    if (!m_fileData.Open(path)) {
        std::error_code error;
        // Only a definite absence sets the gone flag. When the existence check itself reports an
        // error, the flag is left as it was.
        if (!std::filesystem::exists(path, error) && !error)
            m_bDataFileGone = true;
        m_nCurFile = -1;
        return false;
    }
    m_nCurFile = index;
    return true;
}

std::span<const std::uint8_t> CDriveRecChannel::ReadFrameData(std::uint32_t offset,
                                                              std::uint32_t size) {
    // Reopens the current file when its data file was closed. With no current file (index -1),
    // OpenFile fails and nothing is read.
    if (!m_fileData.IsOpen() && !OpenFile(m_nCurFile))
        return {};
    // The file bounds what can be read, so a wrong size never grows the buffer needlessly.
    if (size == 0 || static_cast<std::uint64_t>(offset) + size > m_fileData.Size()) {
        TRACE("Fail to fread FrameData");
        return {};
    }
    try {
        // The buffer is allocated lazily up to m_nBufSize (500000 at first), then grown for any
        // larger request, which becomes the new m_nBufSize; it never shrinks. Growing may move it,
        // so a span from an earlier call must not be used after a later one.
        if (m_buffer.size() < static_cast<std::size_t>(std::max(m_nBufSize, 0)))
            m_buffer.resize(static_cast<std::size_t>(m_nBufSize));
        if (size > m_buffer.size()) {
            m_buffer.resize(size);
            m_nBufSize = static_cast<int>(size);
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory gives an empty result and a last size of zero, instead of throwing
        // to the caller.
        m_nLastSize = 0;
        return {};
    }
    // Only size bytes of the buffer are read and returned, even when the buffer is larger.
    const std::span<std::uint8_t> target(m_buffer.data(), size);
    if (!m_fileData.ReadExact(offset, target)) {
        TRACE("Fail to fread FrameData");
        return {};
    }
    m_nLastSize = static_cast<int>(size);
    return target;
}

std::vector<std::uint8_t> CDriveRecChannel::ReadFrameAt(int fileIndex, int frameIndex) const {
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_arrFiles.size()))
        return {};
    // frameIndex -1 stands for the file's current frame, as CurrentFrame uses it.
    return ReadFrameBlock(m_arrFiles[static_cast<std::size_t>(fileIndex)], frameIndex);
}

std::vector<std::uint8_t> ReadFrameBlock(const CInfoVdxFile& file, int frameIndex) {
    const FRAMEINFOVIDEO* frame = file.GetFrameInfo(frameIndex);
    if (frame == nullptr || frame->dwSize == 0)
        return {};
    // A file of its own on each call leaves m_fileData and the channel's buffer untouched, which
    // is what lets ReadFrameAt be const. The cost is one open per call.
    ReadOnlyFile data;
    if (!data.Open(file.GetDataPath()) ||
        static_cast<std::uint64_t>(frame->dwOffset) + frame->dwSize > data.Size())
        return {};
    std::vector<std::uint8_t> block(frame->dwSize);
    if (!data.ReadExact(frame->dwOffset, block))
        return {};
    return block;
}

CInfoVdxFile* CDriveRecChannel::CurrentFile() {
    if (m_nCurFile < 0 || m_nCurFile >= static_cast<int>(m_arrFiles.size()))
        return nullptr;
    return &m_arrFiles[static_cast<std::size_t>(m_nCurFile)];
}

const CInfoVdxFile* CDriveRecChannel::CurrentFile() const {
    // Reuses the non-const lookup, which changes nothing.
    return const_cast<CDriveRecChannel*>(this)->CurrentFile();
}

const FRAMEINFOVIDEO* CDriveRecChannel::CurrentFrame() const {
    const CInfoVdxFile* file = CurrentFile();
    return file != nullptr ? file->GetFrameInfo(-1) : nullptr;
}

int CDriveRecChannel::CurrentFrameIndex() const {
    const CInfoVdxFile* file = CurrentFile();
    return file != nullptr ? file->m_nCurFrame : -1;
}

bool CDriveRecChannel::MoveToFile(int index) {
    const int previous = m_nCurFile;
    // OpenFile runs even for the same file and reopens it, but the notice fires only when the
    // index really changed. A failed open leaves no current file and sends no notice.
    if (!OpenFile(index))
        return false;
    if (index != previous && m_pNotice != nullptr)
        m_pNotice->OnKeyChannelFileChanged(m_nChannel);
    return true;
}

bool CDriveRecChannel::MoveTo(int fileIndex, int frameIndex) {
    // The file is opened only when it changes, and the frame index is stored without a range
    // check.
    if (fileIndex != m_nCurFile && !MoveToFile(fileIndex))
        return false;
    m_arrFiles[static_cast<std::size_t>(fileIndex)].m_nCurFrame = frameIndex;
    return true;
}

bool CDriveRecChannel::NextFrame() {
    CInfoVdxFile* file = CurrentFile();
    if (file == nullptr)
        return false;
    // Inside a file this is one step. At the file's end, the next file is opened and placed on
    // frame 0.
    if (file->m_nCurFrame + 1 < file->m_nFrameCount) {
        ++file->m_nCurFrame;
        return true;
    }
    const int next = m_nCurFile + 1;
    if (next >= static_cast<int>(m_arrFiles.size()) || !MoveToFile(next))
        return false;
    CInfoVdxFile& opened = m_arrFiles[static_cast<std::size_t>(next)];
    // When the next file has no frames, it is already current when this returns false, with its
    // frame untouched.
    if (opened.m_nFrameCount == 0)
        return false;
    opened.m_nCurFrame = 0;
    return true;
}

bool CDriveRecChannel::PrevFrame() {
    CInfoVdxFile* file = CurrentFile();
    if (file == nullptr)
        return false;
    if (file->m_nCurFrame - 1 >= 0) {
        --file->m_nCurFrame;
        return true;
    }
    const int previous = m_nCurFile - 1;
    if (previous < 0 || !MoveToFile(previous))
        return false;
    CInfoVdxFile& opened = m_arrFiles[static_cast<std::size_t>(previous)];
    // The frame is set before the check, so an empty previous file is left current with frame -1.
    opened.m_nCurFrame = opened.m_nFrameCount - 1;
    return opened.m_nFrameCount > 0;
}

bool CDriveRecChannel::IsFrameAfter(const FRAMEINFOVIDEO& frame, std::int64_t timeMs,
                                    bool keyOnly) const {
    if (keyOnly && !IsKeyFrameType(frame.byType))
        return false;
    // timeMs 0 means no time bound, so every frame (or every key frame) passes. Otherwise the
    // frame must be strictly later.
    return timeMs == 0 || ToRecorderMs(frame.stTime) > timeMs;
}

bool CDriveRecChannel::NextKeyFrameAfter(std::int64_t timeMs) {
    const CInfoVdxFile* current = CurrentFile();
    if (current == nullptr)
        return false;
    // Searches only the in-memory frame tables. Files passed over are not opened; only the file
    // holding the match is opened, through MoveTo. The first file is searched from after the
    // current frame, and each later file from 0 (frame = 0 in the loop step).
    int frame = current->m_nCurFrame + 1;
    for (int f = m_nCurFile; f < static_cast<int>(m_arrFiles.size()); ++f, frame = 0) {
        const CInfoVdxFile& file = m_arrFiles[static_cast<std::size_t>(f)];
        for (int i = std::max(frame, 0); i < file.m_nFrameCount; ++i)
            if (IsFrameAfter(file.m_pFrames[static_cast<std::size_t>(i)], timeMs, true))
                return MoveTo(f, i);
    }
    return false;
}

bool CDriveRecChannel::NextFrameAfter(std::int64_t timeMs) {
    const CInfoVdxFile* current = CurrentFile();
    if (current == nullptr)
        return false;
    // The same walk as NextKeyFrameAfter, but any frame type counts and 0 has no special meaning.
    // The match must be strictly later, so a frame at exactly timeMs is skipped.
    int frame = current->m_nCurFrame + 1;
    for (int f = m_nCurFile; f < static_cast<int>(m_arrFiles.size()); ++f, frame = 0) {
        const CInfoVdxFile& file = m_arrFiles[static_cast<std::size_t>(f)];
        for (int i = std::max(frame, 0); i < file.m_nFrameCount; ++i)
            if (ToRecorderMs(file.m_pFrames[static_cast<std::size_t>(i)].stTime) > timeMs)
                return MoveTo(f, i);
    }
    return false;
}

bool CDriveRecChannel::PrevFrameBefore(std::int64_t timeMs) {
    const CInfoVdxFile* current = CurrentFile();
    if (current == nullptr)
        return false;
    int frame = current->m_nCurFrame - 1;
    for (int f = m_nCurFile; f >= 0; --f) {
        const CInfoVdxFile& file = m_arrFiles[static_cast<std::size_t>(f)];
        // min clamps the start to the file's last frame. When the current frame is 0, the start is
        // -1 and the walk moves straight to the previous file.
        for (int i = std::min(frame, file.m_nFrameCount - 1); i >= 0; --i)
            if (ToRecorderMs(file.m_pFrames[static_cast<std::size_t>(i)].stTime) < timeMs)
                return MoveTo(f, i);
        // Each earlier file is searched from its own last frame.
        if (f > 0)
            frame = m_arrFiles[static_cast<std::size_t>(f - 1)].m_nFrameCount - 1;
    }
    return false;
}

bool CDriveRecChannel::PrevKeyFrame() {
    CInfoVdxFile* current = CurrentFile();
    if (current == nullptr)
        return false;
    // Codecs other than JPEG and MPEG-4 report success without moving the cursor.
    if (current->m_nCodec != kCodecJpeg && current->m_nCodec != kCodecMpeg4)
        return true;
    int frame = current->m_nCurFrame - 1;
    for (int f = m_nCurFile; f >= 0; --f) {
        const CInfoVdxFile& file = m_arrFiles[static_cast<std::size_t>(f)];
        for (int i = std::min(frame, file.m_nFrameCount - 1); i >= 0; --i) {
            // Each file's own codec decides. Every JPEG frame counts as key, so in a JPEG file
            // this is simply the previous frame; in MPEG-4 only intra frames count.
            const bool key =
                file.m_nCodec == kCodecJpeg ||
                (file.m_nCodec == kCodecMpeg4 &&
                 file.m_pFrames[static_cast<std::size_t>(i)].byType == kFrameTypeIntra);
            if (key)
                return MoveTo(f, i);
        }
        if (f > 0)
            frame = m_arrFiles[static_cast<std::size_t>(f - 1)].m_nFrameCount - 1;
    }
    // When nothing is found, the current file stays current but its frame becomes -1.
    current->m_nCurFrame = -1;
    return false;
}

} // namespace trevix
