/*
 * Writes an AVI file chunk by chunk: first the headers, with room reserved as JUNK, then the
 * pictures, text and sound as chunks in a movi list. The first RIFF gets an idx1 index. Before a
 * chunk would push the current RIFF past segmentLimit_, the writer closes that segment with a
 * standard index for each stream and starts a RIFF AVIX, which makes the file OpenDML. Close fills
 * in the sizes, frame counts and stream lengths, then writes the super-indexes and the dmlh header
 * over the reserved room. Calls run in this order: Open, then WriteVideoFrame, SkipVideoFrame and
 * WriteAudioSecond, then Close or Discard.
 */
#include "export/AviWriter.h"

#include "recorder/DriveRecAudio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace trevix {

namespace {

// avih flags: the file has an index; its chunks are interleaved.
constexpr std::uint32_t kAviHasIndex = 0x10;
constexpr std::uint32_t kAviIsInterleaved = 0x100;
// idx1 flag of a key picture; standard-index size bit of a picture that is not one.
constexpr std::uint32_t kIdx1KeyFrame = 0x10;
// A standard index marks a non-key chunk with the top bit of its size; idx1 uses a flag word for
// this instead.
constexpr std::uint32_t kIndexNotKey = 0x80000000u;
// Index types of OpenDML indexes.
constexpr std::uint8_t kIndexOfIndexes = 0x00;
constexpr std::uint8_t kIndexOfChunks = 0x01;
// Room kept in every stream list for a super-index of this many segments.
constexpr std::size_t kMaxSegments = 256;
// 24 header bytes plus 16 per segment, which is 4120 bytes for 256 segments.
constexpr std::uint32_t kSuperIndexBytes = 24 + 16 * kMaxSegments;
// Room kept in the header list for the OpenDML header list (LIST odml, dmlh of 248 bytes).
constexpr std::uint32_t kOdmlListBytes = 4 + 8 + 248;
constexpr std::uint32_t kStreamHeaderBytes = 56;
constexpr std::uint32_t kMainHeaderBytes = 56;

// Little-endian bytes of RIFF structures.
class Bytes {
public:
    void U8(std::uint8_t v) { data_.push_back(v); }
    // Each value is split low byte first: U32(0x12345678) gives 78 56 34 12.
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    // Copies exactly four characters and no terminator.
    void FourCC(const char* code) { Raw({reinterpret_cast<const std::uint8_t*>(code), 4}); }
    void Raw(std::span<const std::uint8_t> bytes) {
        data_.insert(data_.end(), bytes.begin(), bytes.end());
    }
    void Zeros(std::size_t count) { data_.insert(data_.end(), count, 0); }
    std::size_t Size() const { return data_.size(); }
    std::span<const std::uint8_t> Data() const { return data_; }

private:
    std::vector<std::uint8_t> data_;
};

Bytes U32Bytes(std::uint32_t value) {
    Bytes bytes;
    bytes.U32(value);
    return bytes;
}

std::uint32_t Size32(std::uint64_t size) {
    // RIFF size fields are 32 bits, so sizes past 4 GiB are clamped to the largest value instead
    // of wrapping round.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
}

} // namespace

bool CAviWriter::Open(const std::filesystem::path& path, int codec, bool hasAudio, bool hasText,
                      int width, int height, float fps) {
    // Drops any file still in progress before the state is reset.
    Discard();
    // The negated comparison also rejects a NaN rate, along with zero and negative rates.
    if (width < 0 || height < 0 || !(fps > 0.0f) || !std::isfinite(fps))
        return false;
    width_ = width;
    height_ = height;
    codec_ = codec;
    fps_ = fps;
    hasAudio_ = hasAudio;
    hasText_ = hasText;
    videoPos_ = audioPos_ = textPos_ = 0;
    segments_ = 0;
    indexFull_ = false;
    firstSegmentFrames_ = 0;
    largestChunk_ = 0;
    idx1_.clear();
    idx1Streams_.clear();
    streams_.clear();
    textStream_ = audioStream_ = -1;
    // Stream numbers in creation order: the video, the text, then the sound.
    const auto addStream = [&](const char* type) {
        Stream stream;
        const int number = static_cast<int>(streams_.size());
        // The stream number in two digits and then the type: video is always 00dc; with text and
        // sound they are 01tx and 02wb, and with sound only it is 01wb.
        stream.chunkId[0] = static_cast<char>('0' + number / 10);
        stream.chunkId[1] = static_cast<char>('0' + number % 10);
        stream.chunkId[2] = type[0];
        stream.chunkId[3] = type[1];
        streams_.push_back(stream);
        return number;
    };
    addStream("dc");
    if (hasText)
        textStream_ = addStream("tx");
    if (hasAudio)
        audioStream_ = addStream("wb");
    // If the headers fail, the partial file is dropped and the writer stays not Ok.
    ok_ = file_.Open(path) && WriteHeaders();
    if (!ok_)
        file_.Discard();
    return ok_;
}

