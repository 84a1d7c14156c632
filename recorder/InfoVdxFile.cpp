/*
 * Turns the index of a recorder data file into frame records, and rebuilds them from the data file
 * itself when the index is absent or its trailer unusable. Load and LoadFromBytes pick the route:
 * LoadIndex reads a trailer that was found and checks each record, Recover walks the records of an
 * index whose trailer is damaged, and ScanFile and ScanBytes walk the picture blocks of the data.
 * Every route fills the shared CInfoIndexFile members through Clear, TakeTrailer, TakeRecords and
 * direct writes, and sets m_strName last. The recindex helpers decode the little-endian fields,
 * the trailer and the per-frame header that the routes share.
 */
#include "recorder/InfoVdxFile.h"

#include "codec/PictureBlock.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace trevix {

namespace recindex {

// Low byte first: the bytes {0x34, 0x12} give 0x1234.
std::uint16_t Le16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// Each byte is widened before its shift, so the shift by 24 of a byte of 0x80 or more stays in
// unsigned range.
std::uint32_t Le32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) |
           (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Walking from byte 7 down to byte 0 leaves byte 0 in the low bits; memcpy then reinterprets the
// 64 bits as a double.
double LeDouble(const std::uint8_t* bytes) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Sixteen bytes, eight 16-bit fields in the order they are assigned; nothing is range-checked
// here, IsRecordTimeValid does that later.
SYSTEMTIME ReadSystemTime(const std::uint8_t* bytes) {
    SYSTEMTIME time;
    time.wYear = Le16(bytes);
    time.wMonth = Le16(bytes + 2);
    time.wDayOfWeek = Le16(bytes + 4);
    time.wDay = Le16(bytes + 6);
    time.wHour = Le16(bytes + 8);
    time.wMinute = Le16(bytes + 10);
    time.wSecond = Le16(bytes + 12);
    time.wMilliseconds = Le16(bytes + 14);
    return time;
}

// Missing when the index is shorter than a trailer or the read fails; Found when the magic opens
// the last kTrailerSize bytes. Otherwise the last kOldTrailerSize bytes are tried as an older,
// shorter trailer, with the bytes after it zeroed.
TrailerState ReadTrailer(const RandomAccessBytes& index, Trailer& trailer) {
    const std::uint64_t size = index.Size();
    trailer.fill(0);
    if (size < kTrailerSize || !index.ReadExact(size - kTrailerSize, trailer))
        return TrailerState::Missing;
    if (Le32(trailer.data()) == kTrailerMagic)
        return TrailerState::Found;
    // Older recorders end the file with the first 26 bytes of the trailer only.
    std::array<std::uint8_t, kOldTrailerSize> old{};
    // The older trailer is the tail of what was read; it is copied aside first because the fill
    // below erases it.
    std::memcpy(old.data(), trailer.data() + kTrailerSize - kOldTrailerSize, kOldTrailerSize);
    trailer.fill(0);
    std::memcpy(trailer.data(), old.data(), kOldTrailerSize);
    return Le32(trailer.data()) == kTrailerMagic ? TrailerState::Found : TrailerState::Damaged;
}

// Stops at the first zero byte. ASCII text keeps at most 10 bytes; other text is decoded as UTF-8
// and keeps 10 characters. A field of all zeros gives an empty string.
std::string IdentifierText(std::span<const std::uint8_t> field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    const auto length = static_cast<qsizetype>(end - field.begin());
    // Plain ASCII (what recorders write) is one character a byte.
    if (std::all_of(field.begin(), end, [](std::uint8_t byte) { return byte < 0x80; }))
        return std::string(reinterpret_cast<const char*>(field.data()),
                           static_cast<std::size_t>(std::min<qsizetype>(length, 10)));
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(field.data()), length);
    // Ten characters, never splitting a surrogate pair.
    qsizetype cut = 0;
    // A high surrogate with a following unit counts as one character over two units; one at the
    // very end advances only one.
    for (int characters = 0; cut < text.size() && characters < 10; ++characters)
        cut += (text[cut].isHighSurrogate() && cut + 1 < text.size()) ? 2 : 1;
    return text.left(cut).toStdString();
}

