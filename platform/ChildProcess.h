// Runs a program as a child process without a shell, reading what it writes (standard output
// and error together) line by line, and ends it when a cancel is asked for.
#pragma once

#include <atomic>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace trevix {

struct ChildOutcome {
    bool started = false;
    bool cancelled = false; // ended by the cancel flag
    int exitCode = -1;      // -1 when it did not exit by itself
    std::string output;
};

// argv[0] is looked up in PATH. onLine (may be empty) gets every line as it comes.
ChildOutcome RunChild(std::span<const std::string> argv, const std::atomic<bool>* cancel = nullptr,
                      const std::function<void(std::string_view line)>& onLine = {});

} // namespace trevix
