// trevix-tool init-card IMAGE --model N [--quick|--full] [--size-mb N]: initialises a FAT image
// file (never a device) as the card initialisation would a card: format and label by size and
// model, the folder tree and the model's default settings. Prints the format chosen.
#include "card/CardFormat.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"

#include <cstdio>

namespace trevix::tool {
namespace {

int RunInitCard(std::span<const std::string> args) {
    const std::vector<std::string> positionals = Positionals(args, {"--model", "--size-mb"});
    const std::optional<double> model = NumberOption(args, "--model", 0);
    const std::optional<double> sizeMb = NumberOption(args, "--size-mb", 0);
    const bool full = HasOption(args, "--full");
    if (positionals.size() != 1 || !model || *model == 0 || !sizeMb || *sizeMb < 0 ||
        (full && HasOption(args, "--quick"))) {
        std::fprintf(stderr, "usage: trevix-tool init-card IMAGE --model N [--quick|--full] "
                             "[--size-mb N]\n");
        return 2;
    }
    std::optional<std::uint64_t> size;
    if (*sizeMb > 0)
        size = static_cast<std::uint64_t>(*sizeMb) << 20;
    const std::atomic<bool> cancel{false};
    const ImageInitOutcome outcome = InitialiseCardImage(
        positionals.front(), static_cast<int>(*model), !full, size, nullptr, cancel);

    JsonWriter json;
    json.BeginObject();
    json.Field("ok", outcome.result == FormatResult::Ok);
    json.Field("fat", outcome.choice.kind == FatKind::Fat32 ? "FAT32" : "FAT16");
    json.Field("clusterBytes", outcome.choice.clusterBytes);
    json.Field("label", outcome.choice.label);
    json.Field("error", outcome.error);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return outcome.result == FormatResult::Ok ? 0 : 1;
}

const CommandRegistration registration{
    "init-card", "init-card IMAGE --model N [--quick|--full] [--size-mb N]", RunInitCard};

} // namespace
} // namespace trevix::tool