void CAviWriter::WriteStreamList(Stream& stream, const char* type, const char* handler,
                                 std::uint32_t scale, std::uint32_t rate, std::uint32_t sampleSize,
                                 std::uint32_t suggestedBuffer, std::uint32_t quality,
                                 const std::int16_t (&frame)[4],
                                 std::span<const std::uint8_t> format) {
    // The format is padded to an even size: 41 bytes take 42.
    const std::uint32_t formatPadded = static_cast<std::uint32_t>((format.size() + 1) & ~1u);
    Bytes list;
    list.FourCC("LIST");
    // Counted from 'strl': 4, then the strh chunk (8 + 56), the strf chunk (8 + padded format) and
    // the JUNK room (8 + 4120).
    list.U32(4 + 8 + kStreamHeaderBytes + 8 + formatPadded + 8 + kSuperIndexBytes);
    list.FourCC("strl");
    list.FourCC("strh");
    list.U32(kStreamHeaderBytes);
    // Points at the fccType field, so the length field that Close fills in is at strhPos + 32.
    stream.strhPos = file_.Size() + list.Size();
    list.FourCC(type);
    if (handler != nullptr)
        list.FourCC(handler);
    else
        list.U32(0);
    list.U32(0); // flags
    list.U16(0); // priority
    list.U16(0); // language
    list.U32(0); // initial frames
    list.U32(scale);
    list.U32(rate);
    list.U32(0); // start
    list.U32(0); // length, filled in on Close
    list.U32(suggestedBuffer);
    list.U32(quality);
    list.U32(sampleSize);
    for (const std::int16_t edge : frame)
        list.I16(edge);
    list.FourCC("strf");
    list.U32(static_cast<std::uint32_t>(format.size()));
    list.Raw(format);
    list.Zeros(formatPadded - format.size());
    // Room for the stream's super-index, used only when the file needs more than one segment.
    stream.reservePos = file_.Size() + list.Size();
    list.FourCC("JUNK");
    list.U32(kSuperIndexBytes);
    list.Zeros(kSuperIndexBytes);
    file_.Write(list.Data());
}

