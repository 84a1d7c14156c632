// The sound track of a loaded recording: its audio files in time order and the reading of one
// second (ten 100 ms blocks) at a time for the sound output.
#pragma once

#include "platform/MappedFile.h"
#include "recorder/InfoAdxFile.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace trevix {

inline constexpr std::size_t kAudioSecondBytes = 8000;
inline constexpr int kAudioBlocksPerSecond = 10;
// The A-law code of silence (it decodes to 8). A zero byte is no silence: it decodes to -5504.
inline constexpr std::uint8_t kALawSilence = 0xD5;

// First and last block time of an audio pair from its index, or from its data file when the
// index is missing or empty. False when neither gives both times.
bool ReadAudioFileTimes(const std::string& dataPath, SYSTEMTIME& first, SYSTEMTIME& last);

class CDriveRecAudio {
public:
    bool AddFile(const std::string& dataPath);
    bool LoadFilesInRange(const std::string& folder, const SYSTEMTIME& begin,
                          const SYSTEMTIME& end);
    bool LoadFilesByName(const std::string& folder, std::string_view firstTitle,
                         std::string_view lastTitle);
    void Clear();

    bool OpenFile(int index);
    // One second of samples from frameIndex (-1: the file's current frame) of fileIndex on,
    // continuing into the next file; missing blocks at the end are silent. Afterwards the
    // cursor is on the first block not read: in the next file when this one ended, -1 after
    // the last block of the last file. Empty on failure.
    std::span<const std::uint8_t> ReadSecond(int fileIndex, int frameIndex);
    // The samples of one block (at most 800 A-law bytes), opening its file when another one is
    // open. Empty on failure.
    std::span<const std::uint8_t> ReadBlock(int fileIndex, int frameIndex);
    // ReadBlock of the block under the cursor.
    std::span<const std::uint8_t> ReadCurrentBlock();
    // Makes current the block that holds timeMs (the last block starting at or before it).
    bool SeekTo(std::int64_t timeMs);
    // Makes current the track's first block (frame 0 of the first file that has blocks and
    // opens).
    bool SeekToFirstBlock();
    // The block under the cursor, or null.
    const FRAMEINFOAUDIO* CurrentBlock() const;
    // Moves the cursor to the next block: the next frame, or frame 0 of the next file that has
    // blocks. False (the last file's current frame -1) when none follows.
    bool NextBlock();

    std::vector<CInfoAdxFile> m_arrFiles;
    int m_nCurFile = -1;
    ReadOnlyFile m_fileData;

private:
    // Puts a cursor that ran past the end of its file on the next file's first block.
    bool SettleCursor();

    std::array<std::uint8_t, kAudioSecondBytes> m_buffer{};
    std::array<std::uint8_t, kAudioBlockSamples> m_block{};
};

} // namespace trevix
