// Decodes any picture of one camera channel: a JPEG picture on its own, an MPEG-4 picture by
// replaying the stream from the intra picture before it, or by going on from the picture
// decoded last. The pictures of the group being decoded are kept, so that the steps back
// through one group cost one replay of it. Blocks are read through a file of its own; the
// channel's cursor and open data file are not touched. One object per channel and thread.
#pragma once

#include "codec/CodecJpg.h"
#include "codec/CodecMpeg4.h"
#include "recorder/DriveRecChannel.h"
#include "recorder/PaneFrame.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace trevix {

// A picture of a channel: its file and its index in that file.
struct FramePosition {
    int file = -1;
    int frame = -1;
    friend bool operator==(const FramePosition&, const FramePosition&) = default;
};

// Records of a file that are really there (the count and the array agree on at most this).
int RecordCount(const CInfoVdxFile& file);

// The record at a position, or null when the position lies outside the channel's records.
const FRAMEINFOVIDEO* RecordAt(std::span<const CInfoVdxFile> files, FramePosition at);
const FRAMEINFOVIDEO* RecordAt(const CDriveRecChannel& channel, FramePosition at);

// The record a pane is given for a decoded picture at a position of files (which must hold it):
// the picture, the record's fields, its place in its file and the file's title.
PaneFrame PictureFrame(int pane, const DecodedFrame& picture, std::span<const CInfoVdxFile> files,
                       FramePosition at, int recordingIndex);

class CFrameDecoder {
public:
    explicit CFrameDecoder(std::string mpeg4Library = kXvidLibraryFile);

    // The picture at `at`, valid until the next call; empty when it cannot be read or decoded
    // ("Fail to Read Enc Data", "Fail to decoding").
    DecodedFrame Decode(const CDriveRecChannel& channel, FramePosition at,
                        const PictureOptions& options);
    // The same for files that are not a recording's channel (the log preview's key pictures).
    DecodedFrame Decode(std::span<const CInfoVdxFile> files, FramePosition at,
                        const PictureOptions& options);

    // Forgets the reference picture and the kept group (the channel's files changed).
    void Reset();

    // Blocks handed to the MPEG-4 decoder so far: what a step cost.
    int StreamDecodes() const { return m_streamDecodes; }

    // Most bytes of pictures kept; of a longer group the latest pictures are kept.
    static constexpr std::size_t kGroupBytesLimit = 64u << 20;

private:
    std::span<const std::uint8_t> ReadBlock(const CInfoVdxFile& file, int frame);
    bool DecodeStream(const CInfoVdxFile& file, int frame, const PictureOptions& options);
    DecodedFrame DecodeJpeg(const CInfoVdxFile& file, int frame, const PictureOptions& options);
    DecodedFrame DecodeMpeg4(const CInfoVdxFile& file, int frame, const PictureOptions& options);
    void StartGroup(const CInfoVdxFile& file, int frame);
    void KeepPicture(const CInfoVdxFile& file, int frame);

    CCodecMpeg4 m_mpeg4;
    CCodecJpg m_jpeg;

    ReadOnlyFile m_data;
    std::string m_dataPath;
    std::vector<std::uint8_t> m_block;

    // The picture the MPEG-4 decoder holds as its reference.
    std::string m_lastFile; // index path
    int m_lastFrame = -1;
    bool m_lastValid = false;

    // The kept group: decoded pictures of frames m_groupFirst ... in one file.
    struct KeptPicture {
        std::vector<std::uint8_t> pixels;
        int width = 0;
        int height = 0;
    };
    std::string m_groupFile;
    int m_groupFirst = -1;
    std::vector<KeptPicture> m_group;
    std::size_t m_groupBytes = 0;

    int m_streamDecodes = 0;
};

// The pictures of a channel from one time to another, at most one per step, across its files
// in order. A picture is taken when its time lies in [from, to] and is not before the next
// output time, which starts at `from` and moves on by the step from each picture taken.
class CFrameSpan {
public:
    CFrameSpan(const CDriveRecChannel& channel, std::int64_t fromMs, std::int64_t toMs,
               std::int64_t stepMs, bool keyPicturesOnly = false);

    // The next picture taken; nothing once the span or the channel has ended.
    std::optional<FramePosition> Next();

private:
    const CDriveRecChannel& m_channel;
    std::int64_t m_toMs;
    std::int64_t m_stepMs;
    bool m_keyOnly;
    std::int64_t m_nextOutputMs;
    FramePosition m_at{0, -1};
    bool m_ended = false;
};

// The file name of a still picture: "YYYY.MM.DD. hh.mm.ss.cc_<camera tag>.jpg" in folder.
std::filesystem::path StillImagePath(const std::filesystem::path& folder, const SYSTEMTIME& time,
                                     int channel);

// Decodes the picture at `at` and writes it as a JPEG file named by StillImagePath that keeps
// the recorder's segments of its block (a temporary file renamed when whole). The written path,
// or nothing when the picture cannot be decoded, encoded or written.
std::optional<std::filesystem::path>
SaveStillImage(CFrameDecoder& decoder, CCodecJpg& encoder, const CDriveRecChannel& channel,
               FramePosition at, const std::filesystem::path& folder, int quality);

} // namespace trevix
