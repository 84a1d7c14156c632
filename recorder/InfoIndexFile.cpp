/*
 * Gives the base of the video and audio index readers: a record array with its count and trailer
 * fields, plus helpers for how many records to walk, the data file's size and whether blocks lie
 * within it. The base and AllBlocksWithin are instantiated here for FRAMEINFOVIDEO and
 * FRAMEINFOAUDIO. AddRecord and TakeRecords set the count to the array's size. Records and
 * GetFrameInfo are bounded by both, and Clear restores the defaults given at construction.
 */
#include "recorder/InfoIndexFile.h"

#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/FrameInfo.h"
#include "recorder/InfoVdxFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trevix {

std::uint64_t IndexRecordsToWalk(std::uint64_t counted, std::uint64_t indexSize,
                                 std::size_t recordSize) {
    // Example: for a record size of 32, a count of 1000 over a 16,000-byte index holds 500, which
    // is then capped at kMaxIndexBytes / 32.
    const std::uint64_t held = std::min(counted, indexSize / recordSize);
    const std::uint64_t bound = kMaxIndexBytes / recordSize;
    if (held <= bound)
        return held;
    TRACE("Index too large: %llu records, read %llu", static_cast<unsigned long long>(held),
          static_cast<unsigned long long>(bound));
    return bound;
}

std::optional<std::uint64_t> DataFileSize(const std::string& dataPath) {
    std::error_code error;
    // The error_code overload reports a missing or unreadable file through `error` instead of
    // throwing.
    const std::uint64_t size = std::filesystem::file_size(dataPath, error);
    if (error)
        return std::nullopt;
    return size;
}

template <typename Frame>
bool AllBlocksWithin(std::span<const Frame> records, std::uint64_t dataSize) {
    // The end is summed in 64 bits, so it cannot wrap. An empty span passes.
    return std::all_of(records.begin(), records.end(), [dataSize](const Frame& record) {
        return static_cast<std::uint64_t>(record.dwOffset) + record.dwSize <= dataSize;
    });
}
template bool AllBlocksWithin(std::span<const FRAMEINFOVIDEO>, std::uint64_t);
template bool AllBlocksWithin(std::span<const FRAMEINFOAUDIO>, std::uint64_t);

void TraceMappingFailure(MappedFile::Error error) {
    // Only open, size and map failures are traced. Empty and None trace nothing.
    switch (error) {
    case MappedFile::Error::Open:
        TRACE("CreateFile");
        break;
    case MappedFile::Error::Size:
        TRACE("CreateFileMappingW");
        break;
    case MappedFile::Error::Map:
        TRACE("Fail to MapViewOfFile");
        break;
    case MappedFile::Error::Empty:
    case MappedFile::Error::None:
        break;
    }
}

// unloaded_ is kept so that Clear can restore the same defaults.
template <typename Frame>
CInfoIndexFile<Frame>::CInfoIndexFile(Unloaded unloaded)
    : m_nIndexVer(unloaded.indexVer), m_nStreamType(unloaded.streamType), m_nCodec(unloaded.codec),
      unloaded_(unloaded) {}

template <typename Frame>
const Frame* CInfoIndexFile<Frame>::GetFrameInfo(int index) const {
    // -1 stands for the current frame, and m_nCurFrame is -1 after Clear, so that call then gives
    // null.
    if (index == -1)
        index = m_nCurFrame;
    if (index < 0 || index >= m_nFrameCount || static_cast<std::size_t>(index) >= m_pFrames.size())
        return nullptr;
    return &m_pFrames[static_cast<std::size_t>(index)];
}

template <typename Frame>
std::string CInfoIndexFile<Frame>::GetDataPath() const {
    return DataPathForIndex(m_strName);
}

template <typename Frame>
void CInfoIndexFile<Frame>::Clear() {
    m_strName.clear();
    m_pFrames.clear();
    // shrink_to_fit frees the memory of a large earlier array.
    m_pFrames.shrink_to_fit();
    m_nFrameCount = 0;
    m_nCurFrame = -1;
    m_nIndexVer = unloaded_.indexVer;
    m_nChannel = 0;
    m_nEventCode = 0;
    m_nStreamType = unloaded_.streamType;
    m_nCodec = unloaded_.codec;
    m_strDRID.clear();
    m_strSDID.clear();
    m_nEventCodeEx = 0;
    m_byTrailerExtra = {};
    m_damage = FileDamage::None;
}

template <typename Frame>
std::span<const Frame> CInfoIndexFile<Frame>::Records() const {
    // A negative count is treated as 0.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(m_nFrameCount, 0)),
                                             m_pFrames.size());
    return std::span(m_pFrames).first(count);
}

template <typename Frame>
void CInfoIndexFile<Frame>::AddRecord(const Frame& record) {
    m_pFrames.push_back(record);
    m_nFrameCount = static_cast<int>(m_pFrames.size());
}

template <typename Frame>
void CInfoIndexFile<Frame>::TakeRecords(std::vector<Frame>&& records) {
    m_pFrames = std::move(records);
    m_nFrameCount = static_cast<int>(m_pFrames.size());
}

template <typename Frame>
void CInfoIndexFile<Frame>::TakeTrailer(const recindex::TrailerFields& fields,
                                        std::uint8_t eventCode) {
    m_nIndexVer = fields.indexVer;
    m_nChannel = fields.channel;
    m_nEventCode = eventCode;
    m_nStreamType = fields.streamType;
    m_nCodec = fields.codec;
    if (fields.hasIdentifiers) {
        m_strDRID = fields.drid;
        m_strSDID = fields.sdid;
        m_nEventCodeEx = fields.eventCodeEx;
        m_byTrailerExtra = fields.extra;
        TRACE("DRID:%s, SDID:%s", m_strDRID.c_str(), m_strSDID.c_str());
    }
}

template <typename Frame>
bool CInfoIndexFile<Frame>::Rebuilt(bool loaded) {
    // Only a successful fallback is marked, and a failed one leaves the damage as Clear set it.
    if (loaded)
        m_damage = FileDamage::IndexRebuilt;
    return loaded;
}

template class CInfoIndexFile<FRAMEINFOVIDEO>;
template class CInfoIndexFile<FRAMEINFOAUDIO>;

} // namespace trevix
