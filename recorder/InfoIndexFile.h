// What the camera and sound index readers share: the records with the current one, and the
// fields of the index's trailer, with each kind's values before a load.
#pragma once

#include "platform/MappedFile.h"
#include "recorder/FileDamage.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevix {

namespace recindex {
struct TrailerFields;
}

// The most index bytes walked for one data file: an hour of pictures at 30 a second fills about
// 7.3 MB of records, more than any recorder writes into one file. A larger index (a damaged or
// sparse file) is read this far only.
inline constexpr std::uint64_t kMaxIndexBytes = 16ull * 1024 * 1024;

// How many records of recordSize to walk: the count asked for, bounded by the index's size and by
// kMaxIndexBytes (with a trace line when that bound cuts it).
std::uint64_t IndexRecordsToWalk(std::uint64_t counted, std::uint64_t indexSize,
                                 std::size_t recordSize);

// The size of a data file on disk; empty when it cannot be told.
std::optional<std::uint64_t> DataFileSize(const std::string& dataPath);

// Whether every record's block lies whole within a data file of dataSize bytes (a file cut short
// loses the blocks at its end).
template <typename Frame>
bool AllBlocksWithin(std::span<const Frame> records, std::uint64_t dataSize);

// The trace line of a data file that could not be mapped for reading.
void TraceMappingFailure(MappedFile::Error error);

template <typename Frame>
class CInfoIndexFile {
public:
    // The record at index (-1: the current frame), or nullptr outside the records.
    const Frame* GetFrameInfo(int index = -1) const;
    std::string GetDataPath() const;
    // The records that are really there: the count and the array agree on at most the shorter.
    std::span<const Frame> Records() const;
    // Appends a record and counts it (an index built by hand).
    void AddRecord(const Frame& record);

    void Clear();

    std::string m_strName; // index path; empty until a load finishes
    int m_nFrameCount = 0;
    int m_nCurFrame = -1;
    std::vector<Frame> m_pFrames;
    std::uint8_t m_nIndexVer;
    std::uint8_t m_nChannel = 0;
    std::uint8_t m_nEventCode = 0;
    std::uint8_t m_nStreamType;
    std::uint8_t m_nCodec;
    std::string m_strDRID;
    std::string m_strSDID;
    std::uint8_t m_nEventCodeEx = 0;                // trailer byte 86
    std::array<std::uint8_t, 2> m_byTrailerExtra{}; // trailer bytes 87-88, carried
    // What the last load had to make up for (None for a whole pair).
    FileDamage m_damage = FileDamage::None;

protected:
    // The values of an index before a load.
    struct Unloaded {
        std::uint8_t indexVer;
        std::uint8_t streamType;
        std::uint8_t codec;
    };
    explicit CInfoIndexFile(Unloaded unloaded);

    void TakeRecords(std::vector<Frame>&& records);
    // The trailer's fields, with the event code as the reader takes it.
    void TakeTrailer(const recindex::TrailerFields& fields, std::uint8_t eventCode);
    // After an index was rebuilt from the data file or salvaged: notes it when loaded.
    bool Rebuilt(bool loaded);

private:
    Unloaded unloaded_;
};

} // namespace trevix
