// The local map server answering 1,000 page requests in a row over loopback, one connection
// each as the browser makes them; the counters give requests per second and the process's
// resident memory after a warm-up round and after the last round, which must not grow.
#include "mapctrl/ZVServerSock.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace trevix;

constexpr int kRequests = 1000;

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One request on a fresh connection; the bytes received until the server closed it.
std::size_t PageRequest(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::size_t received = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char chunk[16384];
        ssize_t got = 0;
        while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
            received += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return received;
}

void BM_MapServerPageRequests(benchmark::State& state) {
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (QCoreApplication::instance() == nullptr)
        app = std::make_unique<QCoreApplication>(argc, argv);

    CMapGoogle handler;
    handler.SetPage(std::string(9500, 'x')); // about the size of the map page
    CZVServerSock server(handler);
    int port = kFirstMapPort;
    if (!server.StartListening(port)) {
        state.SkipWithError("cannot listen");
        return;
    }
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nAccept: text/html\r\n\r\n";
    const std::size_t expected = kPageHeader.size() + 9500;

    std::size_t failures = 0;
    const auto round = [&](int requests) {
        std::atomic<bool> done = false;
        std::thread client([&] {
            for (int i = 0; i < requests; ++i)
                if (PageRequest(port, request) != expected)
                    ++failures;
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        client.join();
    };
    round(100); // first-use allocations of the sockets and the event loop are not growth
    QCoreApplication::processEvents();
    const long before = ResidentKiB();
    for (auto _ : state)
        round(kRequests);
    QCoreApplication::processEvents(); // deletes the last closed connections
    state.counters["requests_per_s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRequests, benchmark::Counter::kIsRate);
    state.counters["rss_before_kib"] = static_cast<double>(before);
    state.counters["rss_after_kib"] = static_cast<double>(ResidentKiB());
    state.counters["failed"] = static_cast<double>(failures);
}
BENCHMARK(BM_MapServerPageRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
