// trevix-tool backup ROOT DEST [--all | --event N...] [--verify]: copies the whole card, or the
// event recordings of the event list by their places, into DEST as the backup dialog does, and
// prints what was copied, what failed and how fast.
#include "card/BackupCopy.h"
#include "catalogue/MgrDBSearch.h"
#include "recorder/CardLayout.h"
#include "tools/trevix-tool/Command.h"
#include "tools/trevix-tool/JsonWriter.h"

#include <cstdio>
#include <cstdlib>

namespace trevix::tool {
namespace {

// The event numbers after "--event" (places in the event list, from 0).
std::optional<std::vector<int>> EventNumbers(std::span<const std::string> args) {
    std::vector<int> numbers;
    // after stays true over the words that follow --event; any other option ends the run, so
    // "--event 1 2 --verify 3" yields only 1 and 2.
    bool after = false;
    for (const std::string& arg : args) {
        if (arg == "--event") {
            after = true;
            continue;
        }
        if (arg.starts_with("--")) {
            after = false;
            continue;
        }
        if (!after)
            continue;
        char* end = nullptr;
        // Any word after --event that is not a whole non-negative decimal, such as "2x" or "-1",
        // makes the whole list invalid.
        const long number = std::strtol(arg.c_str(), &end, 10);
        if (end == arg.c_str() || *end != '\0' || number < 0)
            return std::nullopt;
        numbers.push_back(static_cast<int>(number));
    }
    // An empty list means no numbers followed --event, or --event was absent.
    return numbers;
}

int RunBackupCommand(std::span<const std::string> args) {
    // Positionals are gathered by hand because --event takes any number of values; the words after
    // it, up to the next option, are event numbers, not ROOT or DEST.
    std::vector<std::string> positionals;
    bool afterEvent = false;
    for (const std::string& arg : args) {
        if (arg == "--event")
            afterEvent = true;
        else if (arg.starts_with("--"))
            afterEvent = false;
        else if (!afterEvent)
            positionals.push_back(arg);
    }
    const std::optional<std::vector<int>> events = EventNumbers(args);
    const bool all = HasOption(args, "--all");
    // all == !events->empty() rejects both --all together with events and neither of them, so
    // exactly one must be chosen.
    if (positionals.size() != 2 || !events || all == !events->empty()) {
        std::fprintf(stderr, "usage: trevix-tool backup ROOT DEST [--all | --event N...] "
                             "[--verify]\n");
        return 2;
    }
    const std::string root = RecorderRoot(positionals[0]);
    BackupPlan plan;
    if (all) {
        plan = PlanFullBackup(root);
    } else {
        // The event list as the file-list window would show it after opening the card.
        NullSearchView fileLists;
        NullLoadingView loading;
        NullViewerHost host;
        NullLoadedRecordings loaded;
        CMgrDBSearch search(fileLists, loading, host, loaded);
        // The null views let the search run without a window; the event numbers index the event
        // list of its last scan.
        search.SelectAndScan(root, nullptr);
        const std::vector<std::string> list = search.LastScan().event;
        BackupSelection selection;
        for (const int event : *events) {
            // A number past the end of the list stops the command before anything is copied.
            if (static_cast<std::size_t>(event) >= list.size()) {
                std::fprintf(stderr, "no event %d on the card (%zu events)\n", event, list.size());
                return 2;
            }
            selection.event.push_back(list[static_cast<std::size_t>(event)]);
        }
        plan = PlanSelectedBackup(root, selection);
    }
    BackupOptions options;
    options.verify = HasOption(args, "--verify");
    const std::atomic<bool> cancel{false};
    // The cancel flag stays false, so the copy is never cancelled.
    const BackupOutcome outcome = RunBackup(plan, root, positionals[1], options, nullptr, cancel);

    JsonWriter json;
    json.BeginObject();
    json.Field("copied", outcome.copied);
    json.Key("failed").BeginArray();
    for (const std::string& failed : outcome.failed)
        json.Value(failed);
    json.EndArray();
    json.Field("verified", outcome.verified);
    json.Field("bytes", static_cast<std::int64_t>(outcome.bytes));
    json.Field("seconds", outcome.copySeconds + outcome.verifySeconds);
    json.Field("copySeconds", outcome.copySeconds);
    json.Field("verifySeconds", outcome.verifySeconds);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    // The JSON is printed whatever happened; Whole() alone decides the exit code.
    return outcome.Whole() ? 0 : 1;
}

const CommandRegistration registration{
    "backup", "backup ROOT DEST [--all | --event N...] [--verify]", RunBackupCommand};

} // namespace
} // namespace trevix::tool