// Fixed offsets: version at 5, channel 6, event code 7, stream type 8, codec 9, count at 10 to 13.
// With an older 26-byte trailer, bytes 26 on are the zeros ReadTrailer left, so the identifiers
// come out empty and the extra bytes zero.
TrailerFields ParseTrailer(const Trailer& trailer) {
    TrailerFields fields;
    fields.indexVer = trailer[5];
    fields.channel = trailer[6];
    fields.eventCode = trailer[7];
    fields.streamType = trailer[8];
    fields.codec = trailer[9];
    fields.count = Le32(trailer.data() + 10);
    fields.hasIdentifiers = fields.indexVer != 0;
    if (fields.hasIdentifiers) {
        fields.drid = IdentifierText(std::span(trailer).subspan(26, 30));
        fields.sdid = IdentifierText(std::span(trailer).subspan(56, 30));
        fields.eventCodeEx = trailer[86];
        fields.extra = {trailer[87], trailer[88]};
    }
    return fields;
}

// Only the exact date 1970-01-01 is moved to the 2nd; the year and month stay as they are.
void FixEpochDay(SYSTEMTIME& time) {
    if (time.wYear == 1970 && time.wMonth == 1 && time.wDay == 1)
        time.wDay = 2;
}

bool IsInNormalFolder(std::string_view path) {
    return FindNoCase(path, "/normal/") != std::string_view::npos;
}

// memchr finds candidates for the first marker byte among the starts [from, lastStart], and memcmp
// checks the rest. Example: 10 bytes and a 4-byte marker give lastStart 6, so the first search
// covers 7 bytes. Returns kNotFound when data is shorter than the marker or from is past
// lastStart.
std::size_t FindMarker(std::span<const std::uint8_t> data, std::size_t from,
                       const BlockMarker& marker) {
    if (data.size() < marker.size())
        return kNotFound;
    const std::size_t lastStart = data.size() - marker.size();
    const std::uint8_t* const base = data.data();
    while (from <= lastStart) {
        const void* hit = std::memchr(base + from, marker[0], lastStart - from + 1);
        if (hit == nullptr)
            return kNotFound;
        const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
        // at is at most lastStart, so the compare never reads past the end of data.
        if (std::memcmp(base + at + 1, marker.data() + 1, marker.size() - 1) == 0)
            return at;
        // A hit whose remaining bytes differ resumes one byte later, so overlapping candidates are
        // not missed.
        from = at + 1;
    }
    return kNotFound;
}

} // namespace recindex

using namespace recindex;

// Prints with four fixed decimals and parses the text back, e.g. 3712.34567 becomes "3712.3457"
// and then the nearest double. Values that are not finite, and a failed print, come back
// unchanged.
double RoundToFourDecimals(double value) {
    if (!std::isfinite(value))
        return value;
    // 400 characters hold the fixed form of any finite double: at most 309 integer digits, a sign,
    // a point and four decimals.
    char text[400];
    const auto written =
        std::to_chars(std::begin(text), std::end(text), value, std::chars_format::fixed, 4);
    if (written.ec != std::errc())
        return value;
    double parsed = value;
    std::from_chars(std::begin(text), written.ptr, parsed);
    return parsed;
}

// Positions here are in the ddmm.mmmm form that records carry, so bounds are written in that form.
// Outside map types 2 and 3, the exact point (0, 0) also counts as implausible.
bool IsRecorderPositionPlausible(double lat, double lon, int mapType) {
    if (mapType == 2 || mapType == 3)
        return lat >= 3210 && lat <= 4351 && lon >= 11810 && lon <= 13524;
    return lat >= -9000 && lat <= 9000 && lon >= -18000 && lon <= 18000 && !(lat == 0 && lon == 0);
}

namespace {

// Whole degrees, whole minutes and seconds of |ddmm.mmmm|. Values that no recorder writes (not
// finite, or too large for the 16-bit fields) give zero rather than an undefined conversion.
void SplitDegrees(double value, std::uint16_t& degrees, std::uint16_t& minutes, float& seconds) {
    // Example: 3730.5 gives 37 degrees, 30 minutes and 0.5 × 60 = 30 seconds. The bound 6553600 is
    // 65536 × 100, the smallest magnitude whose degrees no longer fit 16 bits.
    const double magnitude = std::fabs(value);
    if (!std::isfinite(magnitude) || magnitude >= 6553600.0) {
        degrees = minutes = 0;
        seconds = 0.0f;
        return;
    }
    const double wholeDegrees = std::trunc(magnitude / 100.0);
    const double wholeMinutes = std::trunc(magnitude - 100.0 * wholeDegrees);
    degrees = static_cast<std::uint16_t>(wholeDegrees);
    minutes = static_cast<std::uint16_t>(std::clamp(wholeMinutes, 0.0, 65535.0));
    seconds = static_cast<float>((magnitude - (100.0 * wholeDegrees + wholeMinutes)) * 60.0);
}

} // namespace

