/*
 * Tests the trace channel. BuildRecord lays a level, an app name, a location made from the line
 * and file name, a message and an extra text into a fixed-size record of UTF-16 units at set
 * offsets, and DecodeRecord reads them back. TRACE formats printf-style text and sends one record
 * as a datagram to a Unix socket. SocketPath derives that socket's path from XDG_RUNTIME_DIR.
 * TraceListener binds that path so the tests can receive what is sent.
 */
#include "platform/TraceLog.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace trevix;

namespace {

// Reads the little-endian 16-bit unit at a byte offset, low byte first.
std::uint16_t Unit(const trace::Record& record, std::size_t offset) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(record[offset]) |
                                      std::to_integer<unsigned>(record[offset + 1]) << 8);
}

// Binds the trace socket in a private runtime folder for the life of the object.
class TraceListener {
public:
    // The variable is set before SocketPath is asked, so the listener binds the same path the
    // sender will use.
    TraceListener() {
        ::setenv("XDG_RUNTIME_DIR", dir_.Str().c_str(), 1);
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = trace::SocketPath();
        // The zero-initialised address keeps the last byte of sun_path zero, so an overlong path
        // is cut rather than left unterminated.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // A two-second receive time-out lets Receive return 0 instead of blocking when nothing
        // arrives.
        const timeval timeout{2, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~TraceListener() {
        ::close(fd_);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    bool Bound() const { return bound_; }
    // Size of the next datagram (0 on time-out) and its record; a longer datagram shows as
    // a size above the record's.
    std::size_t Receive(trace::Record& record) {
        // recv cuts a longer datagram to the buffer, so any longer datagram is reported as
        // record.size() + 1.
        std::vector<std::byte> buffer(record.size() + 1);
        const auto got = ::recv(fd_, buffer.data(), buffer.size(), 0);
        std::copy_n(buffer.begin(), record.size(), record.begin());
        // recv gives -1 on time-out or error, which is reported as 0.
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }

private:
    test::TempDir dir_;
    int fd_ = -1;
    bool bound_ = false;
};

} // namespace

TEST(TraceRecord, FieldsLieAtTheirOffsetsAsUtf16) {
    // The fields are level, line, file path and extra text. A null extra decodes as an empty
    // string.
    const TraceSite site{0, 700, "/src/catalogue/MgrDBSearch.cpp", nullptr};
    const trace::Record record = trace::BuildRecord(site, "Größe");
    EXPECT_EQ(record.size(), 12292u);
    EXPECT_EQ(Unit(record, 0), 0);
    EXPECT_EQ(Unit(record, trace::kAppNameOffset), 'T');
    EXPECT_EQ(Unit(record, trace::kLocationOffset), '7');
    // In Größe, ö is the third character, so it sits at byte 4 because each character takes two
    // bytes.
    EXPECT_EQ(Unit(record, trace::kMessageOffset + 4), 0x00F6); // ö as one UTF-16 unit
    const auto decoded = trace::DecodeRecord(record);
    EXPECT_EQ(decoded.appName, "Trevix");
    // Only the file name of the path is kept, written as ./name after the line number.
    EXPECT_EQ(decoded.location, "700 line in ./MgrDBSearch.cpp");
    EXPECT_EQ(decoded.message, "Größe");
    EXPECT_EQ(decoded.extra, "");
    // Everything after the message terminator is zero.
    for (std::size_t i = trace::kMessageOffset + 2 * 5; i < trace::kExtraOffset; ++i)
        ASSERT_EQ(std::to_integer<int>(record[i]), 0) << i;
}

TEST(TraceRecord, LongTextsAreCutToTheirLimits) {
    // The path is 1 + 600 + 4 = 605 characters, more than the 511 that are kept.
    const std::string longPath = "/" + std::string(600, 'p') + ".cpp";
    const TraceSite site{3, 1, longPath.c_str(), "x"};
    const auto decoded = trace::DecodeRecord(trace::BuildRecord(site, std::string(3000, 'm')));
    EXPECT_EQ(decoded.level, 3);
    // The 3000 message characters are cut to 1024.
    EXPECT_EQ(decoded.message.size(), 1024u);
    // The path is cut to 511 characters before it is placed in the location text.
    EXPECT_EQ(decoded.location.size(), std::string("1 line in ").size() + 511);
    EXPECT_EQ(decoded.extra, "x");
}

TEST(TraceChannel, DeliversOneRecordPerCallToABoundListener) {
    TraceListener listener;
    ASSERT_TRUE(listener.Bound());
    // The arguments are applied as in printf, so the decoded message shows the numbers.
    TRACE("Windows Ver : %d.%d", 6, 1);
    trace::Record record{};
    // Exactly kRecordSize bytes arrive, neither longer nor split, so each call sends one datagram.
    ASSERT_EQ(listener.Receive(record), trace::kRecordSize);
    const auto decoded = trace::DecodeRecord(record);
    EXPECT_EQ(decoded.message, "Windows Ver : 6.1");
    // The location must end with this test's own file name, so the macro records the caller's
    // file.
    EXPECT_EQ(decoded.location.rfind(" line in ./TraceLogTest.cpp"),
              decoded.location.size() - std::string(" line in ./TraceLogTest.cpp").size());
}

TEST(TraceChannel, FormattedMessageIsCutAt1024Characters) {
    TraceListener listener;
    ASSERT_TRUE(listener.Bound());
    const std::string text(1500, 'a');
    // Passing the text through %s tests the cut on the formatted result, not on the format string.
    TRACE("%s", text.c_str());
    trace::Record record{};
    ASSERT_EQ(listener.Receive(record), trace::kRecordSize);
    EXPECT_EQ(trace::DecodeRecord(record).message, std::string(1024, 'a'));
}

TEST(TraceChannel, WithoutListenerNothingIsSentAndNothingWaits) {
    test::TempDir dir;
    ::setenv("XDG_RUNTIME_DIR", dir.Str().c_str(), 1);
    TRACE("nobody listens %d", 1);
    // No listener bound the path, so no socket file exists and the call still returned.
    EXPECT_FALSE(std::filesystem::exists(trace::SocketPath()));
    ::unsetenv("XDG_RUNTIME_DIR");
    // Without XDG_RUNTIME_DIR the path falls back to /tmp and carries the user id.
    EXPECT_EQ(trace::SocketPath(), "/tmp/trevix-trace-" + std::to_string(::getuid()) + ".sock");
}

TEST(TraceChannel, CallsFromManyThreadsEachArriveWhole) {
    TraceListener listener;
    ASSERT_TRUE(listener.Bound());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] { TRACE("thread %d", t); });
    for (auto& thread : threads)
        thread.join();
    std::vector<std::string> messages;
    for (int i = 0; i < 4; ++i) {
        trace::Record record{};
        ASSERT_EQ(listener.Receive(record), trace::kRecordSize);
        messages.push_back(trace::DecodeRecord(record).message);
    }
    // The threads finish in any order, so the messages are sorted before they are compared.
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{"thread 0", "thread 1", "thread 2", "thread 3"}));
}
