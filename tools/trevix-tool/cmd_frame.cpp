// trevix-tool frame DATAPATH N --out PICTURE.ppm: decodes picture N of a channel file through
// its index with the frame decoder and writes it as a binary PPM.
#include "recorder/DriveRecChannel.h"
#include "recorder/FrameDecoder.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"

#include <cstdio>
#include <fstream>

namespace trevix::tool {
namespace {

// Swaps BGR rows to RGB for the P6 format; success is the stream's state after the last row write.
bool WritePpm(const std::string& path, const DecodedFrame& picture) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
    std::vector<char> row(picture.Stride());
    for (int y = 0; y < picture.height; ++y) {
        const auto bgr = picture.Row(y);
        for (std::size_t x = 0; x + 2 < bgr.size(); x += 3) {
            row[x] = static_cast<char>(bgr[x + 2]);
            row[x + 1] = static_cast<char>(bgr[x + 1]);
            row[x + 2] = static_cast<char>(bgr[x]);
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    return static_cast<bool>(out);
}

int Fail(const char* message) {
    std::fprintf(stderr, "trevix-tool frame: %s\n", message);
    return 1;
}

int RunFrame(std::span<const std::string> args) {
    const std::vector<std::string> words = Positionals(args, {"--out"});
    const std::string out = OptionValue(args, "--out");
    if (words.size() != 2 || out.empty()) {
        std::fprintf(stderr, "usage: trevix-tool frame DATAPATH N --out PICTURE.ppm\n");
        return 2;
    }
    CDriveRecChannel channel;
    if (!channel.AddFile(words[0]))
        return Fail("the file cannot be read");
    // atoi gives 0 for an N that is not a number, which selects the first picture; a negative N is
    // rejected on the next line.
    const int wanted = std::atoi(words[1].c_str());
    // RecordAt yields null for a picture that the index does not hold, and the command then stops
    // before decoding.
    const FRAMEINFOVIDEO* frame = wanted >= 0 ? RecordAt(channel, {0, wanted}) : nullptr;
    if (frame == nullptr)
        return Fail("no such picture");

    CFrameDecoder decoder;
    // Decodes with default-constructed options, unlike decode, which takes flip, deinterlace and
    // state from the command line.
    const DecodedFrame picture = decoder.Decode(channel, {0, wanted}, PictureOptions{});
    if (picture.Empty())
        return Fail("the picture cannot be decoded");
    if (!WritePpm(out, picture))
        return Fail("the picture cannot be written");
    JsonWriter json;
    json.BeginObject();
    json.Field("frame", wanted);
    // The type comes from the index record found before decoding.
    json.Field("type", frame->byType);
    json.Field("width", picture.width);
    json.Field("height", picture.height);
    json.Field("out", out);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return 0;
}

const CommandRegistration registration("frame", "frame DATAPATH N --out PICTURE.ppm", RunFrame);

} // namespace
} // namespace trevix::tool