// Rounding comes first, so the hemisphere, the split and the plausibility check all see the same
// value. A value of exactly 0 counts as north or east. An implausible fix keeps its numbers but
// has its valid byte set to 0.
GPSINFO ConvertRecorderPosition(std::uint8_t validByte, double lat, double lon, int mapType) {
    lat = RoundToFourDecimals(lat);
    lon = RoundToFourDecimals(lon);
    GPSINFO gps;
    gps.chLatHemi = lat >= 0 ? 'N' : 'S';
    gps.chLonHemi = lon >= 0 ? 'E' : 'W';
    SplitDegrees(lat, gps.wLatDeg, gps.wLatMin, gps.fLatSec);
    SplitDegrees(lon, gps.wLonDeg, gps.wLonMin, gps.fLonSec);
    gps.byGpsValid = IsRecorderPositionPlausible(lat, lon, mapType) ? validByte : 0;
    return gps;
}

// Header bytes 8-9 and 14-21 are not read. The G values are signed thousandths: 0xFC18 is -1000,
// which gives -1.0. GPS field A is one byte at 40, between B and C, unlike the index record
// layout.
FRAMEINFOVIDEO FrameOfHeader(std::span<const std::uint8_t, kFrameHeaderSize> bytes, int mapType) {
    const std::uint8_t* header = bytes.data();
    FRAMEINFOVIDEO frame;
    frame.stTime.wYear = static_cast<std::uint16_t>(2000 + header[0]);
    frame.stTime.wMonth = header[1];
    frame.stTime.wDay = header[2];
    frame.stTime.wHour = header[3];
    frame.stTime.wMinute = header[4];
    frame.stTime.wSecond = header[5];
    frame.stTime.wMilliseconds = recindex::Le16(header + 6);
    frame.wSpeedRaw = recindex::Le16(header + 10);
    frame.byPhase = header[12];
    frame.gps = ConvertRecorderPosition(header[13], recindex::LeDouble(header + 22),
                                        recindex::LeDouble(header + 30), mapType);
    frame.gps.wGpsB = recindex::Le16(header + 38);
    frame.gps.wGpsA = header[40];
    frame.gps.wGpsC = recindex::Le16(header + 41);
    frame.byAux = header[43];
    frame.byFlags = header[44];
    frame.byEventCode = header[45];
    frame.fGx = static_cast<std::int16_t>(recindex::Le16(header + 46)) / 1000.0f;
    frame.fGy = static_cast<std::int16_t>(recindex::Le16(header + 48)) / 1000.0f;
    frame.fGz = static_cast<std::int16_t>(recindex::Le16(header + 50)) / 1000.0f;
    frame.byType = header[52];
    return frame;
}

// The comment segment is taken to begin with its marker and 2-byte length, so the frame header
// starts 4 bytes in. Too short a segment gives no frame.
std::optional<FRAMEINFOVIDEO> FrameOfPictureFile(std::span<const std::uint8_t> file, int mapType) {
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xD8)
        return std::nullopt;
    // The comment segment: marker, length, then the frame header.
    const std::span<const std::uint8_t> comment = WalkLeadingSegments(file).comment;
    if (comment.size() < 4 + kFrameHeaderSize)
        return std::nullopt;
    return FrameOfHeader(comment.subspan(4).first<kFrameHeaderSize>(), mapType);
}

