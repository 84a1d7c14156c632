/*
 * Decodes the pictures of a camera channel's recording files, walks a channel's pictures at a
 * chosen rate, and writes one picture as a JPEG still. Decode checks a position with RecordAt,
 * then hands JPEG pictures to DecodeJpeg and stream pictures to DecodeMpeg4. DecodeMpeg4 first
 * serves the group of pictures kept from an earlier replay, then the decoder's reference picture
 * (m_last*), and otherwise decodes from the intra picture before the frame. ReadBlock keeps one
 * data file open, caches its path, and reuses a single buffer for every block. CFrameSpan keeps
 * its own position and next output time between calls to Next.
 */
#include "recorder/FrameDecoder.h"

#include "codec/PictureBlock.h"
#include "platform/ProfileStore.h"
#include "platform/TraceLog.h"
#include "recorder/CardLayout.h"
#include "recorder/RecorderTime.h"
#include "recorder/Vocabulary.h"

#include <algorithm>
#include <cstdio>

namespace trevix {

namespace {

// No bounds check here: every caller in this file passes a frame that RecordAt accepted, a frame
// below RecordCount, or a frame between such a frame and zero.
const FRAMEINFOVIDEO& Record(const CInfoVdxFile& file, int frame) {
    return file.m_pFrames[static_cast<std::size_t>(frame)];
}

// Any record in a non-MPEG-4 file, and any JPEG-typed record in an MPEG-4 file, is decoded as a
// JPEG picture.
bool IsStreamPicture(const CInfoVdxFile& file, const FRAMEINFOVIDEO& record) {
    return file.m_nCodec == kCodecMpeg4 && record.byType != kFrameTypeJpeg;
}

} // namespace

// Records() is the lesser of m_nFrameCount and the array's size, so a count larger than the array
// never yields positions past its end.
int RecordCount(const CInfoVdxFile& file) {
    return static_cast<int>(file.Records().size());
}

const FRAMEINFOVIDEO* RecordAt(std::span<const CInfoVdxFile> files, FramePosition at) {
    if (at.file < 0 || at.file >= static_cast<int>(files.size()))
        return nullptr;
    // GetFrameInfo takes -1 as the current frame; here it is no position.
    if (at.frame < 0)
        return nullptr;
    // GetFrameInfo also rejects a frame at or past the file's count or array size.
    return files[static_cast<std::size_t>(at.file)].GetFrameInfo(at.frame);
}

const FRAMEINFOVIDEO* RecordAt(const CDriveRecChannel& channel, FramePosition at) {
    return RecordAt(channel.m_arrFiles, at);
}

PaneFrame PictureFrame(int pane, const DecodedFrame& picture, std::span<const CInfoVdxFile> files,
                       FramePosition at, int recordingIndex) {
    PaneFrame frame;
    frame.pane = pane;
    frame.pixels = picture.pixels;
    frame.width = picture.width;
    frame.height = picture.height;
    // Without a record, the frame carries only the pane and the picture; its record fields,
    // indices and file name keep PaneFrame's defaults.
    if (const FRAMEINFOVIDEO* record = RecordAt(files, at)) {
        const CInfoVdxFile& file = files[static_cast<std::size_t>(at.file)];
        CopyRecordFields(*record, frame);
        frame.recordingIndex = recordingIndex;
        frame.frameIndex = at.frame;
        frame.frameCount = RecordCount(file);
        frame.fileIndex = at.file;
        frame.fileName = std::string(TitleOfPath(file.m_strName));
    }
    return frame;
}

CFrameDecoder::CFrameDecoder(std::string mpeg4Library) : m_mpeg4(std::move(mpeg4Library)) {}

// m_lastValid is cleared so the next MPEG-4 decode replays from an intra picture instead of going
// on from a picture of other files. The data file is closed so the next ReadBlock opens it again.
void CFrameDecoder::Reset() {
    m_lastFile.clear();
    m_lastFrame = -1;
    m_lastValid = false;
    m_groupFile.clear();
    m_groupFirst = -1;
    m_group.clear();
    m_groupBytes = 0;
    m_data.Close();
    m_dataPath.clear();
}

std::span<const std::uint8_t> CFrameDecoder::ReadBlock(const CInfoVdxFile& file, int frame) {
    const FRAMEINFOVIDEO& record = Record(file, frame);
    const std::string path = file.GetDataPath();
    // The path is cleared before opening, so after a failed open no cached path can match and the
    // next call tries again.
    if (path != m_dataPath || !m_data.IsOpen()) {
        m_dataPath.clear();
        if (!m_data.Open(path)) {
            TRACE("Fail to Read Enc Data");
            return {};
        }
        m_dataPath = path;
    }
    // The file bounds what can be read, so a wrong size never grows the buffer needlessly.
    if (record.dwSize == 0 ||
        static_cast<std::uint64_t>(record.dwOffset) + record.dwSize > m_data.Size()) {
        TRACE("Fail to Read Enc Data");
        return {};
    }
    m_block.resize(record.dwSize);
    if (!m_data.ReadExact(record.dwOffset, m_block)) {
        TRACE("Fail to Read Enc Data");
        return {};
    }
    // The span views m_block and stays valid only until the next ReadBlock.
    return m_block;
}

DecodedFrame CFrameDecoder::DecodeJpeg(const CInfoVdxFile& file, int frame,
                                       const PictureOptions& options) {
    const auto block = ReadBlock(file, frame);
    if (block.empty())
        return {};
    if (!m_jpeg.Decode(block, options)) {
        TRACE("Fail to decoding");
        return {};
    }
    return m_jpeg.GetPicture();
}

// A block that cannot be read gives an empty span, and decoding then fails. The attempt is still
// counted, and it is still recorded as the reference with m_lastValid false, so the next call does
// not go on from it.
bool CFrameDecoder::DecodeStream(const CInfoVdxFile& file, int frame,
                                 const PictureOptions& options) {
    const auto block = ReadBlock(file, frame);
    const auto size = PictureSizeOfBlock(block);
    ++m_streamDecodes;
    const bool decoded = size && m_mpeg4.Decode(size->width, size->height, block, options);
    m_lastFile = file.m_strName;
    m_lastFrame = frame;
    m_lastValid = decoded;
    if (!decoded)
        TRACE("Fail to decoding");
    return decoded;
}

// A frame of -1 empties the group and makes KeepPicture refuse every picture until a group is
// started again.
void CFrameDecoder::StartGroup(const CInfoVdxFile& file, int frame) {
    m_groupFile = file.m_strName;
    m_groupFirst = frame;
    m_group.clear();
    m_groupBytes = 0;
}

void CFrameDecoder::KeepPicture(const CInfoVdxFile& file, int frame) {
    // Only the picture that extends the group without a gap is kept. Example: a group starting at
    // frame 10 that holds 3 pictures accepts only frame 13.
    if (m_groupFile != file.m_strName || m_groupFirst < 0 ||
        frame != m_groupFirst + static_cast<int>(m_group.size()))
        return;
    const DecodedFrame picture = m_mpeg4.GetPicture();
    // A picture larger than the whole limit cannot fit even on its own, so the group is emptied
    // and turned off.
    if (picture.pixels.size() > kGroupBytesLimit) {
        StartGroup(file, -1);
        return;
    }
    // A group too long to keep whole keeps its latest pictures.
    while (m_groupBytes + picture.pixels.size() > kGroupBytesLimit) {
        m_groupBytes -= m_group.front().pixels.size();
        m_group.erase(m_group.begin());
        ++m_groupFirst;
    }
    // The pixels are copied, so the kept picture is held by the group itself.
    m_group.push_back(
        {{picture.pixels.begin(), picture.pixels.end()}, picture.width, picture.height});
    m_groupBytes += picture.pixels.size();
}

DecodedFrame CFrameDecoder::DecodeMpeg4(const CInfoVdxFile& file, int frame,
                                        const PictureOptions& options) {
    // A kept picture is returned without decoding, and the reference picture (m_last*) stays as it
    // was. Example: for a group starting at frame 10, frame 12 is m_group[2].
    if (m_groupFile == file.m_strName && frame >= m_groupFirst &&
        frame < m_groupFirst + static_cast<int>(m_group.size())) {
        const KeptPicture& kept = m_group[static_cast<std::size_t>(frame - m_groupFirst)];
        return {kept.pixels, kept.width, kept.height};
    }
    const bool sameFile = m_lastValid && m_lastFile == file.m_strName;
    // The same frame again is the decoder's current picture, so nothing is decoded.
    if (sameFile && frame == m_lastFrame)
        return m_mpeg4.GetPicture();
    // The frame right after the reference takes a single decode.
    const bool goesOn = sameFile && frame == m_lastFrame + 1;
    int start = frame;
    if (!goesOn) {
        // A predicted picture needs every picture from the intra picture before it.
        while (start > 0 && Record(file, start).byType != kFrameTypeIntra)
            --start;
    }
    bool decoded = false;
    // A replay keeps its group from the intra picture on, so that the steps back within it are
    // served without decoding. Playing on keeps nothing: copying every picture would cost as
    // much as drawing it, and a step back replays the group once. An intra picture asked for
    // itself is not kept either: there is nothing before it to step to.
    const bool replay = !goesOn && start < frame;
    // Without a replay, each step empties any kept group. With a replay, the group is started
    // once, at the intra picture.
    for (int i = start; i <= frame; ++i) {
        if (!replay)
            StartGroup(file, -1);
        else if (i == start)
            StartGroup(file, i);
        // If a decode fails during a replay, that picture is not kept, so KeepPicture refuses the
        // later frames because they no longer join the group. The result depends only on the last
        // decode.
        decoded = DecodeStream(file, i, options);
        if (decoded && replay)
            KeepPicture(file, i);
    }
    return decoded ? m_mpeg4.GetPicture() : DecodedFrame{};
}

DecodedFrame CFrameDecoder::Decode(const CDriveRecChannel& channel, FramePosition at,
                                   const PictureOptions& options) {
    return Decode(channel.m_arrFiles, at, options);
}

DecodedFrame CFrameDecoder::Decode(std::span<const CInfoVdxFile> files, FramePosition at,
                                   const PictureOptions& options) {
    const FRAMEINFOVIDEO* record = RecordAt(files, at);
    if (record == nullptr)
        return {};
    const CInfoVdxFile& file = files[static_cast<std::size_t>(at.file)];
    if (!IsStreamPicture(file, *record))
        return DecodeJpeg(file, at.frame, options);
    return DecodeMpeg4(file, at.frame, options);
}

// ---------------------------------------------------------------------------------------------

CFrameSpan::CFrameSpan(const CDriveRecChannel& channel, std::int64_t fromMs, std::int64_t toMs,
                       std::int64_t stepMs, bool keyPicturesOnly)
    : m_channel(channel), m_toMs(toMs), m_stepMs(std::max<std::int64_t>(stepMs, 0)),
      m_keyOnly(keyPicturesOnly), m_nextOutputMs(fromMs) {}

// m_at starts before the first record of file 0 (frame -1) and carries on from the picture last
// returned.
std::optional<FramePosition> CFrameSpan::Next() {
    const int files = static_cast<int>(m_channel.m_arrFiles.size());
    while (!m_ended && m_at.file < files) {
        const CInfoVdxFile& file = m_channel.m_arrFiles[static_cast<std::size_t>(m_at.file)];
        const int count = RecordCount(file);
        // Files that end before the next output time are passed over whole.
        if (m_at.frame < 0 && count > 0 &&
            ToRecorderMs(Record(file, count - 1).stTime) < m_nextOutputMs) {
            ++m_at.file;
            continue;
        }
        if (++m_at.frame >= count) {
            ++m_at.file;
            m_at.frame = -1;
            continue;
        }
        const FRAMEINFOVIDEO& record = Record(file, m_at.frame);
        const std::int64_t time = ToRecorderMs(record.stTime);
        // The first record after `to` ends the span for good. No later record or file is looked
        // at.
        if (time > m_toMs) {
            m_ended = true;
            break;
        }
        if (time < m_nextOutputMs || (m_keyOnly && !IsKeyFrameType(record.byType)))
            continue;
        // Example: with a step of 1000 and next output 5000, a picture at 5200 moves it to 6000.
        // After a gap, a picture at 9300 gives 7000, which is not past 9300, so the next output
        // becomes 10300. With a step of 0, every picture not earlier than the last one taken is
        // taken.
        m_nextOutputMs += m_stepMs;
        if (m_nextOutputMs <= time) // after a gap the rate starts again from this picture
            m_nextOutputMs = time + m_stepMs;
        return m_at;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

std::filesystem::path StillImagePath(const std::filesystem::path& folder, const SYSTEMTIME& time,
                                     int channel) {
    char name[64];
    // Each field is zero-padded to its width. The last field is hundredths of a second: 457 ms
    // gives 45.
    std::snprintf(name, sizeof name, "%.4d.%.2d.%.2d. %.2d.%.2d.%.2d.%.2d_", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                  time.wMilliseconds / 10);
    return folder / (name + CameraName(channel, CameraNameForm::FileTag) + ".jpg");
}

std::optional<std::filesystem::path>
SaveStillImage(CFrameDecoder& decoder, CCodecJpg& encoder, const CDriveRecChannel& channel,
               FramePosition at, const std::filesystem::path& folder, int quality) {
    // The record is checked first because its time names the file.
    const FRAMEINFOVIDEO* record = RecordAt(channel, at);
    if (record == nullptr)
        return std::nullopt;
    const DecodedFrame picture = decoder.Decode(channel, at, PictureOptions{});
    if (picture.Empty())
        return std::nullopt;
    // The block's segments (with the frame header) go into the file.
    const std::vector<std::uint8_t> block = channel.ReadFrameAt(at.file, at.frame);
    bool encoded = false;
    // A picture that IsSingleField accepts is encoded at twice its height, from lines doubled into
    // a buffer twice the size of its pixels.
    if (IsSingleField(picture.width, picture.height)) {
        std::vector<std::uint8_t> doubled(picture.pixels.size() * 2);
        encoded = DoubleLines(picture.width, picture.height, picture.pixels, doubled) &&
                  encoder.Encode(block, picture.width, picture.height * 2, doubled, quality);
    } else {
        encoded = encoder.Encode(block, picture.width, picture.height, picture.pixels, quality);
    }
    if (!encoded)
        return std::nullopt;
    const auto path = StillImagePath(folder, record->stTime, channel.m_nChannel);
    const auto bytes = encoder.EncodedData();
    // If the write fails, nothing is returned.
    if (!ReplaceFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        return std::nullopt;
    return path;
}

} // namespace trevix
