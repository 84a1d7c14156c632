/*
 * Finds the time span of audio recordings and reads their sound one second at a time.
 * ReadAudioFileTimes takes the first and last block times from the index file, falling back to
 * scanning the mapped data file for block separators. The Load functions fill the list of
 * CInfoAdxFile that playback walks. Reading keeps one data file open (m_nCurFile) and a block
 * cursor m_nCurFrame per file, and SettleCursor carries that cursor into the next file or sets it
 * to -1 when the list runs out. The spans returned point into member buffers that the next read
 * overwrites.
 */
#include "recorder/DriveRecAudio.h"

#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/InfoIndexFile.h"
#include "recorder/InfoVdxFile.h"

#include <algorithm>
#include <cstring>

namespace trevix {

using namespace recindex;

namespace {

// The first record's magic must be an audio or a video record. The last time comes from the last
// place that same magic appears in the file's tail. If this fails after the first record was read,
// first has already been overwritten.
bool ReadAudioIndexTimes(const std::string& indexPath, SYSTEMTIME& first, SYSTEMTIME& last) {
    ReadOnlyFile index;
    if (!index.Open(indexPath))
        return false;
    std::array<std::uint8_t, kAudioRecordSize> record{};
    if (!index.ReadExact(0, record))
        return false;
    const std::uint32_t magic = Le32(record.data());
    if (magic != kAudioRecordMagic && magic != kVideoRecordMagic)
        return false;
    first = ReadSystemTime(record.data() + 13);
    const std::uint64_t size = index.Size();
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, kTrailerSize + 3 * 35);
    std::vector<std::uint8_t> tail(static_cast<std::size_t>(tailSize));
    // A tail shorter than 29 bytes has no position that leaves room for the time read 13 bytes
    // after a magic.
    if (!index.ReadExact(size - tailSize, tail) || tail.size() < 29)
        return false;
    // Starts at tail.size() - 29 and walks down to 0, so the latest occurrence wins.
    for (std::size_t at = tail.size() - 29 + 1; at-- > 0;)
        if (Le32(tail.data() + at) == magic) {
            last = ReadSystemTime(tail.data() + at + 13);
            return true;
        }
    return false;
}

bool IsSeparatorAt(std::span<const std::uint8_t> data, std::size_t at) {
    return at + kAudioBlockSeparator.size() <= data.size() &&
           std::equal(kAudioBlockSeparator.begin(), kAudioBlockSeparator.end(),
                      data.begin() + static_cast<std::ptrdiff_t>(at));
}

// The time of the block that starts at the FF D8 of a separator, if the file holds a valid one.
bool BlockTimeAfterSeparator(std::span<const std::uint8_t> data, std::size_t separator,
                             SYSTEMTIME& time) {
    const std::size_t start = separator + 2;
    // The whole block header, up to where the samples start, must lie inside the data, and the
    // time must pass IsAudioBlockTimeValid.
    if (start + kAudioBlockSamplesOffset > data.size())
        return false;
    time = ReadSystemTime(data.data() + start + kAudioBlockTimeOffset);
    return IsAudioBlockTimeValid(time);
}

struct AudioDataTimes {
    std::span<const std::uint8_t> data;
    SYSTEMTIME first, last;
    bool hasFirst = false, hasLast = false;
};

void FindAudioDataTimes(AudioDataTimes& times) {
    const auto data = times.data;
    // Data that opens with FF D8 holds its first block at offset 0, with no separator before it.
    if (data.size() >= kAudioBlockSamplesOffset && data[0] == 0xFF && data[1] == 0xD8) {
        times.first = ReadSystemTime(data.data() + kAudioBlockTimeOffset);
        times.hasFirst = IsAudioBlockTimeValid(times.first);
    }
    const std::size_t headEnd = std::min(data.size(), kDataTimeSearchBytes);
    // Otherwise, or if that time is invalid, the first kDataTimeSearchBytes bytes are searched
    // forward for the first separator whose block has a valid time.
    for (std::size_t at = 0; !times.hasFirst && at + 4 <= headEnd; ++at)
        if (IsSeparatorAt(data, at))
            times.hasFirst = BlockTimeAfterSeparator(data, at, times.first);
    // The last time is searched backward from position size - 1600 toward the start, and the first
    // valid block found wins. Data of 1600 bytes or fewer tries only position 0.
    const std::size_t from = data.size() > 1600 ? data.size() - 1600 : 0;
    for (std::size_t at = from + 1; !times.hasLast && at-- > 0;)
        if (IsSeparatorAt(data, at))
            times.hasLast = BlockTimeAfterSeparator(data, at, times.last);
}

} // namespace