namespace {

bool IsKnownRecordMagic(std::uint32_t magic) {
    return magic == kVideoRecordMagic || magic == kAudioRecordMagic;
}

// The time check of an index record (month 1-12, day 1-31, hh:mm:ss.mmm in range).
bool IsRecordTimeValid(const SYSTEMTIME& time) {
    return time.wMonth >= 1 && time.wMonth <= 12 && time.wDay >= 1 && time.wDay <= 31 &&
           time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59 &&
           time.wMilliseconds <= 999;
}

bool IsIndexedFrameType(std::uint8_t type) {
    return type == kFrameTypeJpeg || type == kFrameTypeIntra || type == kFrameTypePredicted;
}

// Record layout: magic 0-3, version 4, offset 5, size 9, time 13-28, type 29, then fields up to
// byte 65. Byte 66 exists only in records of kVideoRecordSizeV2; shorter records report 0.
FRAMEINFOVIDEO ConvertIndexRecord(const std::uint8_t* record, std::size_t recordSize, int mapType) {
    FRAMEINFOVIDEO frame;
    frame.dwOffset = Le32(record + 5);
    frame.dwSize = Le32(record + 9);
    frame.stTime = ReadSystemTime(record + 13);
    FixEpochDay(frame.stTime);
    frame.byType = record[29];
    frame.byPhase = record[30];
    frame.fGx = static_cast<std::int16_t>(Le16(record + 31)) / 1000.0f;
    frame.fGy = static_cast<std::int16_t>(Le16(record + 33)) / 1000.0f;
    frame.fGz = static_cast<std::int16_t>(Le16(record + 35)) / 1000.0f;
    frame.gps =
        ConvertRecorderPosition(record[37], LeDouble(record + 38), LeDouble(record + 46), mapType);
    frame.gps.wGpsA = Le16(record + 54);
    frame.gps.wGpsB = Le16(record + 56);
    frame.gps.wGpsC = Le16(record + 58);
    frame.byAux = record[60];
    frame.byFlags = record[61];
    frame.byEventCode = record[62];
    frame.wSpeedRaw = Le16(record + 64);
    frame.byEventCodeEx = recordSize >= kVideoRecordSizeV2 ? record[66] : 0;
    return frame;
}

// records points at the caller's vector. lastEventCode and codec follow the last block kept,
// anyNormalPhase any kept block of phase 1, and oversized counts blocks dropped for size.
struct ScanResult {
    std::vector<FRAMEINFOVIDEO>* records = nullptr;
    std::uint8_t lastEventCode = 0;
    std::uint8_t codec = kCodecMpeg4;
    bool anyNormalPhase = false;
    std::size_t oversized = 0;
};

// Walks the picture blocks of a data file; the last block (no marker after it) is not taken.
void ScanBlocks(std::span<const std::uint8_t> data, int filter, int mapType, ScanResult& result) {
    // Offsets are 32-bit in the records; a block beyond 4 GiB cannot be described.
    if (data.size() > 0xFFFFFFFFull)
        data = data.first(0xFFFFFFFFull);
    std::size_t at = FindMarker(data, 0, kBlockMarker);
    while (at != kNotFound) {
        // The search resumes 4 bytes past this marker. The next marker ends this block, so the
        // final block, which has no marker after it, is dropped.
        const std::size_t next = FindMarker(data, at + 4, kBlockMarker);
        if (next == kNotFound)
            break;
        // The header starts zeroed, so a block whose header would run past the data reads zeros
        // for the missing bytes.
        std::array<std::uint8_t, kFrameHeaderSize> header{};
        const std::size_t headerStart = at + kFrameHeaderOffset;
        if (headerStart < data.size())
            std::memcpy(header.data(), data.data() + headerStart,
                        std::min(kFrameHeaderSize, data.size() - headerStart));
        const std::size_t size = next - at;
        at = next;

        FRAMEINFOVIDEO frame = FrameOfHeader(header, mapType);
        // Non-key frames are dropped before the time check when the filter asks for key frames.
        if (filter >= kKeyFrameFilter && !IsKeyFrameType(frame.byType))
            continue;
        const SYSTEMTIME& time = frame.stTime;
        // Unlike IsRecordTimeValid, this check leaves milliseconds unchecked.
        if (time.wMonth < 1 || time.wMonth > 12 || time.wDay < 1 || time.wDay > 31 ||
            time.wHour > 23 || time.wMinute > 59 || time.wSecond > 59)
            continue;
        if (size > kMaxBlockSize) {
            ++result.oversized;
            continue;
        }
        // next - size is the start of this block, since at has already moved on.
        frame.dwOffset = static_cast<std::uint32_t>(next - size);
        frame.dwSize = static_cast<std::uint32_t>(size);
        result.records->push_back(frame);
        result.lastEventCode = frame.byEventCode;
        result.codec = frame.byType == kFrameTypeJpeg ? kCodecJpeg : kCodecMpeg4;
        result.anyNormalPhase = result.anyNormalPhase || frame.byPhase == 1;
    }
}

// The event code of the first block, found by walking the JPEG-style segments of the file's
// first 2048 bytes to the comment segment that holds the frame header.
bool FirstBlockEventCode(std::span<const std::uint8_t> data, std::uint8_t& code) {
    // APP0 and APP1 segments are skipped by their big-endian length, which counts its own two
    // bytes, hence the extra 2 for the marker. In the comment segment, byte 49 is 4 bytes of
    // marker and length plus header byte 45, the event code FrameOfHeader reads.
    const std::size_t limit = std::min<std::size_t>(data.size(), 2048);
    std::size_t at = 0;
    if (limit >= 2 && data[0] == 0xFF && data[1] == 0xD8)
        at = 2;
    while (at + 4 <= limit && data[at] == 0xFF) {
        const std::uint8_t kind = data[at + 1];
        if (kind == 0xE0 || kind == 0xE1) {
            at += 2 + ((static_cast<std::size_t>(data[at + 2]) << 8) | data[at + 3]);
            continue;
        }
        if (kind == 0xFE && at + 49 < limit) {
            code = data[at + 49];
            return true;
        }
        break;
    }
    return false;
}

} // namespace

