// The local map server's sockets: a listener on 127.0.0.1 and its one connection object, which
// takes the accepted connections one at a time. A connection carries one request: the answer
// (or nothing) is sent and the connection is closed. A client that does not finish its request,
// or does not take the answer, within kMapConnectionTimeoutMs is cut off so the next is served.
// Runs on the thread that creates it, through that thread's event loop.
#pragma once

#include "mapctrl/MapGoogle.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

namespace trevix {

inline constexpr int kFirstMapPort = 9865;
inline constexpr int kMapPortCount = 10;
inline constexpr int kMapConnectionTimeoutMs = 2000;

// The first of kMapPortCount ports from start on that no other listener holds (tried on all
// local IPv4 addresses), with the trace line "Port : %d"; start itself when all are taken.
int ProbeMapPort(int start);

class CZVClientSock {
public:
    using Buffer = std::array<char, kMapBufferSize>;

    explicit CZVClientSock(CMapGoogle& handler);
    ~CZVClientSock();
    CZVClientSock(const CZVClientSock&) = delete;
    CZVClientSock& operator=(const CZVClientSock&) = delete;

    bool IsBusy() const { return !socket_.isNull(); }
    // Takes an accepted connection (its parent keeps owning it); closed() runs once it is gone.
    void Attach(QTcpSocket* socket, std::function<void()> closed);

private:
    void OnReceive();
    void Respond();
    void Finish();

    CMapGoogle& handler_;
    const std::unique_ptr<Buffer> receive_;
    const std::unique_ptr<Buffer> response_;
    std::size_t received_ = 0;
    bool answered_ = false;
    QPointer<QTcpSocket> socket_;
    std::function<void()> closed_;
    QTimer deadline_;
};

class CZVServerSock {
public:
    explicit CZVServerSock(CMapGoogle& handler);
    ~CZVServerSock();
    CZVServerSock(const CZVServerSock&) = delete;
    CZVServerSock& operator=(const CZVServerSock&) = delete;

    // Probes from port on (ProbeMapPort), stores the port chosen in port and in the handler, and
    // listens on 127.0.0.1 with a backlog of 5. False when listening fails.
    bool StartListening(int& port);
    bool IsListening() const { return server_.isListening(); }

private:
    void OnAccept();

    CMapGoogle& handler_;
    QTcpServer server_; // owns the accepted sockets, so it is destroyed after the connection
    CZVClientSock client_;
};

} // namespace trevix