bool CAviWriter::WriteHeaders() {
    // The rate is given in hundredths over a scale of 100: 12.5 fps becomes 1250/100.
    const auto rate100 = static_cast<std::uint32_t>(fps_ * 100.0f);
    Bytes head;
    riffPos_ = 0;
    head.FourCC("RIFF");
    // Filled in when a segment ends or the file is closed.
    head.U32(0);
    head.FourCC("AVI ");
    head.FourCC("LIST");
    head.U32(0); // hdrl size, below
    head.FourCC("hdrl");
    head.FourCC("avih");
    head.U32(kMainHeaderBytes);
    // Offset of the first avih field; total frames are at +16 and the suggested buffer size at
    // +28.
    avihPos_ = head.Size();
    // Microseconds per picture: 12.5 fps gives 80000.
    head.U32(static_cast<std::uint32_t>(1000000.0f / fps_));
    head.U32(0); // max bytes per second
    head.U32(0); // padding granularity
    head.U32(kAviHasIndex | kAviIsInterleaved);
    head.U32(0); // total frames, filled in on Close
    head.U32(0); // initial frames
    head.U32(static_cast<std::uint32_t>(streams_.size()));
    head.U32(0); // suggested buffer size, filled in on Close
    head.U32(static_cast<std::uint32_t>(width_));
    head.U32(static_cast<std::uint32_t>(height_));
    head.Zeros(16);
    if (!file_.Write(head.Data()))
        return false;

    const char* compression = codec_ == kAviCodecJpeg    ? "MJPG"
                              : codec_ == kAviCodecMpeg4 ? "divx"
                                                         : nullptr;
    Bytes bitmap;
    bitmap.U32(40);
    bitmap.U32(static_cast<std::uint32_t>(width_));
    bitmap.U32(static_cast<std::uint32_t>(height_));
    bitmap.U16(1);
    bitmap.U16(24);
    if (compression != nullptr)
        bitmap.FourCC(compression);
    else
        bitmap.U32(0);
    // Bytes in an uncompressed 24-bit picture: 704 x 480 gives 1013760.
    bitmap.U32(static_cast<std::uint32_t>(width_) * static_cast<std::uint32_t>(height_) * 3);
    bitmap.Zeros(16);
    const auto w = static_cast<std::int16_t>(width_);
    const auto h = static_cast<std::int16_t>(height_);
    WriteStreamList(streams_[0], "vids", compression, 100, rate100, 0, 0, 100, {0, 0, w, h},
                    bitmap.Data());
    if (textStream_ >= 0) {
        const Bytes format = U32Bytes(4);
        // The text stream's rectangle is 20 rows directly below the picture.
        WriteStreamList(streams_[static_cast<std::size_t>(textStream_)], "txts", "DRAW", 100,
                        rate100, 0, 100, 0, {0, h, w, static_cast<std::int16_t>(h + 20)},
                        format.Data());
    }
    if (audioStream_ >= 0) {
        Bytes wave;
        // WAVEFORMATEX: one channel at 8000 Hz, 8000 bytes a second, a block the size of one
        // second's bytes, 8 bits, no extra bytes.
        wave.U16(6); // A-law
        wave.U16(1);
        wave.U32(8000);
        wave.U32(8000);
        wave.U16(static_cast<std::uint16_t>(kAviAudioSecondBytes));
        wave.U16(8);
        wave.U16(0);
        WriteStreamList(streams_[static_cast<std::size_t>(audioStream_)], "auds", nullptr, 8000,
                        8000, static_cast<std::uint32_t>(kAviAudioSecondBytes), 0, 0, {0, 0, 0, 0},
                        wave.Data());
    }
    // Room for the OpenDML header list.
    Bytes odml;
    // Close replaces this with the LIST odml, but only when the file ends up with more than one
    // segment.
    odmlReservePos_ = file_.Size();
    odml.FourCC("JUNK");
    odml.U32(kOdmlListBytes);
    odml.Zeros(kOdmlListBytes);
    file_.Write(odml.Data());
    const std::uint64_t hdrlEnd = file_.Size();
    // The hdrl LIST size sits at byte 16 and is counted from the 'hdrl' FourCC at byte 20.
    file_.WriteAt(16, U32Bytes(Size32(hdrlEnd - 20)).Data());

    Bytes movi;
    // moviPos_ is where the movi LIST starts; CloseMovi fills in its size, and indexes are placed
    // relative to it.
    moviPos_ = file_.Size();
    movi.FourCC("LIST");
    movi.U32(0);
    movi.FourCC("movi");
    return file_.Write(movi.Data());
}

bool CAviWriter::WriteChunk(Stream& stream, std::span<const std::uint8_t> data, bool key) {
    // Once the super-index is full, every later write fails.
    if (!file_.IsOpen() || file_.Failed() || indexFull_)
        return false;
    // The 8-byte chunk header plus data padded to an even size: 1001 bytes take 1010.
    const std::uint64_t chunkBytes = 8 + ((data.size() + 1) & ~std::uint64_t{1});
    // Keeps the chunk's size, plus its header and padding, within a 32-bit size field.
    if (data.size() > UINT32_MAX - 16)
        return false;
    // The indexes still to be written into this segment.
    std::uint64_t indexBytes = 0;
    // Each stream's standard index for this segment with one more entry: 32 bytes of header plus 8
    // per entry.
    for (const Stream& each : streams_)
        indexBytes += 32 + 8 * (each.segment.size() + 1);
    // The first segment also carries idx1: 8 bytes plus 16 per entry.
    if (segments_ == 0)
        indexBytes += 8 + 16 * (idx1_.size() + 1);
    bool segmentHasChunks = false;
    for (const Stream& each : streams_)
        segmentHasChunks = segmentHasChunks || !each.segment.empty();
    // A new segment starts only when the current one already holds a chunk, so a single large
    // chunk still goes into an empty segment.
    if (segmentHasChunks && file_.Size() - riffPos_ + chunkBytes + indexBytes > segmentLimit_ &&
        !StartNextSegment())
        return false;

    // chunkPos is the file offset of the chunk header, not of its data.
    const IndexEntry entry{file_.Size(), static_cast<std::uint32_t>(data.size()), key};
    Bytes header;
    header.Raw({reinterpret_cast<const std::uint8_t*>(stream.chunkId), 4});
    header.U32(entry.size);
    file_.Write(header.Data());
    file_.Write(data);
    // An odd-sized chunk gets one zero byte of padding; the size field keeps the size without it.
    if (data.size() % 2 != 0)
        file_.WriteZeros(1);
    if (file_.Failed())
        return false;
    stream.segment.push_back(entry);
    ++stream.length;
    // Only chunks in the first segment go into idx1.
    if (segments_ == 0) {
        idx1_.push_back(entry);
        // The stream's number comes from its position in streams_, so stream must be one of its
        // elements.
        idx1Streams_.push_back(static_cast<int>(&stream - streams_.data()));
    }
    // The largest chunk becomes the suggested buffer size in avih.
    largestChunk_ = std::max(largestChunk_, entry.size);
    return true;
}

