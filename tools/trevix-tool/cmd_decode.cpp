// trevix-tool decode BLOCKFILE --out PICTURE.ppm [--camflip N] [--deinterlace M] [--state S]:
// decodes the picture block at the start of BLOCKFILE (MPEG-4 by the frame header's size code,
// or JPEG when the block is a JPEG file) through the viewer's decoders and filters and writes
// the picture as binary PPM.
#include "codec/CodecJpg.h"
#include "codec/CodecMpeg4.h"
#include "codec/PictureBlock.h"
#include "recorder/PictureFilterChoice.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

namespace trevix::tool {
namespace {

// The whole text must be a decimal int; empty text, spaces or trailing characters fail, which the
// caller turns into a usage error.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// PPM wants RGB while the decoded rows are BGR, so the first and third bytes of each pixel swap;
// the header gives P6, the width, the height and a maximum of 255.
bool WritePpm(const std::string& path, const DecodedFrame& frame) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
    std::vector<char> row(frame.Stride());
    for (int y = 0; y < frame.height; ++y) {
        const auto bgr = frame.Row(y);
        for (std::size_t x = 0; x + 2 < bgr.size(); x += 3) {
            row[x] = static_cast<char>(bgr[x + 2]);
            row[x + 1] = static_cast<char>(bgr[x + 1]);
            row[x + 2] = static_cast<char>(bgr[x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    // Flushing makes a buffered write error show before success is reported.
    return static_cast<bool>(out.flush());
}

void PrintSummary(bool ok, const DecodedFrame& frame, const char* codec) {
    JsonWriter json;
    json.BeginObject()
        .Field("ok", ok)
        .Field("width", frame.width)
        .Field("height", frame.height)
        .Field("codec", codec)
        .EndObject();
    std::printf("%s\n", json.Text().c_str());
}

int RunDecode(std::span<const std::string> args) {
    const auto files = Positionals(args, {"--out", "--camflip", "--deinterlace", "--state"});
    const std::string outPath = OptionValue(args, "--out");
    const auto camFlip = ParseInt(OptionValue(args, "--camflip", "0"));
    // The defaults and any values given pass to ChoosePictureOptions without range checks.
    const auto deinterlace = ParseInt(OptionValue(args, "--deinterlace", "99"));
    const auto state = ParseInt(OptionValue(args, "--state", "1"));
    if (files.size() != 1 || outPath.empty() || !camFlip || !deinterlace || !state) {
        std::fprintf(stderr, "usage: trevix-tool decode BLOCKFILE --out PICTURE.ppm "
                             "[--camflip N] [--deinterlace M] [--state S]\n");
        return 2;
    }
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", files[0].c_str());
        return 1;
    }
    // Reads the whole file; FirstBlockLength then trims the view to the first picture block, and
    // any bytes after it are ignored.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::span<const std::uint8_t> block =
        std::span(bytes).first(FirstBlockLength(std::span(bytes)));

    // Deblocking is always off here, unlike StillSettings, which takes it from the configuration.
    const PictureOptions options = ChoosePictureOptions(false, *deinterlace, *camFlip, *state);

    CCodecJpg jpeg;
    CCodecMpeg4 mpeg4;
    DecodedFrame frame;
    const char* codec = "unknown";
    bool ok = false;
    // ClassifyBlock picks the decoder; an unknown block leaves ok false and the codec "unknown".
    switch (ClassifyBlock(block)) {
    case BlockCodec::Jpeg:
        codec = "jpeg";
        ok = jpeg.Decode(block, options);
        frame = jpeg.GetPicture();
        break;
    case BlockCodec::Mpeg4: {
        codec = "mpeg4";
        // MPEG-4 needs the picture size from the block's frame header; without one, decoding is
        // skipped and ok stays false.
        const auto size = PictureSizeOfBlock(block);
        ok = size && mpeg4.Decode(size->width, size->height, block, options);
        frame = mpeg4.GetPicture();
        break;
    }
    case BlockCodec::Unknown:
        break;
    }
    // A failed write turns a good decode into a failure.
    if (ok && !WritePpm(outPath, frame)) {
        std::fprintf(stderr, "cannot write %s\n", outPath.c_str());
        ok = false;
    }
    // On failure the frame is reset, so the summary shows an empty frame's size rather than that
    // of a partial decode.
    if (!ok)
        frame = {};
    PrintSummary(ok, frame, codec);
    return ok ? 0 : 1;
}

const CommandRegistration
    registration("decode",
                 "decode BLOCKFILE --out PICTURE.ppm [--camflip N] [--deinterlace M] [--state S]   "
                 "(first picture block to PPM)",
                 RunDecode);

} // namespace
} // namespace trevix::tool