// With no index file the data file is scanned; otherwise the data size, possibly unknown, lets
// LoadIndex check the blocks against it.
bool CInfoVdxFile::Load(const std::string& dataPath, int filter) {
    Clear();
    const std::string indexPath = IndexPathForData(dataPath);
    ReadOnlyFile index;
    if (!index.Open(indexPath))
        return Rebuilt(ScanFile(dataPath, filter));
    return LoadIndex(index, indexPath, dataPath, DataFileSize(dataPath), filter);
}

// Checking for a missing trailer here keeps LoadIndex out of its ScanFile branch, which would read
// dataPath from disk instead of the bytes given.
bool CInfoVdxFile::LoadFromBytes(std::span<const std::uint8_t> index,
                                 std::span<const std::uint8_t> data, const std::string& dataPath,
                                 int filter) {
    Clear();
    const std::string indexPath = IndexPathForData(dataPath);
    if (index.empty())
        return Rebuilt(ScanBytes(data, dataPath, filter));
    const MemoryBytes indexBytes(index);
    Trailer trailer;
    if (ReadTrailer(indexBytes, trailer) == TrailerState::Missing)
        return Rebuilt(ScanBytes(data, dataPath, filter));
    return LoadIndex(indexBytes, indexPath, dataPath, data.size(), filter);
}

