/*
 * Starts a program with posix_spawnp, with its standard output and error joined on one pipe and
 * its input taken from /dev/null, then reads the pipe until every writer has closed it. Each chunk
 * read is kept whole in the outcome and also passed through SplitLines, which hands complete lines
 * to the caller and keeps a partial line for the next chunk. The cancel flag is checked between
 * polls. Once it is set, the child's process group gets SIGTERM, and reading goes on until the
 * pipe closes. The child is then reaped.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

extern char** environ;

namespace trevix {
namespace {

// Owns both ends of a close-on-exec pipe; a failed pipe2 leaves both at -1, which Ok() reports.
class Pipe {
public:
    Pipe() {
        if (::pipe2(ends_.data(), O_CLOEXEC) != 0)
            ends_ = {-1, -1};
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool Ok() const { return ends_[0] >= 0; }
    int Read() const { return ends_[0]; }
    int Write() const { return ends_[1]; }
    void CloseRead() { Close(ends_[0]); }
    void CloseWrite() { Close(ends_[1]); }

private:
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::array<int, 2> ends_{-1, -1};
};

// Hands every whole line of text to onLine and keeps the rest.
void SplitLines(std::string& pending, const std::function<void(std::string_view)>& onLine) {
    std::size_t start = 0;
    // Either \r or \n ends a line and an empty piece is skipped, so "ab\r\ncd" hands over "ab",
    // skips the empty piece between \r and \n, and leaves "cd" pending.
    for (std::size_t end; (end = pending.find_first_of("\r\n", start)) != std::string::npos;
         start = end + 1)
        if (end > start && onLine)
            onLine(std::string_view(pending).substr(start, end - start));
    pending.erase(0, start);
}

} // namespace

ChildOutcome RunChild(std::span<const std::string> argv, const std::atomic<bool>* cancel,
                      const std::function<void(std::string_view line)>& onLine) {
    ChildOutcome outcome;
    Pipe output;
    if (argv.empty() || !output.Ok())
        return outcome;
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 in the child clears close-on-exec on descriptors 1 and 2, while exec closes the pipe's
    // own write end there.
    posix_spawn_file_actions_adddup2(&actions, output.Write(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output.Write(), STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // A group of its own, so that a cancel ends whatever the program started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read below would never see end of file.
    output.CloseWrite();
    if (spawned != 0)
        return outcome;
    outcome.started = true;

    std::string pending;
    std::array<char, 4096> buffer;
    for (bool open = true; open;) {
        // With a process group of its own, -pid names the child's group; the signal is sent once,
        // and reading continues until the group closes the pipe.
        if (cancel != nullptr && cancel->load() && !outcome.cancelled) {
            ::kill(-pid, SIGTERM);
            outcome.cancelled = true;
        }
        pollfd wait{output.Read(), POLLIN, 0};
        // The 100 ms timeout is what rechecks the cancel flag while the child writes nothing.
        if (::poll(&wait, 1, 100) <= 0)
            continue;
        const ssize_t got = ::read(output.Read(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is end of file: every holder of the write end, including processes the child
        // started, has closed it.
        if (got <= 0) {
            open = false;
            continue;
        }
        outcome.output.append(buffer.data(), static_cast<std::size_t>(got));
        pending.append(buffer.data(), static_cast<std::size_t>(got));
        SplitLines(pending, onLine);
    }
    if (!pending.empty() && onLine)
        onLine(pending);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A cancelled run, or one ended by a signal, keeps exitCode at -1.
    if (WIFEXITED(status) && !outcome.cancelled)
        outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

} // namespace trevix
