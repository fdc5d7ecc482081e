#pragma once

#include "server/ConnectionFaultLog.h"
#include "server/Listener.h"
#include "server/PeerConnection.h"
#include "server/Replier.h"
#include "server/RequestJournal.h"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class OMClientMessageDown;
class OMRequest;

namespace ombrel::server {

// What a conference manager is started with.
struct ManagerSettings {
    ConnectionLimits limits;
    std::shared_ptr<ConnectionFaultLog> faults;
    std::chrono::milliseconds acceptRetryDelay{100};
    // A conference in which nobody has joined for this long ends.
    std::chrono::milliseconds unjoinedTimeout{60000};
    // Where the connections of its own listener and their requests are recorded.
    std::shared_ptr<RequestJournal> journal;
};

// The listener of one conference manager and the connections it accepted, recorded
// in the journal as they open, send requests and close: what the conferences and the
// demonstrations do alike with their connections. Lives on the server's thread, as a
// member of its manager.
class ManagerConnections {
  public:
    ManagerConnections(asio::io_context& context, Replier& replier, const ManagerSettings& settings,
                       std::string name);

    // Listens on the first free port of the range on `host`; every connection it
    // accepts then reports to `owner`, the manager that holds this. The port, or 0.
    std::uint16_t listen(const std::string& host, std::uint16_t first, std::uint16_t last,
                         std::weak_ptr<PeerConnectionListener> owner);
    // The request `message` carries, recorded; none when it carries none.
    const OMRequest* received(PeerConnection& connection, const OMClientMessageDown& message);
    // Forgets a connection that has closed.
    void closed(PeerConnection& connection);
    // Stops listening and closes every connection once what it has queued is written.
    void close();

  private:
    void accepted(asio::ip::tcp::socket socket);

    Replier& replier_;
    const ManagerSettings settings_;
    std::shared_ptr<Listener> listener_;
    std::weak_ptr<PeerConnectionListener> owner_;
    bool closed_ = false;
    std::map<std::uint64_t, std::shared_ptr<PeerConnection>> connections_;
};

}  // namespace ombrel::server