bool CInfoVdxFile::LoadIndex(const RandomAccessBytes& index, const std::string& indexPath,
                             const std::string& dataPath, std::optional<std::uint64_t> dataSize,
                             int filter) {
    Trailer trailer;
    switch (ReadTrailer(index, trailer)) {
    case TrailerState::Missing:
        return Rebuilt(ScanFile(dataPath, filter));
    case TrailerState::Damaged:
        return Rebuilt(Recover(index, indexPath, dataPath, filter));
    case TrailerState::Found:
        break;
    }
    const TrailerFields fields = ParseTrailer(trailer);
    // Data files under a "/normal/" folder always report event code 0, whatever the trailer holds.
    TakeTrailer(fields, IsInNormalFolder(dataPath) ? 0 : fields.eventCode);

    std::array<std::uint8_t, kVideoRecordSizeV2> record{};
    // An index too short for one full record loads with no records and no damage noted.
    if (!index.ReadExact(0, record)) {
        m_strName = indexPath;
        return true;
    }
    // The version byte of the first record sets the record size for the whole walk.
    const std::size_t recordSize = record[4] >= 2 ? kVideoRecordSizeV2 : kVideoRecordSizeV1;
    const std::uint32_t expectedMagic =
        m_nStreamType == kStreamAudio ? kAudioRecordMagic : kVideoRecordMagic;

    // The count is the trailer's word; the file itself bounds how many records can be read.
    const std::uint64_t count = IndexRecordsToWalk(fields.count, index.Size(), recordSize);
    std::vector<FRAMEINFOVIDEO> records;
    records.reserve(static_cast<std::size_t>(count));
    std::uint64_t previousEnd = 0;
    std::uint64_t previousStart = 0;
    // Records the index counts but does not hold whole, or holds damaged.
    std::uint64_t damagedRecords = fields.count - count;
    const std::span<std::uint8_t> recordBytes(record.data(), recordSize);
    BufferedReader reader(index);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.ReadExact(i * recordSize, recordBytes)) {
            damagedRecords += count - i;
            break;
        }
        if (Le32(record.data()) != expectedMagic) {
            ++damagedRecords;
            continue;
        }
        const std::uint32_t offset = Le32(record.data() + 5);
        const std::uint32_t size = Le32(record.data() + 9);
        // A kept block may not start inside the previous kept block, nor more than kMaxBlockSize
        // past the previous start.
        if (offset < previousEnd) {
            TRACE("invalid offset1");
            ++damagedRecords;
            continue;
        }
        if (offset > previousStart + kMaxBlockSize) {
            TRACE("invalid offset2");
            ++damagedRecords;
            continue;
        }
        if (size > kMaxBlockSize) {
            TRACE("invalid enc stream size");
            ++damagedRecords;
            continue;
        }
        const std::uint8_t type = record[29];
        if (filter >= kKeyFrameFilter && !IsKeyFrameType(type)) {
            // A filtered-out frame still moves previousStart, so the gaps left by skipped frames
            // do not trip the second offset check.
            previousStart = offset;
            continue;
        }
        if (!IsRecordTimeValid(ReadSystemTime(record.data() + 13))) {
            ++damagedRecords;
            continue;
        }
        // Unindexed frame types are skipped without counting as damage and without moving the
        // offset references.
        if (!IsIndexedFrameType(type))
            continue;
        records.push_back(ConvertIndexRecord(record.data(), recordSize, m_nMapType));
        previousEnd = static_cast<std::uint64_t>(offset) + size;
        previousStart = offset;
    }
    TakeRecords(std::move(records));
    // Damaged records, or a block reaching past the end of the data file, mark the recording as
    // cut; an unknown data size skips the second check.
    if (damagedRecords > 0 || (dataSize && !AllBlocksWithin(Records(), *dataSize)))
        m_damage = FileDamage::RecordingCut;
    m_strName = indexPath;
    TRACE("%s", m_strName.c_str());
    return true;
}

// The trailer cannot be trusted, so there is no count, and records are walked as far as the index
// size allows. The first record with a known magic fixes the stream kind, and records before it or
// with another magic are skipped. Any walk reports success, even one with no records.
bool CInfoVdxFile::Recover(const RandomAccessBytes& index, const std::string& indexPath,
                           const std::string& dataPath, int filter) {
    Clear();
    m_nCodec = kCodecMpeg4;
    m_nEventCode = 0;
    std::array<std::uint8_t, kVideoRecordSizeV2> record{};
    if (!index.ReadExact(0, record)) {
        m_strName = indexPath;
        return true;
    }
    const std::size_t recordSize = record[4] >= 2 ? kVideoRecordSizeV2 : kVideoRecordSizeV1;
    // With no trailer count, only the index size and kMaxIndexBytes bound the walk.
    const std::uint64_t count = IndexRecordsToWalk(UINT64_MAX, index.Size(), recordSize);
    std::vector<FRAMEINFOVIDEO> records;
    records.reserve(static_cast<std::size_t>(count));
    std::uint32_t expectedMagic = 0;
    // Starts from the version Clear left, and ends as the version byte of the last record read.
    std::uint8_t lastVersion = m_nIndexVer;
    const std::span<std::uint8_t> recordBytes(record.data(), recordSize);
    BufferedReader reader(index);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.ReadExact(i * recordSize, recordBytes))
            break;
        lastVersion = record[4];
        const std::uint32_t magic = Le32(record.data());
        if (expectedMagic == 0 && IsKnownRecordMagic(magic))
            expectedMagic = magic;
        if (magic != expectedMagic || expectedMagic == 0)
            continue;
        const std::uint8_t type = record[29];
        if (filter >= kKeyFrameFilter && !IsKeyFrameType(type))
            continue;
        if (Le32(record.data() + 9) > kMaxBlockSize)
            continue;
        if (!IsRecordTimeValid(ReadSystemTime(record.data() + 13)) || !IsIndexedFrameType(type))
            continue;
        records.push_back(ConvertIndexRecord(record.data(), recordSize, m_nMapType));
        if (type == kFrameTypeJpeg)
            m_nCodec = kCodecJpeg;
    }
    TakeRecords(std::move(records));
    m_nIndexVer = lastVersion;
    m_nChannel = 0;
    if (IsInNormalFolder(dataPath))
        m_nEventCode = 0;
    // Without a video magic, including when no known magic was found at all, the index is taken as
    // audio in G.711.
    if (expectedMagic == kVideoRecordMagic) {
        m_nStreamType = kStreamVideo;
    } else {
        m_nStreamType = kStreamAudio;
        m_nCodec = kCodecG711;
    }
    m_strName = indexPath;
    TRACE("%s - Idx Header crashed", m_strName.c_str());
    return true;
}