bool ReadAudioFileTimes(const std::string& dataPath, SYSTEMTIME& first, SYSTEMTIME& last) {
    // Only when the index gives no times is the data file mapped and scanned.
    if (ReadAudioIndexTimes(IndexPathForData(dataPath), first, last))
        return true;
    MappedFile mapping;
    if (!mapping.Open(dataPath)) {
        TraceMappingFailure(mapping.LastError());
        return false;
    }
    AudioDataTimes times;
    times.data = mapping.Bytes();
    auto find = [&times] { FindAudioDataTimes(times); };
    // Both times must be found. Until then this path does not touch first and last, though a
    // failed index read may already have written first.
    if (!ReadMappingGuarded(find) || !times.hasFirst || !times.hasLast)
        return false;
    first = times.first;
    last = times.last;
    return true;
}

bool CDriveRecAudio::AddFile(const std::string& dataPath) {
    CInfoAdxFile file;
    if (!file.Load(dataPath))
        return false;
    m_arrFiles.push_back(std::move(file));
    return true;
}

bool CDriveRecAudio::LoadFilesInRange(const std::string& folder, const SYSTEMTIME& begin,
                                      const SYSTEMTIME& end) {
    std::vector<CInfoAdxFile> found;
    // Files that load go to the front of the list, in the order FilesInTimeRange gives them and
    // ahead of files held already. Files that fail to load are skipped.
    for (const std::string& path :
         FilesInTimeRange(folder, kAudioDataExt, begin, end, ReadAudioFileTimes)) {
        CInfoAdxFile file;
        if (file.Load(path))
            found.push_back(std::move(file));
    }
    m_arrFiles.insert(m_arrFiles.begin(), std::make_move_iterator(found.begin()),
                      std::make_move_iterator(found.end()));
    // True whenever the list holds any file, including files added before this call.
    return !m_arrFiles.empty();
}

bool CDriveRecAudio::LoadFilesByName(const std::string& folder, std::string_view firstTitle,
                                     std::string_view lastTitle) {
    // Unlike LoadFilesInRange, this appends at the end. Files that fail to load are ignored.
    for (const std::string& path : FilesInSerialRange(folder, kAudioDataExt, firstTitle, lastTitle))
        AddFile(path);
    return !m_arrFiles.empty();
}

void CDriveRecAudio::Clear() {
    m_arrFiles.clear();
    m_fileData.Close();
    m_nCurFile = -1;
}

bool CDriveRecAudio::OpenFile(int index) {
    // The previous file is closed first, so a failed open leaves no file open and m_nCurFile at
    // -1.
    m_fileData.Close();
    if (index < 0 || index >= static_cast<int>(m_arrFiles.size()) ||
        !m_fileData.Open(m_arrFiles[static_cast<std::size_t>(index)].GetDataPath())) {
        m_nCurFile = -1;
        return false;
    }
    m_nCurFile = index;
    return true;
}

std::span<const std::uint8_t> CDriveRecAudio::ReadSecond(int fileIndex, int frameIndex) {
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_arrFiles.size()))
        return {};
    if (fileIndex != m_nCurFile || !m_fileData.IsOpen()) {
        if (!OpenFile(fileIndex))
            return {};
    }
    CInfoAdxFile& first = m_arrFiles[static_cast<std::size_t>(fileIndex)];
    // -1 continues from the file's stored cursor. Once that cursor is -1 (list exhausted), the
    // call returns an empty span rather than silence.
    if (frameIndex == -1)
        frameIndex = first.m_nCurFrame;
    if (frameIndex < 0)
        return {};
    first.m_nCurFrame = frameIndex;
    // Starting from silence means slots that stay unfilled, and the tail of a short block, play as
    // silence.
    m_buffer.fill(kALawSilence);
    // This may move the cursor into a later file when this file's blocks are used up.
    if (!SettleCursor())
        return m_buffer; // nothing left: a silent second
    for (int slot = 0; slot < kAudioBlocksPerSecond; ++slot) {
        const auto block = ReadCurrentBlock();
        // A block that cannot be read drops the whole second, including slots already filled.
        if (block.empty())
            return {};
        std::copy(block.begin(), block.end(),
                  m_buffer.begin() + static_cast<std::ptrdiff_t>(slot) * kAudioBlockSamples);
        if (!NextBlock())
            break; // the rest of the second stays silent
    }
    return m_buffer;
}