bool CAviWriter::WriteVideoFrame(std::span<const std::uint8_t> data, bool isKey, int height) {
    // A picture of another height is refused without using a slot.
    if (!file_.IsOpen() || height != height_)
        return false;
    ++videoPos_;
    return WriteChunk(streams_[0], data, isKey);
}

void CAviWriter::SkipVideoFrame() {
    if (!file_.IsOpen())
        return;
    ++videoPos_;
    // A chunk of size zero keeps the slot, and the text stream gets an empty chunk too, so it
    // stays in step with the pictures.
    WriteChunk(streams_[0], {}, false);
    if (textStream_ >= 0) {
        ++textPos_;
        WriteChunk(streams_[static_cast<std::size_t>(textStream_)], {}, false);
    }
}

bool CAviWriter::WriteAudioSecond(std::span<const std::uint8_t> data) {
    if (!file_.IsOpen() || audioStream_ < 0)
        return false;
    // The silent second is built once and shared by every writer.
    static const auto kSilence = [] {
        std::array<std::uint8_t, kAviAudioSecondBytes> second{};
        second.fill(kALawSilence);
        return second;
    }();
    const std::span<const std::uint8_t> second = data.empty() ? kSilence : data;
    ++audioPos_;
    if (!WriteChunk(streams_[static_cast<std::size_t>(audioStream_)], second, true)) {
        // Clearing ok_ lets a caller that checks Ok stop sending sound.
        ok_ = false;
        return false;
    }
    return true;
}

// Each stream's standard index of the segment's chunks, at the end of the segment's movi list,
// and its entry in the stream's super-index.
void CAviWriter::WriteSegmentIndexes() {
    for (std::size_t number = 0; number < streams_.size(); ++number) {
        Stream& stream = streams_[number];
        // A stream with no chunks in this segment gets no super-index entry for it.
        if (stream.segment.empty())
            continue;
        if (stream.superIndex.size() >= kMaxSegments) {
            // At 256 entries indexFull_ is set, later streams get no index for this segment, and
            // Close drops the file.
            indexFull_ = true;
            return;
        }
        // Offsets are relative to the movi LIST start and point at chunk data: with movi at 10000
        // and a chunk at 10012, the offset is 20.
        const std::uint64_t base = moviPos_;
        const char indexId[4] = {'i', 'x', stream.chunkId[0], stream.chunkId[1]};
        Bytes index;
        index.FourCC(indexId);
        const std::uint32_t dataBytes = 24 + 8 * static_cast<std::uint32_t>(stream.segment.size());
        index.U32(dataBytes);
        // Two 32-bit words per entry, no subtype, an index of chunks, the entry count, the chunk
        // id, the 64-bit base and a reserved word.
        index.U16(2);
        index.U8(0);
        index.U8(kIndexOfChunks);
        index.U32(static_cast<std::uint32_t>(stream.segment.size()));
        index.Raw({reinterpret_cast<const std::uint8_t*>(stream.chunkId), 4});
        index.U64(base);
        index.U32(0);
        for (const IndexEntry& entry : stream.segment) {
            index.U32(Size32(entry.chunkPos + 8 - base));
            index.U32(entry.size | (entry.key ? 0 : kIndexNotKey));
        }
        // Super entry: where the index sits, its size including the 8-byte header, and its
        // duration as a count of chunks.
        stream.superIndex.push_back(
            {file_.Size(), 8 + dataBytes, static_cast<std::uint32_t>(stream.segment.size())});
        file_.Write(index.Data());
        // Cleared so that the next segment's index holds only that segment's chunks.
        stream.segment.clear();
    }
}

void CAviWriter::CloseMovi() {
    // The movi size counts from just after the size field.
    file_.WriteAt(moviPos_ + 4, U32Bytes(Size32(file_.Size() - moviPos_ - 8)).Data());
}

