/*
 * Test helpers for a private PulseAudio server. They check that it answers with trevix_null as the
 * default sink, find its process through PULSE_SERVER and /proc, and pause it with SIGSTOP. They
 * also serialise sound tests with a file lock, read and set the default sink through pactl, and
 * record the sink's monitor with a spawned parec. Pure functions analyse the recorded samples or
 * make sine tones. Each scoped class undoes in its destructor what its constructor set up.
 */
#include "tests/support/PulseTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace trevix::test {
namespace {

constexpr const char* kTestSink = "trevix_null";

// Falls back to /tmp when XDG_RUNTIME_DIR is unset or empty, so the lock path never starts at the
// root.
std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != 0 ? runtime : "/tmp";
}

// The first whole number after `key` in text.
std::optional<std::uint32_t> NumberAfter(const std::string& text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    // Skips to the first digit after the key, e.g. "Volume: front-left: 32768 / 50%" gives 32768.
    // strtoul stops at the first non-digit.
    std::size_t digits = text.find_first_of("0123456789", at + key.size());
    if (digits == std::string::npos)
        return std::nullopt;
    return static_cast<std::uint32_t>(std::strtoul(text.c_str() + digits, nullptr, 10));
}

} // namespace

// timeout bounds pactl at 10 s, so a hung server fails this check instead of hanging the run. The
// sink must appear by its exact name after "Default Sink: ".
std::string TestSoundServerMissing() {
    const CommandResult info = RunCommand("timeout 10 pactl info 2>/dev/null");
    if (info.status != 0)
        return "no sound server answers (run the test under scripts/with-services)";
    if (info.output.find(std::string("Default Sink: ") + kTestSink) == std::string::npos)
        return "the sound server's default sink is not the test sink trevix_null";
    return {};
}

// Only a unix: address is followed. The socket path becomes a "socket=" option, searched for in
// the cmdline of each numeric /proc entry, whose arguments are NUL-separated. A match also needs
// "pulseaudio" in that cmdline and a space or NUL right after the path, so a longer path sharing
// the prefix does not match.
pid_t TestSoundServerPid() {
    const char* server = std::getenv("PULSE_SERVER");
    if (server == nullptr || std::strncmp(server, "unix:", 5) != 0)
        return 0;
    const std::string socket = std::string("socket=") + (server + 5);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream file(entry.path() / "cmdline");
        const std::string cmdline((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
        // The socket is the end of one argument or followed by the module's next option.
        const std::size_t at = cmdline.find(socket);
        const std::size_t after = at + socket.size();
        if (cmdline.find("pulseaudio") != std::string::npos && at != std::string::npos &&
            after < cmdline.size() && (cmdline[after] == ' ' || cmdline[after] == '\0'))
            return static_cast<pid_t>(std::stoi(name));
    }
    return 0;
}

// The server counts as stalled only if SIGSTOP succeeded. The thread captures pid and time by
// value, sleeps, and then sends SIGCONT.
SoundServerStall::SoundServerStall(std::chrono::milliseconds time) {
    const pid_t pid = TestSoundServerPid();
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return;
    pid_ = pid;
    release_ = std::thread([pid, time] {
        std::this_thread::sleep_for(time);
        ::kill(pid, SIGCONT);
    });
}

// Joining waits for the release thread, so destruction blocks until the full time has passed and
// SIGCONT has been sent.
SoundServerStall::~SoundServerStall() {
    if (release_.joinable())
        release_.join();
}

// flock blocks until no other process holds this lock file. If the file cannot be opened, fd_
// stays negative and the test runs without the lock. O_CLOEXEC keeps spawned children such as
// parec from inheriting the descriptor.
SoundServerLock::SoundServerLock() {
    const std::string path = RuntimeFolder() + "/trevix-sound-tests.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0)
        ::flock(fd_, LOCK_EX);
}

SoundServerLock::~SoundServerLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

std::optional<std::uint32_t> PactlSinkVolume() {
    const CommandResult result = RunCommand("timeout 10 pactl get-sink-volume @DEFAULT_SINK@");
    if (result.status != 0)
        return std::nullopt;
    // "Volume: front-left: 32768 /  50% / -18.06 dB,   front-right: ..."
    return NumberAfter(result.output, "Volume:");
}

// Any "yes" in pactl's output counts as muted.
std::optional<bool> PactlSinkMuted() {
    const CommandResult result = RunCommand("timeout 10 pactl get-sink-mute @DEFAULT_SINK@");
    if (result.status != 0)
        return std::nullopt;
    return result.output.find("yes") != std::string::npos;
}

bool PactlSetSinkVolume(std::string_view value) {
    return RunCommand("timeout 10 pactl set-sink-volume @DEFAULT_SINK@ " + std::string(value))
               .status == 0;
}

bool PactlSetSinkMuted(bool muted) {
    return RunCommand(std::string("timeout 10 pactl set-sink-mute @DEFAULT_SINK@ ") +
                      (muted ? "1" : "0"))
               .status == 0;
}

// The old state is read in the initialiser list, before the setters run. A read that failed leaves
// its optional empty, and the destructor then leaves that setting as it is.
ScopedSinkState::ScopedSinkState(std::string_view volume, bool muted)
    : volume_(PactlSinkVolume()), muted_(PactlSinkMuted()) {
    PactlSetSinkVolume(volume);
    PactlSetSinkMuted(muted);
}

ScopedSinkState::~ScopedSinkState() {
    if (volume_)
        PactlSetSinkVolume(std::to_string(*volume_));
    if (muted_)
        PactlSetSinkMuted(*muted_);
}

// mkstemp creates the file to reserve a unique name, then closes it so parec can reopen it. On
// failure path_ stays empty and Start refuses.
MonitorRecorder::MonitorRecorder() {
    char pattern[] = "/tmp/trevix-monitor-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) {
        ::close(fd);
        path_ = pattern;
    }
}

