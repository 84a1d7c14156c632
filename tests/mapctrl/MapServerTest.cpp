// The map server over real loopback sockets: port choice, one request per connection, and
// clients that would hold the one connection for ever.
#include "mapctrl/ZVServerSock.h"

#include "tests/support/QtApplication.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace trevix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using test::QtApplication;

// A blocking client socket on the loopback address.
class Client {
public:
    // The 10 s receive timeout makes recv fail instead of hanging on a server that neither answers
    // nor closes. The result of connect is only recorded, so each test checks replies instead.
    explicit Client(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool Connected() const { return connected_; }
    // MSG_NOSIGNAL turns a write to a connection the server has already closed into an error
    // instead of SIGPIPE.
    void Send(std::string_view bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Everything until the server closes (or resets) the connection; closed tells which.
    std::string ReceiveAll(bool* closed = nullptr) {
        std::string bytes;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
            if (got > 0) {
                bytes.append(chunk, static_cast<std::size_t>(got));
                continue;
            }
            if (closed)
                *closed = got == 0 || errno == ECONNRESET;
            return bytes;
        }
    }

private:
    int fd_;
    bool connected_ = false;
};

// Counts seeks and keeps the last frame index, so a test can tell how many position requests got
// past the server's checks.
struct CountingSink final : IMapPositionSink {
    std::atomic<int> seeks = 0;
    std::atomic<int> lastFrame = -1;
    void GotoVideo(std::int32_t, std::int32_t frmIdx) override {
        lastFrame = frmIdx;
        ++seeks;
    }
    bool IsPageReady() const override { return false; }
    bool UpdateMap() override { return true; }
    void NoData() override {}
};

class MapServerTest : public ::testing::Test {
protected:
    MapServerTest() {
        handler_.SetPage("<html>map</html>");
        handler_.SetPositionSink(&sink_);
    }
    void Start() {
        // Ports away from the viewer's own, taken from the system so parallel tests differ.
        QTcpServer free;
        // Port 0 lets the system pick a free port; closing the probe releases it just before the
        // server takes it.
        ASSERT_TRUE(free.listen(QHostAddress::LocalHost, 0));
        port_ = free.serverPort();
        free.close();
        ASSERT_TRUE(server_.StartListening(port_));
    }
    // Runs work on a thread of its own while this thread serves; false on a time-out.
    bool RunClient(const std::function<void()>& work, std::chrono::seconds timeout = 15s) {
        std::atomic<bool> done = false;
        std::thread thread([&] {
            work();
            done = true;
        });
        const auto deadline = Clock::now() + timeout;
        while (!done && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread.join();
        return done;
    }
    std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

    QtApplication app_;
    CountingSink sink_;
    CMapGoogle handler_;
    CZVServerSock server_{handler_};
    int port_ = 0;
};

TEST_F(MapServerTest, TakenPortMakesTheServerProbeTheNext) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
    int port = other.serverPort();
    const int taken = port;
    // StartListening takes the port by reference and moves it upward past the one already taken.
    // The chosen port must stay within kMapPortCount of the starting port.
    ASSERT_TRUE(server_.StartListening(port));
    EXPECT_GT(port, taken);
    EXPECT_LT(port, taken + kMapPortCount);
    EXPECT_TRUE(server_.IsListening());
}

// The silent and slow clients connect before the good one and each holds the connection until cut
// off, so the page arrives only after two timeouts. The slow writer needs 14 × 250 ms = 3.5 s for
// its line, and even that lacks the blank line ending a request.
TEST_F(MapServerTest, SilentAndSlowClientsAreCutOffAndTheNextIsServed) {
    Start();
    std::string silentReply = "unset", slowReply = "unset", page;
    bool silentClosed = false, slowClosed = false;
    std::chrono::milliseconds pageAfter{};
    ASSERT_TRUE(RunClient([&] {
        const auto start = Clock::now();
        Client silent(port_);
        Client slow(port_);
        std::thread slowWriter([&] {
            // One byte every quarter second: never a whole request within the time-out.
            for (const char c : std::string_view("GET / HTTP/1.1")) {
                slow.Send(std::string_view(&c, 1));
                std::this_thread::sleep_for(250ms);
            }
        });
        Client good(port_);
        good.Send("GET / HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n");
        page = good.ReceiveAll();
        pageAfter = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // Read only after the page, so it shows the server closed this connection without
        // replying.
        silentReply = silent.ReceiveAll(&silentClosed);
        slowReply = slow.ReceiveAll(&slowClosed);
        slowWriter.join();
    }));
    EXPECT_EQ(page, std::string(kPageHeader) + "<html>map</html>");
    EXPECT_TRUE(silentClosed);
    EXPECT_TRUE(slowClosed);
    EXPECT_EQ(silentReply, "");
    EXPECT_EQ(slowReply, "");
    // Each of the two held the connection for its time-out, no longer.
    EXPECT_GE(pageAfter.count(), 2 * kMapConnectionTimeoutMs - 200);
    EXPECT_LT(pageAfter.count(), 2 * kMapConnectionTimeoutMs + 1500);
}

TEST_F(MapServerTest, OddRequestsGetNothingAndAClosedConnection) {
    Start();
    struct Case {
        std::string request;
        std::string reply = "unset";
        bool closed = false;
    };
    // In order: newlines only, a foreign Host, an unknown host name on a position request, an
    // unknown path, and a valid position request with a 20000-byte header.
    std::vector<Case> cases = {
        {"\n\n\n\n\n\n"},
        {"GET / HTTP/1.1\r\nHost: 192.168.1.20:" + std::to_string(port_) + "\r\n\r\n"},
        {"GET /POSITION/1/2/3/4/ HTTP/1.1\r\nHost: rebind.example:" + std::to_string(port_) +
         "\r\n\r\n"},
        {"GET /favicon.ico HTTP/1.1\r\nHost: " + Host() + "\r\n\r\n"},
        {"GET /POSITION/35.5/139.25/2/480/ HTTP/1.1\r\nHost: " + Host() +
         "\r\nX-Pad: " + std::string(20000, 'a') + "\r\n\r\n"},
    };
    ASSERT_TRUE(RunClient([&] {
        for (Case& one : cases) {
            Client client(port_);
            client.Send(one.request);
            one.reply = client.ReceiveAll(&one.closed);
        }
    }));
    for (const Case& one : cases) {
        EXPECT_EQ(one.reply, "") << one.request.substr(0, 60);
        EXPECT_TRUE(one.closed) << one.request.substr(0, 60);
    }
    // Only the last case reaches the sink. The position request with a wrong Host is dropped,
    // while the long header still lets frame 480 through, yet with no reply.
    EXPECT_EQ(sink_.seeks, 1);
    EXPECT_EQ(sink_.lastFrame, 480);
}

} // namespace
} // namespace trevix
