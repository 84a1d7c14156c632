/*
 * Builds the per-file summaries the scan lists show: for a video, the event code from its data
 * file's head and the first and last frame times, and for a log, its identity line and duration.
 * For video times, a whole index is read at its two ends only (ReadIndexEnds): the trailer for
 * count, codes and identifiers, then the first and last records. Any doubt about that index sends
 * the file through the full index loader instead. A RecorderTimeCache is passed down so that
 * callers summarising many files can share one for their time conversions.
 */
#include "catalogue/RecordingSummary.h"

#include "catalogue/CardFileCheck.h"
#include "codec/PictureBlock.h"
#include "platform/CardPath.h"
#include "recorder/CardLayout.h"
#include "recorder/InfoLogFile.h"
#include "recorder/InfoVdxFile.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

namespace trevix {
namespace {

constexpr std::size_t kHeaderEventCodeOffset = 45;
constexpr std::size_t kRecordTimeOffset = 13;
constexpr std::size_t kRecordVersionOffset = 4;
constexpr std::size_t kMaxLogLineBytes = 256;

// The record's time is read at its fixed offset and has its day corrected before the cache turns
// it into recorder milliseconds.
std::int64_t RecordTimeMs(const std::uint8_t* record, RecorderTimeCache& times) {
    SYSTEMTIME time = recindex::ReadSystemTime(record + kRecordTimeOffset);
    recindex::FixEpochDay(time);
    return times.ToMs(time);
}

// One whole video record at offset, checked by its magic.
bool ReadVideoRecord(const RandomAccessBytes& index, std::uint64_t offset, std::size_t size,
                     std::vector<std::uint8_t>& record) {
    // Sized first so that ReadExact asks for exactly size bytes; a short read or a wrong magic
    // both give false.
    record.resize(size);
    return index.ReadExact(offset, record) &&
           recindex::Le32(record.data()) == recindex::kVideoRecordMagic;
}

// The block of a video record lies past the end of the data file (the file was cut short).
bool BlockPastEnd(const std::vector<std::uint8_t>& record, const RandomAccessBytes& data) {
    // The two 32-bit fields at bytes 5 and 9 are summed as the block's end; e.g. 1000 + 200 = 1200
    // against a data file of 1100 bytes means the block was cut.
    const std::uint64_t end = static_cast<std::uint64_t>(recindex::Le32(record.data() + 5)) +
                              recindex::Le32(record.data() + 9);
    return end > data.Size();
}

// First and last record times straight from a whole index; false when the index is not whole.
bool ReadIndexEnds(const RandomAccessBytes& index, const RandomAccessBytes& data,
                   VideoFileSummary& summary, RecorderTimeCache& times) {
    recindex::Trailer trailer{};
    if (recindex::ReadTrailer(index, trailer) != recindex::TrailerState::Found)
        return false;
    const recindex::TrailerFields fields = recindex::ParseTrailer(trailer);
    const std::uint64_t size = index.Size();
    std::array<std::uint8_t, 4> magic{};
    // The trailer's form is told by the magic at the current trailer size from the end; without it
    // the older, differently sized trailer is assumed, and the record area shrinks by that size
    // instead.
    const bool currentForm = index.ReadExact(size - recindex::kTrailerSize, magic) &&
                             recindex::Le32(magic.data()) == recindex::kTrailerMagic;
    const std::uint64_t recordBytes =
        size - (currentForm ? recindex::kTrailerSize : recindex::kOldTrailerSize);

    std::array<std::uint8_t, recindex::kVideoRecordSizeV1> first{};
    // No records, too few bytes for one record, or a first record without the video magic all
    // leave the decision to the full loader.
    if (fields.count == 0 || recordBytes < first.size() || !index.ReadExact(0, first) ||
        recindex::Le32(first.data()) != recindex::kVideoRecordMagic)
        return false;
    // The first record's version byte picks the record size for the whole index: 2 or above means
    // the V2 size.
    const std::size_t recordSize = first[kRecordVersionOffset] >= 2 ? recindex::kVideoRecordSizeV2
                                                                    : recindex::kVideoRecordSizeV1;
    // An index cut short counts more records than it holds: the full reader decides what it
    // can still use.
    const std::uint64_t records = fields.count;
    std::vector<std::uint8_t> last;
    // E.g. record bytes for 10 records but a trailer count of 12 fails here; otherwise the last
    // record is read at (count - 1) times the record size.
    if (records > recordBytes / recordSize ||
        !ReadVideoRecord(index, (records - 1) * recordSize, recordSize, last))
        return false;

    summary.eventCodeEx = fields.eventCodeEx;
    // Without identifiers in the trailer, drid and sdid keep their defaults.
    if (fields.hasIdentifiers) {
        summary.drid = fields.drid;
        summary.sdid = fields.sdid;
    }
    // An event code from the data file's head wins over the trailer's.
    if (!summary.hasHead)
        summary.eventCode = fields.eventCode;
    summary.firstFrameMs = RecordTimeMs(first.data(), times);
    summary.lastFrameMs = RecordTimeMs(last.data(), times);
    // Only the cut case is marked; damage otherwise keeps its default.
    if (BlockPastEnd(last, data))
        summary.damage = FileDamage::RecordingCut;
    return true;
}

void ReadThroughFullIndex(const std::string& dataPath, VideoFileSummary& summary) {
    CInfoVdxFile file;
    if (!file.Load(dataPath))
        return;
    // The loader's damage, codes and identifiers replace whatever the fast path may have set
    // before it failed.
    summary.damage = file.m_damage;
    summary.eventCodeEx = file.m_nEventCodeEx;
    summary.drid = file.m_strDRID;
    summary.sdid = file.m_strSDID;
    if (!summary.hasHead)
        summary.eventCode = file.m_nEventCode;
    // Frame times are set only when frame 0 exists; otherwise they keep their defaults.
    if (const FRAMEINFOVIDEO* first = file.GetFrameInfo(0)) {
        summary.firstFrameMs = ToRecorderMs(first->stTime);
        summary.lastFrameMs = ToRecorderMs(file.GetFrameInfo(file.m_nFrameCount - 1)->stTime);
    }
}

} // namespace

std::optional<std::uint8_t> VideoHeadEventCode(const RandomAccessBytes& data) {
    // Just long enough to reach the event code byte past the frame header; a shorter file or one
    // without the block marker has no head code.
    std::array<std::uint8_t, kFrameHeaderOffset + kHeaderEventCodeOffset + 1> head{};
    if (!data.ReadExact(0, head) || !StartsWithBlockMarker(head))
        return std::nullopt;
    return head[kFrameHeaderOffset + kHeaderEventCodeOffset];
}

std::optional<std::uint8_t> ReadVideoHeadEventCode(const std::string& dataPath) {
    return VideoHeadEventCode(CardFile(dataPath));
}

VideoFileSummary SummariseVideo(const RandomAccessBytes& data, const RandomAccessBytes* index,
                                const std::string& dataPath, RecorderTimeCache& times) {
    VideoFileSummary summary;
    if (const auto code = VideoHeadEventCode(data)) {
        summary.hasHead = true;
        summary.eventCode = *code;
    }
    // Fast path first; with no open index, or any failure in it, the full index loader is used.
    if (!index || !ReadIndexEnds(*index, data, summary, times))
        ReadThroughFullIndex(dataPath, summary);
    return summary;
}

VideoFileSummary ReadVideoSummary(const std::string& dataPath) {
    const CardFile data(dataPath);
    const CardFile index(IndexPathForData(dataPath));
    RecorderTimeCache times;
    // A missing index is passed as null, which goes straight to the full loader.
    return SummariseVideo(data, index.IsOpen() ? &index : nullptr, dataPath, times);
}

std::uint8_t EventTypeOfEventFile(const std::string& path) {
    if (EndsWithNoCase(path, kEventMarkerExt))
        return ReadEventMarkerCode(path);
    // A video whose head cannot be read counts as event type 0.
    return ReadVideoHeadEventCode(path).value_or(0);
}

VideoFileSummary ReadEventFileSummary(const std::string& path) {
    if (!EndsWithNoCase(path, kEventMarkerExt))
        return ReadVideoSummary(path);
    VideoFileSummary marker;
    marker.eventCode = ReadEventMarkerCode(path);
    return marker;
}

LogIdentity ParseLogIdentityLine(std::string_view line) {
    // A byte-order mark is skipped, then the line is cut at 256 bytes and at its first CR, LF or
    // NUL; the explicit length keeps the NUL in the set.
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    constexpr std::string_view kHeader = "$MVDRL3";
    constexpr std::size_t kMaxFieldBytes = 30;
    if (line.starts_with(kBom))
        line.remove_prefix(kBom.size());
    line = line.substr(0, kMaxLogLineBytes);
    line = line.substr(0, line.find_first_of(std::string_view("\r\n\0", 3)));
    LogIdentity identity;
    if (!line.starts_with(kHeader))
        return identity;

    // Fields begin after every ',' and '*' past the first character.
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // E.g. "$MVDRL3,A,B,C*5" splits into "$MVDRL3", "A", "B", "C" and "5", so the recorder id is
    // "B" and the card id "C".
    for (std::size_t i = 1; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',' || line[i] == '*') {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    const auto identifier = [&](std::size_t field) -> std::string {
        // A missing field gives an empty identifier; a present one is cut to 30 bytes before
        // conversion.
        if (field >= fields.size())
            return {};
        const std::string_view text = fields[field].substr(0, kMaxFieldBytes);
        return recindex::IdentifierText(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    };
    identity.recorderId = identifier(2);
    identity.cardId = identifier(3);
    return identity;
}

namespace {

// The longest identity line plus the three bytes of a UTF-8 byte-order mark.
constexpr std::size_t kLogIdentityBytes = kMaxLogLineBytes + 3; // room for a byte-order mark

LogIdentity LogIdentityOf(std::span<const std::uint8_t> head) {
    head = head.first(std::min(head.size(), kLogIdentityBytes));
    return ParseLogIdentityLine(
        std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
}

LogIdentity LogIdentityOf(const RandomAccessBytes& log) {
    std::array<std::uint8_t, kLogIdentityBytes> buffer{};
    // ReadAt's returned count trims the span, so a short log is parsed only as far as it was read.
    return LogIdentityOf(std::span(buffer).first(log.ReadAt(0, buffer)));
}

std::optional<int> DurationOf(const std::optional<LogSampleTimes>& times) {
    if (!times)
        return std::nullopt;
    return LogDurationSeconds(times->first, times->last);
}

} // namespace

int LogDurationSeconds(std::int64_t firstMs, std::int64_t lastMs) {
    constexpr std::int64_t kMaxSeconds = 3600;
    // Negative spans become 0 and long ones stop at an hour: first 0 and last 4 000 000 ms give
    // 4000 s, clamped to 3600.
    return static_cast<int>(std::clamp<std::int64_t>((lastMs - firstMs) / 1000, 0, kMaxSeconds));
}

LogIdentity ReadLogIdentity(const std::string& path) {
    return LogIdentityOf(CardFile(path));
}

LogFileSummary SummariseLog(const RandomAccessBytes& log, RecorderTimeCache& times) {
    // Read whole, as far as the log loader reads it; a log that cannot be read so far has no
    // duration, and its identity is read from its head alone.
    // Not zeroed first: every byte is read over.
    const auto size = static_cast<std::size_t>(std::min(log.Size(), kMaxLogFileBytes));
    // The file size, capped at kMaxLogFileBytes, sets the buffer length, so at most that many
    // bytes are read and summarised.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    const std::span<std::uint8_t> text(buffer.get(), size);
    if (text.empty() || !log.ReadExact(0, text)) {
        LogFileSummary summary;
        summary.identity = LogIdentityOf(log);
        return summary;
    }
    return SummariseLogText(text, times);
}

LogFileSummary SummariseLogText(std::span<const std::uint8_t> text, RecorderTimeCache& times) {
    LogFileSummary summary;
    summary.identity = LogIdentityOf(text);
    // No sample times leave the duration empty rather than zero.
    summary.durationSeconds = DurationOf(ReadLogSampleTimes(text, times));
    return summary;
}

LogFileSummary ReadLogSummary(const std::string& path) {
    RecorderTimeCache times;
    return SummariseLog(CardFile(path), times);
}

} // namespace trevix
