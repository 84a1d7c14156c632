/*
 * Builds the audio block records of a .add/.adx pair by one of three routes. The index is read as
 * it stands when its trailer is found. Records are salvaged from it when the trailer is damaged.
 * The data file is scanned for block separators when the index is missing. Load and LoadFromBytes
 * choose the route, and each route starts from Clear, so nothing of an earlier load remains. The
 * fallback routes pass through Rebuilt, which marks the file IndexRebuilt when they succeed.
 * LoadIndex marks it RecordingCut when records are damaged or lie past the data file.
 */
#include "recorder/InfoAdxFile.h"

#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/InfoVdxFile.h"

#include <algorithm>

namespace trevix {

using namespace recindex;

bool IsAudioBlockTimeValid(const SYSTEMTIME& time) {
    return time.wYear >= 2000 && time.wYear <= 2050 && time.wMonth <= 12 && time.wDay <= 31 &&
           time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

namespace {

// Walks the blocks; the last block (no separator after it) is not taken.
void ScanAudioBlocks(std::span<const std::uint8_t> data, std::vector<FRAMEINFOAUDIO>& records) {
    // Offsets are stored in 32-bit dwOffset, so nothing past the first 0xFFFFFFFF bytes is
    // scanned, and every start fits that field.
    if (data.size() > 0xFFFFFFFFull)
        data = data.first(0xFFFFFFFFull);
    std::size_t start = 0;
    // Data that does not begin with a block's FF D8 is scanned from after its first separator.
    // Without any separator, nothing is taken.
    if (data.size() < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        const std::size_t separator = FindMarker(data, 0, kAudioBlockSeparator);
        if (separator == kNotFound)
            return;
        start = separator + 2;
    }
    for (;;) {
        const std::size_t separator = FindMarker(data, start + 4, kAudioBlockSeparator);
        if (separator == kNotFound)
            break;
        // The separator lies at least 4 bytes after start, so the time may still run past it;
        // it is read only where the file holds it.
        if (start + kAudioBlockSamplesOffset <= data.size()) {
            const SYSTEMTIME time = ReadSystemTime(data.data() + start + kAudioBlockTimeOffset);
            if (IsAudioBlockTimeValid(time)) {
                FRAMEINFOAUDIO frame;
                frame.dwOffset = static_cast<std::uint32_t>(start);
                // The size is the fixed sample count, whatever the distance to the next separator.
                frame.dwSize = kAudioBlockSamples;
                frame.stTime = time;
                records.push_back(frame);
            }
        }
        // Two bytes into the separator is the FF D8 that opens the next block.
        start = separator + 2;
    }
}

} // namespace

bool CInfoAdxFile::Load(const std::string& dataPath) {
    Clear();
    const std::string indexPath = IndexPathForData(dataPath);
    ReadOnlyFile index;
    // With no index file, the data file is scanned.
    if (!index.Open(indexPath))
        return Rebuilt(ScanFile(dataPath));
    // The size is nullopt when the file system cannot give it, and the check for blocks past the
    // data file is then skipped.
    return LoadIndex(index, indexPath, dataPath, DataFileSize(dataPath));
}

bool CInfoAdxFile::LoadFromBytes(std::span<const std::uint8_t> index,
                                 std::span<const std::uint8_t> data, const std::string& dataPath) {
    Clear();
    if (index.empty())
        return Rebuilt(ScanBytes(data, dataPath));
    const MemoryBytes indexBytes(index);
    Trailer trailer;
    // A missing trailer is handled here, so that the scan reads the data bytes in memory rather
    // than the file on disk through LoadIndex's ScanFile.
    if (ReadTrailer(indexBytes, trailer) == TrailerState::Missing)
        return Rebuilt(ScanBytes(data, dataPath));
    return LoadIndex(indexBytes, IndexPathForData(dataPath), dataPath, data.size());
}

bool CInfoAdxFile::LoadIndex(const RandomAccessBytes& index, const std::string& indexPath,
                             const std::string& dataPath, std::optional<std::uint64_t> dataSize) {
    Trailer trailer;
    switch (ReadTrailer(index, trailer)) {
    case TrailerState::Missing:
        return Rebuilt(ScanFile(dataPath));
    case TrailerState::Damaged:
        return Rebuilt(Recover(index, indexPath));
    case TrailerState::Found:
        break;
    }
    const TrailerFields fields = ParseTrailer(trailer);
    TakeTrailer(fields, fields.eventCode);
    const std::uint32_t expectedMagic =
        m_nStreamType == kStreamVideo ? kVideoRecordMagic : kAudioRecordMagic;
    // Example: a trailer counting 1000 records over an index that holds 600 walks 600 records and
    // starts with 400 damaged.
    const std::uint64_t count = IndexRecordsToWalk(fields.count, index.Size(), kAudioRecordSize);
    std::vector<FRAMEINFOAUDIO> records;
    records.reserve(static_cast<std::size_t>(count));
    std::array<std::uint8_t, kAudioRecordSize> record{};
    // Blocks the index counts but does not hold whole, or holds damaged.
    std::uint64_t damagedRecords = fields.count - count;
    BufferedReader reader(index);
    for (std::uint64_t i = 0; i < count; ++i) {
        // A failed read counts every remaining record as damaged and stops the walk.
        if (!reader.ReadExact(i * kAudioRecordSize, record)) {
            damagedRecords += count - i;
            break;
        }
        if (Le32(record.data()) != expectedMagic) {
            ++damagedRecords;
            continue;
        }
        FRAMEINFOAUDIO frame;
        // Little-endian fields sit at fixed places: the offset at byte 5, the size at 9 and the
        // time at 13.
        frame.dwOffset = Le32(record.data() + 5);
        frame.dwSize = Le32(record.data() + 9);
        frame.stTime = ReadSystemTime(record.data() + 13);
        FixEpochDay(frame.stTime);
        records.push_back(frame);
    }
    TakeRecords(std::move(records));
    // RecordingCut is set only for damaged records, or, when the data size is known, for a block
    // that ends past it.
    if (damagedRecords > 0 || (dataSize && !AllBlocksWithin(Records(), *dataSize)))
        m_damage = FileDamage::RecordingCut;
    // m_strName holds the index path, and GetDataPath derives the data path from it.
    m_strName = indexPath;
    TRACE("%s", m_strName.c_str());
    return true;
}

bool CInfoAdxFile::Recover(const RandomAccessBytes& index, const std::string& indexPath) {
    Clear();
    m_nCodec = kCodecG711;
    m_nEventCode = 0;
    // Without a trusted count, the walk is bounded only by the index size and the byte limit.
    const std::uint64_t count = IndexRecordsToWalk(UINT64_MAX, index.Size(), kAudioRecordSize);
    std::vector<FRAMEINFOAUDIO> records;
    records.reserve(static_cast<std::size_t>(count));
    std::uint32_t expectedMagic = 0;
    std::uint8_t lastVersion = m_nIndexVer;
    std::array<std::uint8_t, kAudioRecordSize> record{};
    BufferedReader reader(index);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.ReadExact(i * kAudioRecordSize, record))
            break;
        // The version is taken from the last record read, including records that are then skipped.
        lastVersion = record[4];
        const std::uint32_t magic = Le32(record.data());
        // The first record with either magic fixes the magic that every later record must match.
        if (expectedMagic == 0 && (magic == kVideoRecordMagic || magic == kAudioRecordMagic))
            expectedMagic = magic;
        if (expectedMagic == 0 || magic != expectedMagic)
            continue;
        if (Le32(record.data() + 9) > kMaxBlockSize)
            continue;
        SYSTEMTIME time = ReadSystemTime(record.data() + 13);
        // This check is stricter than IsAudioBlockTimeValid for month and day, which must be at
        // least 1, but it checks no year.
        if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > 31 ||
            time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59)
            continue;
        FixEpochDay(time);
        FRAMEINFOAUDIO frame;
        frame.dwOffset = Le32(record.data() + 5);
        frame.dwSize = Le32(record.data() + 9);
        frame.stTime = time;
        records.push_back(frame);
    }
    TakeRecords(std::move(records));
    m_nIndexVer = lastVersion;
    m_nChannel = 0;
    // The stream type is audio whichever record magic was found.
    m_nStreamType = kStreamAudio;
    m_strName = indexPath;
    TRACE("%s - Idx Header crashed", m_strName.c_str());
    return true;
}