std::span<const std::uint8_t> CDriveRecAudio::ReadBlock(int fileIndex, int frameIndex) {
    if (fileIndex < 0 || fileIndex >= static_cast<int>(m_arrFiles.size()))
        return {};
    if (fileIndex != m_nCurFile || !m_fileData.IsOpen()) {
        if (!OpenFile(fileIndex))
            return {};
    }
    const FRAMEINFOAUDIO* record =
        frameIndex < 0 ? nullptr
                       : m_arrFiles[static_cast<std::size_t>(fileIndex)].GetFrameInfo(frameIndex);
    if (record == nullptr)
        return {};
    const FRAMEINFOAUDIO& block = *record;
    std::array<std::uint8_t, kAudioBlockSamplesOffset> head{};
    // The block header must be readable before its samples are taken.
    if (!m_fileData.ReadExact(block.dwOffset, head))
        return {};
    // A block holds at most 800 samples whatever the record's size says.
    const std::size_t samples = std::min<std::size_t>(block.dwSize, kAudioBlockSamples);
    // The span returned views m_block and is valid only until the next ReadBlock.
    const std::span<std::uint8_t> bytes(m_block.data(), samples);
    if (!m_fileData.ReadExact(block.dwOffset + std::uint64_t{kAudioBlockSamplesOffset}, bytes)) {
        TRACE("Fail to fread Audio FrameData");
        return {};
    }
    std::array<std::uint8_t, 2> end{};
    // The two bytes after the record's full dwSize must exist too. A block whose stated size runs
    // past the end of the file is rejected even when its capped samples were read.
    if (!m_fileData.ReadExact(
            block.dwOffset + std::uint64_t{kAudioBlockSamplesOffset} + block.dwSize, end))
        return {};
    return bytes;
}

std::span<const std::uint8_t> CDriveRecAudio::ReadCurrentBlock() {
    if (m_nCurFile < 0 || m_nCurFile >= static_cast<int>(m_arrFiles.size()))
        return {};
    return ReadBlock(m_nCurFile, m_arrFiles[static_cast<std::size_t>(m_nCurFile)].m_nCurFrame);
}

const FRAMEINFOAUDIO* CDriveRecAudio::CurrentBlock() const {
    if (m_nCurFile < 0 || m_nCurFile >= static_cast<int>(m_arrFiles.size()))
        return nullptr;
    return m_arrFiles[static_cast<std::size_t>(m_nCurFile)].GetFrameInfo(-1);
}

bool CDriveRecAudio::NextBlock() {
    if (m_nCurFile < 0 || m_nCurFile >= static_cast<int>(m_arrFiles.size()))
        return false;
    CInfoAdxFile& file = m_arrFiles[static_cast<std::size_t>(m_nCurFile)];
    // A cursor of -1 means the list is used up, so advancing stops there.
    if (file.m_nCurFrame < 0)
        return false;
    ++file.m_nCurFrame;
    return SettleCursor();
}

bool CDriveRecAudio::SettleCursor() {
    while (m_nCurFile >= 0 && m_nCurFile < static_cast<int>(m_arrFiles.size())) {
        CInfoAdxFile& file = m_arrFiles[static_cast<std::size_t>(m_nCurFile)];
        if (file.m_nCurFrame >= 0 && file.m_nCurFrame < file.m_nFrameCount)
            return true;
        const int next = m_nCurFile + 1;
        // With no later file the cursor becomes -1, which stops later NextBlock and ReadSecond(…,
        // -1) calls. Example: file 0 with 3 blocks and cursor 3 opens file 1 at block 0. A later
        // file with no blocks is passed over on the next loop turn.
        if (file.m_nCurFrame < 0 || next >= static_cast<int>(m_arrFiles.size())) {
            file.m_nCurFrame = -1;
            return false;
        }
        // A failed open leaves m_nCurFile at -1, which ends the loop.
        if (!OpenFile(next))
            return false;
        m_arrFiles[static_cast<std::size_t>(next)].m_nCurFrame = 0;
    }
    return false;
}

bool CDriveRecAudio::SeekTo(std::int64_t timeMs) {
    // Files and blocks are tried from last to first, and the first block whose recorder time is at
    // or before timeMs is chosen. Example: block times 0, 1000 and 2000 ms with timeMs 1500 pick
    // block 1. A time before every block returns false and leaves the cursor unchanged.
    for (int f = static_cast<int>(m_arrFiles.size()) - 1; f >= 0; --f) {
        const CInfoAdxFile& file = m_arrFiles[static_cast<std::size_t>(f)];
        for (int i = file.m_nFrameCount - 1; i >= 0; --i)
            if (ToRecorderMs(file.m_pFrames[static_cast<std::size_t>(i)].stTime) <= timeMs) {
                // The current file is not closed and reopened.
                if (f != m_nCurFile && !OpenFile(f))
                    return false;
                m_arrFiles[static_cast<std::size_t>(f)].m_nCurFrame = i;
                return true;
            }
    }
    return false;
}

bool CDriveRecAudio::SeekToFirstBlock() {
    for (int f = 0; f < static_cast<int>(m_arrFiles.size()); ++f)
        if (m_arrFiles[static_cast<std::size_t>(f)].GetFrameInfo(0) != nullptr && OpenFile(f)) {
            m_arrFiles[static_cast<std::size_t>(f)].m_nCurFrame = 0;
            return true;
        }
    return false;
}

} // namespace trevix