MonitorRecorder::~MonitorRecorder() {
    Stop();
    if (!path_.empty())
        ::unlink(path_.c_str());
}

// Refuses when there is no file or parec already runs. parec's stdout is truncated into the file
// and its stderr goes to /dev/null. argv points into args, which outlives the posix_spawnp call.
bool MonitorRecorder::Start() {
    if (path_.empty() || pid_ > 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, path_.c_str(),
                                     O_WRONLY | O_TRUNC | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::string device = std::string(kTestSink) + ".monitor";
    std::vector<std::string> args{
        "parec",          "-d",          device,         "--raw",
        "--format=s16le", "--rate=8000", "--channels=1", "--latency-msec=50"};
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned = ::posix_spawnp(&pid_, "parec", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        pid_ = -1;
        return false;
    }
    // The null sink's monitor delivers silence continuously, so data flows once parec records.
    return WaitForSamples(800, std::chrono::seconds(20));
}

// Two bytes per sample. A missing or unreadable file counts as 0.
std::size_t MonitorRecorder::RecordedSamples() const {
    std::error_code error;
    const auto size = std::filesystem::file_size(path_, error);
    return error ? 0 : static_cast<std::size_t>(size / 2);
}

// Polls every 20 ms and gives up at the deadline or once no parec is running.
bool MonitorRecorder::WaitForSamples(std::size_t count, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (RecordedSamples() < count) {
        if (std::chrono::steady_clock::now() >= deadline || pid_ <= 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// SIGTERM and then waitpid reap parec, and pid_ = -1 makes a second call, such as the
// destructor's, skip this step. Bytes are combined low byte first, and an odd trailing byte is
// dropped.
std::vector<std::int16_t> MonitorRecorder::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    std::vector<std::int16_t> samples;
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

// first is the first index whose magnitude exceeds threshold, and end is one past the last such
// index. Quiet samples between them stay inside. With none found both stay 0, so Found is false.
SoundStretch FindSound(std::span<const std::int16_t> samples, int threshold) {
    SoundStretch stretch;
    bool found = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int{samples[i]}) <= threshold)
            continue;
        if (!found)
            stretch.first = i;
        found = true;
        stretch.end = i + 1;
    }
    return stretch;
}

// Zero samples are skipped, so a run through 0 counts as one crossing. n crossings give n-1 half
// periods between the first and the last, e.g. 5 crossings 40 samples apart at 8000 Hz give
// 4/2/(40/8000) = 400 Hz. Fewer than two crossings give 0.
double ZeroCrossingFrequency(std::span<const std::int16_t> samples, double rate) {
    std::size_t crossings = 0;
    int previousSign = 0;
    std::size_t firstCrossing = 0, lastCrossing = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const int sign = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
        if (sign == 0)
            continue;
        if (previousSign != 0 && sign != previousSign) {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
        previousSign = sign;
    }
    if (crossings < 2)
        return 0;
    // Two crossings per period, measured between the first and the last crossing.
    return static_cast<double>(crossings - 1) / 2.0 /
           (static_cast<double>(lastCrossing - firstCrossing) / rate);
}

// Sample i is round(amplitude·sin(2π·frequency·(offset+i)/rate)), so pieces made with offsets
// equal to the samples before them join in phase.
std::vector<std::int16_t> Tone(double frequency, double rate, std::size_t count, int amplitude,
                               std::size_t offset) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency *
                                             static_cast<double>(offset + i) / rate)));
    return samples;
}

// The old value is kept only when set, so the destructor either restores it or removes the
// variable.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name))
        previous_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

// A path whose length plus its terminating NUL exceeds sun_path leaves fd_ at -1. After bind and
// listen with a backlog of 8, connects complete, but nothing accepts or reads, so a client waits
// with no answer.
SilentSocket::SilentSocket(std::string path) : path_(std::move(path)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path_.size() >= sizeof address.sun_path)
        return;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 8) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// The socket file is unlinked so a later socket can bind the same path.
SilentSocket::~SilentSocket() {
    if (fd_ >= 0)
        ::close(fd_);
    ::unlink(path_.c_str());
}

} // namespace trevix::test