void CAviWriter::WriteIdx1() {
    Bytes index;
    index.FourCC("idx1");
    index.U32(static_cast<std::uint32_t>(16 * idx1_.size()));
    // idx1 offsets are relative to the 'movi' FourCC, 8 bytes past the LIST start.
    const std::uint64_t moviFourCc = moviPos_ + 8;
    for (std::size_t i = 0; i < idx1_.size(); ++i) {
        const IndexEntry& entry = idx1_[i];
        const Stream& stream = streams_[static_cast<std::size_t>(idx1Streams_[i])];
        index.Raw({reinterpret_cast<const std::uint8_t*>(stream.chunkId), 4});
        index.U32(entry.key ? kIdx1KeyFrame : 0);
        index.U32(Size32(entry.chunkPos - moviFourCc));
        index.U32(entry.size);
    }
    file_.Write(index.Data());
    // Counts the video chunks in the first RIFF; in a segmented file avih's total frames holds
    // only these.
    for (const int stream : idx1Streams_)
        firstSegmentFrames_ += stream == 0 ? 1 : 0;
    idx1_.clear();
    idx1Streams_.clear();
}

bool CAviWriter::StartNextSegment() {
    // The indexes go inside movi, so they are written before the movi size is set; idx1 comes
    // after movi, and then the RIFF size is set.
    WriteSegmentIndexes();
    CloseMovi();
    if (segments_ == 0)
        WriteIdx1();
    file_.WriteAt(riffPos_ + 4, U32Bytes(Size32(file_.Size() - riffPos_ - 8)).Data());
    ++segments_;
    Bytes next;
    riffPos_ = file_.Size();
    next.FourCC("RIFF");
    next.U32(0);
    next.FourCC("AVIX");
    // Later index offsets are relative to the new segment's movi.
    moviPos_ = riffPos_ + next.Size();
    next.FourCC("LIST");
    next.U32(0);
    next.FourCC("movi");
    return file_.Write(next.Data());
}

void CAviWriter::FinishHeaders() {
    const bool openDml = segments_ > 0;
    Bytes totals;
    // In a segmented file the whole picture count goes into dmlh instead.
    totals.U32(openDml ? firstSegmentFrames_ : static_cast<std::uint32_t>(videoPos_));
    file_.WriteAt(avihPos_ + 16, totals.Data());
    file_.WriteAt(avihPos_ + 28, U32Bytes(largestChunk_).Data());
    for (const Stream& stream : streams_)
        file_.WriteAt(stream.strhPos + 32, U32Bytes(stream.length).Data());
    if (!openDml)
        return;
    // The reserved room becomes each stream's super-index and the OpenDML header list.
    for (const Stream& stream : streams_) {
        Bytes index;
        index.FourCC("indx");
        index.U32(kSuperIndexBytes);
        index.U16(4);
        index.U8(0);
        index.U8(kIndexOfIndexes);
        index.U32(static_cast<std::uint32_t>(stream.superIndex.size()));
        index.Raw({reinterpret_cast<const std::uint8_t*>(stream.chunkId), 4});
        index.Zeros(12);
        for (const Stream::SuperEntry& entry : stream.superIndex) {
            index.U64(entry.indexPos);
            index.U32(entry.indexSize);
            index.U32(entry.duration);
        }
        // Fills the rest of the reserved room, so the chunk is exactly 8 + 4120 bytes.
        index.Zeros(8 + kSuperIndexBytes - index.Size());
        file_.WriteAt(stream.reservePos, index.Data());
    }
    Bytes odml;
    odml.FourCC("LIST");
    odml.U32(kOdmlListBytes);
    odml.FourCC("odml");
    odml.FourCC("dmlh");
    odml.U32(248);
    odml.U32(static_cast<std::uint32_t>(videoPos_));
    odml.Zeros(244);
    file_.WriteAt(odmlReservePos_, odml.Data());
}

bool CAviWriter::Close() {
    if (!file_.IsOpen())
        return false;
    // A segmented file ends its last segment with standard indexes and has no idx1; a
    // single-segment file gets idx1 after movi.
    if (segments_ > 0) {
        WriteSegmentIndexes();
        CloseMovi();
    } else {
        CloseMovi();
        WriteIdx1();
    }
    // The size of the RIFF being written, which is the only RIFF in a file of one segment.
    file_.WriteAt(riffPos_ + 4, U32Bytes(Size32(file_.Size() - riffPos_ - 8)).Data());
    FinishHeaders();
    width_ = 0;
    // A file whose super-index ran out is not kept.
    if (indexFull_) {
        file_.Discard();
        return false;
    }
    return file_.Commit();
}

void CAviWriter::Discard() {
    file_.Discard();
    width_ = 0;
    ok_ = false;
}

} // namespace trevix