bool CInfoAdxFile::ScanFile(const std::string& dataPath) {
    Clear();
    MappedFile mapping;
    if (!mapping.Open(dataPath)) {
        TraceMappingFailure(mapping.LastError());
        // Failure leaves the damage as Clear set it, because Rebuilt marks only a success.
        return false;
    }
    return ScanBytes(mapping.Bytes(), dataPath);
}

bool CInfoAdxFile::ScanBytes(std::span<const std::uint8_t> data, const std::string& dataPath) {
    Clear();
    // An empty data file builds nothing and is not marked rebuilt.
    if (data.empty())
        return false;
    m_nIndexVer = 0;
    m_nChannel = 0;
    m_nEventCode = 0;
    m_nStreamType = kStreamAudio;
    m_nCodec = kCodecG711;
    std::vector<FRAMEINFOAUDIO> records;
    auto walk = [&] { ScanAudioBlocks(data, records); };
    // The records gathered before a reported failure are still taken.
    if (!ReadMappingGuarded(walk))
        TRACE("Fail to MapViewOfFile");
    TakeRecords(std::move(records));
    TRACE("ADD parsing total frame:%d", m_nFrameCount);
    TRACE("%s", dataPath.c_str());
    // Every route leaves m_strName holding an index path.
    m_strName = IndexPathForData(dataPath);
    return true;
}

} // namespace trevix
