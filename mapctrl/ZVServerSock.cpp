#include "mapctrl/ZVServerSock.h"

#include "platform/TraceLog.h"

#include <QHostAddress>

#include <algorithm>
#include <string_view>
#include <utility>

namespace trevix {
namespace {

// A request is complete at its first empty line (a request of line feeds only is complete
// too, and malformed); a full buffer is taken as it is.
bool RequestComplete(std::string_view received) {
    return received.size() >= kMaxMapRequestBytes ||
           received.find("\n\n") != std::string_view::npos ||
           received.find("\n\r\n") != std::string_view::npos;
}

} // namespace

int ProbeMapPort(int start) {
    int candidate = start;
    for (int attempt = 0; attempt < kMapPortCount; ++attempt) {
        QTcpServer probe;
        if (probe.listen(QHostAddress::AnyIPv4, static_cast<quint16>(candidate)) ||
            probe.serverError() != QAbstractSocket::AddressInUseError)
            break;
        ++candidate;
    }
    TRACE("Port : %d", candidate);
    return candidate < start + kMapPortCount ? candidate : start;
}

CZVClientSock::CZVClientSock(CMapGoogle& handler)
    : handler_(handler), receive_(std::make_unique<Buffer>()),
      response_(std::make_unique<Buffer>()) {
    deadline_.setSingleShot(true);
    QObject::connect(&deadline_, &QTimer::timeout, &deadline_, [this] { Finish(); });
}

CZVClientSock::~CZVClientSock() {
    if (socket_) {
        socket_->disconnect();
        socket_->abort();
        delete socket_.data();
    }
}

void CZVClientSock::Attach(QTcpSocket* socket, std::function<void()> closed) {
    socket_ = socket;
    closed_ = std::move(closed);
    received_ = 0;
    answered_ = false;
    receive_->fill('\0');
    response_->fill('\0');
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this] { OnReceive(); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this] { Finish(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, [this] {
        if (socket_ && socket_->state() == QAbstractSocket::UnconnectedState)
            Finish();
    });
    deadline_.start(kMapConnectionTimeoutMs);
    if (socket->bytesAvailable() > 0)
        OnReceive();
}

void CZVClientSock::OnReceive() {
    if (!socket_ || answered_) {
        if (socket_)
            socket_->readAll(); // a request is answered once; what follows is dropped
        return;
    }
    const qint64 room = static_cast<qint64>(kMaxMapRequestBytes - received_);
    const qint64 got = socket_->read(receive_->data() + received_, room);
    if (got > 0)
        received_ += static_cast<std::size_t>(got);
    if (RequestComplete(std::string_view(receive_->data(), received_)))
        Respond();
}

void CZVClientSock::Respond() {
    answered_ = true;
    TRACE("receive");
    QTcpSocket* const socket = socket_.data();
    const int length =
        handler_.ProcessRequest(std::string_view(receive_->data(), received_), *response_);
    // A click runs the seek and the map calls first; should they run the event loop, the
    // connection may already have timed out and gone.
    if (socket_ != socket)
        return;
    if (length > 0) {
        socket->write(response_->data(), length);
        const std::span<const char> body = handler_.PendingBody();
        if (!body.empty())
            socket->write(body.data(), static_cast<qint64>(body.size()));
    }
    // The answer (if any) goes out before the close; a client that does not take it within
    // the time-out is cut off.
    deadline_.start(kMapConnectionTimeoutMs);
    socket->disconnectFromHost();
    if (socket_ == socket && socket->state() == QAbstractSocket::UnconnectedState)
        Finish();
}

void CZVClientSock::Finish() {
    deadline_.stop();
    if (!socket_)
        return;
    QTcpSocket* socket = socket_.data();
    socket_ = nullptr;
    socket->disconnect();
    socket->abort();
    socket->deleteLater();
    if (const auto closed = std::exchange(closed_, nullptr))
        closed();
}

CZVServerSock::CZVServerSock(CMapGoogle& handler) : handler_(handler), client_(handler) {
    server_.setMaxPendingConnections(5);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { OnAccept(); });
}

CZVServerSock::~CZVServerSock() = default;

bool CZVServerSock::StartListening(int& port) {
    port = ProbeMapPort(port);
    handler_.SetServerPort(port);
    server_.setListenBacklogSize(5);
    return server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port));
}

void CZVServerSock::OnAccept() {
    while (!client_.IsBusy() && server_.hasPendingConnections())
        client_.Attach(server_.nextPendingConnection(), [this] { OnAccept(); });
}

} // namespace trevix
