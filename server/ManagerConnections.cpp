/*
 * Accepts sockets for one manager, wraps each in a PeerConnection that reports to the owner, and
 * keeps them in a map by connection id. listen() has to come first, as it stores the owner that
 * accepted() hands to each connection. received() and closed() take what the owner passes on, and
 * close() ends all connections and turns later sockets away.
 */
#include "server/ManagerConnections.h"

#include "envelope/ClientCommon.pb.h"

#include <utility>

namespace ombrel::server {

ManagerConnections::ManagerConnections(asio::io_context& context, Replier& replier,
                                       const ManagerSettings& settings, std::string name)
    : replier_(replier),
      settings_(settings),
      listener_(std::make_shared<Listener>(context, std::move(name), settings.acceptRetryDelay)) {}

std::uint16_t ManagerConnections::listen(const std::string& host, std::uint16_t first,
                                         std::uint16_t last,
                                         std::weak_ptr<PeerConnectionListener> owner) {
    owner_ = owner;
    // The owner holds this: while it lives, so does this.
    return listener_->listen(
        host, first, last,
        [this, owner = std::move(owner)](asio::ip::tcp::socket socket) {
            // The lambda holds a bare `this`, so the lock on the owner keeps this object alive
            // through accepted(). Once the owner is gone, the socket is simply dropped.
            if (auto alive = owner.lock()) {
                accepted(std::move(socket));
            }
        },
        nullptr);
}

void ManagerConnections::accepted(asio::ip::tcp::socket socket) {
    // A socket turned away here never becomes a connection, so the journal shows neither an
    // opening nor a closing for it.
    if (closed_ || replier_.script()->refusesConnections()) {
        asio::error_code ignored;
        socket.close(ignored);
        return;
    }
    auto connection =
        std::make_shared<PeerConnection>(std::move(socket), settings_.limits, settings_.faults);
    connections_[connection->id()] = connection;
    // Recorded before start(), so that the opening precedes whatever the connection goes on to
    // report.
    if (settings_.journal) {
        settings_.journal->connectionOpened(connection->id());
    }
    connection->start(owner_);
}

const OMRequest* ManagerConnections::received(PeerConnection& connection,
                                              const OMClientMessageDown& message) {
    if (!message.has_request()) {
        return nullptr;
    }
    if (settings_.journal) {
        settings_.journal->requestReceived(connection.id(), Replier::requestKind(message.request()),
                                           message.request());
    }
    // Points into `message`, so it is valid only as long as the message is.
    return &message.request();
}

void ManagerConnections::closed(PeerConnection& connection) {
    // erase() returns 0 for a connection close() has already taken out, which keeps its closing
    // from being recorded twice.
    if (connections_.erase(connection.id()) != 0 && settings_.journal) {
        settings_.journal->connectionClosed(connection.id());
    }
}

void ManagerConnections::close() {
    closed_ = true;
    listener_->close();
    // Moved out first, so that a closed() call made during the loop finds nothing to erase and
    // cannot disturb the iteration.
    auto connections = std::move(connections_);
    for (auto& [id, connection] : connections) {
        if (settings_.journal) {
            settings_.journal->connectionClosed(id);
        }
        connection->closeAfterWrites();
    }
}

}  // namespace ombrel::server
