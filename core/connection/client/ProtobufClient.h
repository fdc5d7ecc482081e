#pragma once

#include "core/connection/client/ClientMessageBuilder.h"
#include "core/connection/client/MessageCollector.h"
#include "core/connection/client/MessageFiltering.h"
#include "core/connection/client/MessageListenerWrapper.h"
#include "core/connection/client/MessageListening.h"
#include "core/connection/client/ProtobufClientDelegate.h"
#include "core/connection/framing/ConnectionConfiguration.h"
#include "core/connection/framing/ProtobufConnection.h"
#include "core/connection/framing/ProtobufConnectionDelegate.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/error/Error.h"
#include "platform/runloop/SerialQueue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// What the rest of the client holds for one connection: connects it, writes
// requests and client pushes, and routes every server message, first to the
// collectors of the waiting requests (on the reading thread), then to its one
// listener on a serial delivery queue of its own, in arrival order.
//
// A close of the connection by the peer or the network ends every waiting
// request at once; requests made while no connection is up end at once too.
class ProtobufClient : public ProtobufConnectionDelegate,
                       public std::enable_shared_from_this<ProtobufClient> {
  public:
    using ConnectionFactory =
        std::function<std::shared_ptr<ProtobufConnection>(const ConnectionConfiguration&)>;

    // `connectionFactory` makes a connection per connect (by default a plain one);
    // `aggregator`, when given, is installed as listener of server pushes before
    // each connect, so that no push is missed.
    static std::shared_ptr<ProtobufClient> create(ConnectionFactory connectionFactory = {},
                                                  std::weak_ptr<MessageListening> aggregator = {},
                                                  std::size_t maximumFrameSize = 64 * 1024 * 1024);
    ~ProtobufClient() override;
    ProtobufClient(const ProtobufClient&) = delete;
    ProtobufClient& operator=(const ProtobufClient&) = delete;

    // Closes the previous connection, if any, then connects a new one and waits
    // for it; success leaves `error` untouched.
    void connect(const ConnectionConfiguration& configuration, platform::Error* error);
    bool connected() const;
    // The id of the current connection (MessageOrigin), made at each connect; 0 before
    // the first and after a disconnect.
    std::uint64_t connectionId() const;
    // Ends every waiting request, closes and drops the connection. The client can
    // connect again.
    void disconnect();

    // Nothing is sent while no connection is there.
    void writeRequest(const OMRequest& request);
    void writePush(const OMPushDown& push);

    // The one listener, replacing any other; held weakly.
    void addListener(std::weak_ptr<MessageListening> listener,
                     std::unique_ptr<MessageFiltering> filter);
    void removeListener(const MessageListening* listener);

    // A collector made while the connection is down is stopped at once.
    std::shared_ptr<MessageCollector> createCollector(std::unique_ptr<MessageFiltering> filter);
    void removeCollector(const std::shared_ptr<MessageCollector>& collector);
    std::size_t collectorCount() const;

    void setDelegate(std::weak_ptr<ProtobufClientDelegate> delegate);

    // ProtobufConnectionDelegate
    void protobufConnectionDidReceiveMessage(
        ProtobufConnection& connection,
        const std::shared_ptr<const OMClientMessageUp>& message) override;
    void protobufConnectionDidDisconnectWithError(ProtobufConnection& connection,
                                                  const platform::Error& error) override;

  private:
    ProtobufClient(ConnectionFactory connectionFactory, std::weak_ptr<MessageListening> aggregator);
    void stopCollectors();
    std::shared_ptr<ProtobufConnection> currentConnection() const;
    void deliverToListeners(const std::shared_ptr<const OMClientMessageUp>& message,
                            const MessageOrigin& origin);

    const ConnectionFactory connectionFactory_;
    const std::weak_ptr<MessageListening> aggregator_;
    platform::SerialQueue operationQueue_;

    mutable std::mutex collectorsMutex_;  // guards the two members below
    std::vector<std::shared_ptr<MessageCollector>> collectors_;
    // False from a close until the next successful connect: new collectors stop at once.
    bool acceptingRequests_ = false;

    mutable std::mutex mutex_;  // guards the members below
    std::shared_ptr<ProtobufConnection> protobufConnection_;
    std::shared_ptr<const MessageListenerWrapper> listener_;
    std::weak_ptr<ProtobufClientDelegate> delegate_;
};
