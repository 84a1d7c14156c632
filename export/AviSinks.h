// Where the pictures and the sound of one exported file go: an AVI file of Motion-JPEG or
// MPEG-4 pictures with A-law sound, written by our own AVI writer, or an MP4 file of H.264
// pictures with AAC sound for sharing. Both take 24-bit BGR pictures and seconds of A-law.
#pragma once

#include "codec/CodecJpg.h"
#include "codec/CodecMpeg4.h"
#include "export/AviWriter.h"
#include "export/Mp4Writer.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace trevix {

// The dialog's codec items, and the MP4 choice after them.
enum class AviCodec { Jpeg = kAviCodecJpeg, Mpeg4 = kAviCodecMpeg4, Mp4 = 3 };

class IAviSink {
public:
    virtual ~IAviSink() = default;
    // Starts the file; false when it cannot be made.
    virtual bool Open(const std::filesystem::path& path, int width, int height, double fps,
                      bool hasAudio) = 0;
    // One picture of the file's size. A picture that cannot be encoded leaves an empty slot;
    // false only when the file cannot be written any more (a full disk).
    virtual bool WritePicture(std::span<const std::uint8_t> bgr, int width, int height) = 0;
    // A slot without a new picture: the previous one stands again.
    virtual bool RepeatPicture() = 0;
    // One second of A-law sound (8000 samples); a failed write stops the sound of this file.
    virtual void WriteSound(std::span<const std::uint8_t> alaw) = 0;
    // Finishes the file under its name; false, and no file, when anything failed.
    virtual bool Close() = 0;
    virtual void Discard() = 0;
    virtual int Frames() const = 0;
    virtual int AudioSeconds() const = 0;
};

// The sink of codec at quality 10-100 (with the MPEG-4 library of mpeg4Library).
std::unique_ptr<IAviSink> MakeAviSink(AviCodec codec, int quality,
                                      const std::string& mpeg4Library = kXvidLibraryFile);

// The file name extension of codec's files.
const char* AviFileExtension(AviCodec codec);

} // namespace trevix