bool CInfoVdxFile::ScanFile(const std::string& dataPath, int filter) {
    Clear();
    MappedFile mapping;
    // A data file that cannot be mapped gives false, which Rebuilt receives as a failed load.
    if (!mapping.Open(dataPath)) {
        TraceMappingFailure(mapping.LastError());
        return false;
    }
    return ScanBytes(mapping.Bytes(), dataPath, filter);
}

bool CInfoVdxFile::ScanBytes(std::span<const std::uint8_t> data, const std::string& dataPath,
                             int filter) {
    Clear();
    if (data.empty())
        return false;
    m_nIndexVer = 0;
    // A negative channel from the path becomes channel 0.
    m_nChannel = static_cast<std::uint8_t>(std::max(ChannelFromPath(dataPath), 0));
    m_nEventCode = 0;
    m_nStreamType = kStreamVideo;
    m_nCodec = kCodecMpeg4;

    std::vector<FRAMEINFOVIDEO> records;
    ScanResult result;
    result.records = &records;
    std::uint8_t firstEventCode = 0;
    bool hasFirstEventCode = false;
    auto walk = [&] {
        ScanBlocks(data, filter, m_nMapType, result);
        hasFirstEventCode = FirstBlockEventCode(data, firstEventCode);
    };
    // The scan runs guarded; whatever result holds afterwards is used whether or not the whole
    // mapping was read.
    const bool whole = ReadMappingGuarded(walk);
    if (!whole)
        TRACE("Fail to MapViewOfFile");
    if (result.oversized > 0)
        TRACE("invalid enc stream size");
    if (!records.empty()) {
        m_nEventCode = result.lastEventCode;
        m_nCodec = result.codec;
    }
    // Event code order: the last kept block's code, replaced by the first block's when its header
    // is found, and 0 when any block is in phase 1 or the path is under "/normal/".
    if (hasFirstEventCode)
        m_nEventCode = firstEventCode;
    if (result.anyNormalPhase || IsInNormalFolder(dataPath))
        m_nEventCode = 0;
    TakeRecords(std::move(records));
    TRACE("VDD parsing total frame:%d", m_nFrameCount);
    TRACE("%s", dataPath.c_str());
    m_strName = IndexPathForData(dataPath);
    return true;
}

// With JPEG, every frame is a key frame, so the last one is chosen, or -1 when there are none.
// With MPEG-4, the last intra frame is chosen, or -1 when there is none. Other codecs leave
// m_nCurFrame as it was.
int CInfoVdxFile::FindLastKeyFrame() {
    if (m_nCodec == kCodecJpeg) {
        m_nCurFrame = m_nFrameCount - 1;
    } else if (m_nCodec == kCodecMpeg4) {
        m_nCurFrame = -1;
        for (int i = m_nFrameCount - 1; i >= 0; --i)
            if (m_pFrames[static_cast<std::size_t>(i)].byType == kFrameTypeIntra) {
                m_nCurFrame = i;
                break;
            }
    }
    return m_nCurFrame;
}

// Frames over the time from the first record to the last: 301 frames over 10 seconds give 30.1. A
// span that is zero, negative or not a number gives 1.
float CInfoVdxFile::GetFrameRate() const {
    if (m_nFrameCount <= 1)
        return 1.0f;
    const double seconds = static_cast<double>(ToRecorderMs(m_pFrames.back().stTime) -
                                               ToRecorderMs(m_pFrames.front().stTime)) /
                           1000.0;
    if (!(seconds > 0.0))
        return 1.0f;
    return static_cast<float>(m_nFrameCount / seconds);
}

} // namespace trevix
