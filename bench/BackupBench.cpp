// The backup against "cp -r" of the same files in the same run: the demo card and a large card
// of one-minute recordings (TREVIX_BACKUP_BENCH_MB, 2048 by default), copied into a fresh
// folder each time; and the verification alone, reading source and copy from the cache.
#include "card/BackupCopy.h"
#include "tools/mkcard/CardWriter.h"
#include "tools/mkcard/DescText.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace trevix;

// mkdtemp replaces the trailing six X's in place with a unique suffix and creates the folder, so
// the returned path exists and is new on each call; when it fails, the result is an empty path.
fs::path MakeTempFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

// A card written once into its own temporary folder, with the backup target beside it as "backup"
// in the same folder; the destructor removes the whole folder, card and copy together.
class BenchCard {
public:
    explicit BenchCard(bool large) : folder_(MakeTempFolder("trevix-backupbench")) {
        root_ = folder_ / "card";
        if (!large) {
            mkcard::WriteCard(mkcard::DemoDesc(), root_);
        } else {
            // Recording-sized files of incompressible bytes: the copy, not the generator, is
            // measured.
            const char* megabytes = std::getenv("TREVIX_BACKUP_BENCH_MB");
            // Megabytes to write, rounded up to whole 16 MB files: with 2048 the loop writes 128
            // files (32 in each of ch1 to ch4); with 20 it writes files 0 and 1 (0 and 16 are
            // below 20), 32 MB in all; a value atol reads as 0 writes none.
            const long total = megabytes != nullptr ? std::atol(megabytes) : 2048;
            // A fixed seed, so every run writes the same bytes.
            std::mt19937_64 random(7);
            std::string block(1u << 20, '\0');
            for (long file = 0; file * 16 < total; ++file) {
                const fs::path folder = root_ / ("ch" + std::to_string(file % 4 + 1)) / "normal";
                fs::create_directories(folder);
                std::ofstream out(folder / (std::to_string(file) + ".vdd"), std::ios::binary);
                for (int megabyte = 0; megabyte < 16; ++megabyte) {
                    // Refills the 1 MiB block eight bytes at a time before each write, so no two
                    // megabytes of a file repeat.
                    for (std::size_t at = 0; at < block.size(); at += 8) {
                        const std::uint64_t value = random();
                        std::memcpy(block.data() + at, &value, 8);
                    }
                    out.write(block.data(), static_cast<std::streamsize>(block.size()));
                }
            }
        }
        // The plan is made only after all files exist, so its totalBytes, which Report multiplies
        // by the iterations, counts every written byte.
        plan_ = PlanFullBackup(root_.string());
    }
    ~BenchCard() {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    const BackupPlan& Plan() const { return plan_; }
    std::string Root() const { return root_.string(); }
    fs::path Target() const { return folder_ / "backup"; }
    // The error_code overload keeps a missing target from throwing; called untimed before each
    // copy, so every timed run writes into a folder that does not exist yet.
    void ClearTarget() const {
        std::error_code error;
        fs::remove_all(Target(), error);
    }

private:
    fs::path folder_;
    fs::path root_;
    BackupPlan plan_;
};

// Function-local statics, each made on first use and kept until exit, so the large card is written
// only when a large run asks for it, and at most once.
const BenchCard& Card(bool large) {
    static const BenchCard demo(false);
    if (!large)
        return demo;
    static const BenchCard big(true);
    return big;
}

// The same byte count for the backup and for cp, so their throughputs compare directly.
void Report(benchmark::State& state, const BenchCard& card) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(card.Plan().totalBytes));
}

void BM_BackupCopy(benchmark::State& state) {
    const BenchCard& card = Card(state.range(0) != 0);
    const std::atomic<bool> cancel{false};
    BackupOptions options;
    // Verification off: only the copy is timed here; BM_BackupVerify times the hashing alone.
    options.verify = false;
    for (auto _ : state) {
        state.PauseTiming();
        card.ClearTarget();
        state.ResumeTiming();
        const BackupOutcome outcome =
            RunBackup(card.Plan(), card.Root(), card.Target(), options, nullptr, cancel);
        // Marks the run as failed but leaves the loop running.
        if (!outcome.Whole())
            state.SkipWithError("backup not whole");
    }
    Report(state, card);
}
BENCHMARK(BM_BackupCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// cp -r of the same card, the yardstick the backup's copy is held against.
void BM_CpRecursive(benchmark::State& state) {
    const BenchCard& card = Card(state.range(0) != 0);
    // The paths are single-quoted for the shell; since ClearTarget removes Target, cp -r creates
    // it as a copy of the card folder itself rather than nesting the card inside it.
    const std::string command = "cp -r '" + card.Root() + "' '" + card.Target().string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        card.ClearTarget();
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
    }
    Report(state, card);
}
BENCHMARK(BM_CpRecursive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The verification of a backup already made: both sides hashed (the copy's cache dropped
// where the system allows it).
void BM_BackupVerify(benchmark::State& state) {
    const BenchCard& card = Card(state.range(0) != 0);
    // Untimed setup: one fresh copy without verification, so the loop only hashes files that are
    // already there.
    card.ClearTarget();
    const std::atomic<bool> cancel{false};
    BackupOptions copyOnly;
    copyOnly.verify = false;
    RunBackup(card.Plan(), card.Root(), card.Target(), copyOnly, nullptr, cancel);
    for (auto _ : state)
        for (const BackupItem& item : card.Plan().items) {
            // The source is hashed with false and the copy with true as the second argument.
            benchmark::DoNotOptimize(HashFileContents(item.source, false));
            benchmark::DoNotOptimize(HashFileContents(card.Target() / item.relative, true));
        }
    // Twice the plan's bytes per iteration, since every file is read once on each side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 2 *
                            static_cast<std::int64_t>(card.Plan().totalBytes));
}
BENCHMARK(BM_BackupVerify)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
