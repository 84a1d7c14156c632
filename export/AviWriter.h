// Writes an AVI file of one camera: a video stream of Motion-JPEG or MPEG-4 pictures, and
// optionally the recording's A-law sound (one sample per second of 8000 bytes) and a text
// stream. The file is a plain AVI 1.0 file with its "idx1" index while it stays below the
// segment limit; past it the file goes on in OpenDML segments ("AVIX"), each with its own
// indexes, found through the streams' super-indexes, so that long exports stay readable.
// The file is written under a temporary name and takes its own name only on a successful
// Close.
#pragma once

#include "platform/OutputFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace trevix {

inline constexpr int kAviCodecJpeg = 1;
inline constexpr int kAviCodecMpeg4 = 2;
// One audio sample: a second of 8 kHz A-law.
inline constexpr std::size_t kAviAudioSecondBytes = 8000;
// A file's first segment and every later one stay below this size.
inline constexpr std::uint64_t kAviSegmentLimit = 1000ull * 1000 * 1000;

class CAviWriter {
public:
    // segmentLimit: the size at which a new segment starts (tests use small ones).
    explicit CAviWriter(std::uint64_t segmentLimit = kAviSegmentLimit)
        : segmentLimit_(segmentLimit) {}
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // Starts the file; false for a negative size, a frame rate not above 0 or a file that
    // cannot be created.
    bool Open(const std::filesystem::path& path, int codec, bool hasAudio, bool hasText, int width,
              int height, float fps);
    // One picture (a key picture when isKey); false when height is not the file's or the write
    // failed. The picture position moves on either way.
    bool WriteVideoFrame(std::span<const std::uint8_t> data, bool isKey, int height);
    // An empty picture sample (and an empty text sample when there is a text stream).
    void SkipVideoFrame();
    // One second of sound; no bytes write a second of A-law silence. A failed write clears Ok.
    bool WriteAudioSecond(std::span<const std::uint8_t> data);
    // Finishes the headers and indexes and gives the file its name; false, and no file, when
    // anything failed.
    bool Close();
    // Gives the file up: nothing is left.
    void Discard();

    bool Ok() const { return ok_; }
    // A write to the file failed (a full disk): nothing more can be written.
    bool WriteFailed() const { return file_.Failed(); }
    int VideoFrames() const { return videoPos_; }
    int Height() const { return height_; }
    int AudioSeconds() const { return audioPos_; }
    bool IsOpenDml() const { return segments_ > 0; }

private:
    struct IndexEntry {
        std::uint64_t chunkPos; // file position of the chunk's header
        std::uint32_t size;
        bool key;
    };
    struct Stream {
        char chunkId[4];
        std::uint64_t strhPos = 0;       // the stream header's data
        std::uint64_t reservePos = 0;    // the room kept for its super-index
        std::uint32_t length = 0;        // samples written
        std::vector<IndexEntry> segment; // entries of the segment being written
        struct SuperEntry {
            std::uint64_t indexPos;
            std::uint32_t indexSize;
            std::uint32_t duration;
        };
        std::vector<SuperEntry> superIndex;
    };

    bool WriteHeaders();
    void WriteStreamList(Stream& stream, const char* type, const char* handler, std::uint32_t scale,
                         std::uint32_t rate, std::uint32_t sampleSize,
                         std::uint32_t suggestedBuffer, std::uint32_t quality,
                         const std::int16_t (&frame)[4], std::span<const std::uint8_t> format);
    bool WriteChunk(Stream& stream, std::span<const std::uint8_t> data, bool key);
    bool StartNextSegment();
    void WriteSegmentIndexes();
    void CloseMovi();
    void WriteIdx1();
    void FinishHeaders();

    std::uint64_t segmentLimit_;
    COutputFile file_;
    int width_ = 0;
    int height_ = 0;
    int codec_ = 0;
    float fps_ = 0.0f;
    bool hasAudio_ = false;
    bool hasText_ = false;
    bool ok_ = false;
    int videoPos_ = 0;
    int audioPos_ = 0;
    int textPos_ = 0;
    std::vector<Stream> streams_; // video, then text, then audio
    int textStream_ = -1;
    int audioStream_ = -1;
    std::uint64_t avihPos_ = 0;
    std::uint64_t odmlReservePos_ = 0;
    std::uint64_t riffPos_ = 0; // the current RIFF chunk's header
    std::uint64_t moviPos_ = 0; // the current movi LIST's header
    int segments_ = 0;          // segments finished before the current one
    bool indexFull_ = false;    // more segments than the super-indexes have room for
    std::uint32_t firstSegmentFrames_ = 0;
    std::uint32_t largestChunk_ = 0;
    std::vector<IndexEntry> idx1_; // the first segment's entries of every stream, in file order
    std::vector<int> idx1Streams_;
};

} // namespace trevix
