#pragma once

#include "core/connection/client/MessageListening.h"
#include "core/connection/client/ProtobufClient.h"
#include "core/connection/pushes/ListenerArrayBuilder.h"
#include "core/connection/pushes/PushHandling.h"
#include "core/connection/pushes/PushListening.h"
#include "core/connection/pushes/PushPublishing.h"
#include "core/connection/sessions/ConnectionRoleRegistry.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Turns the server pushes of every connection into calls on the push managers. The
// listener of every connected client: it gives each push to the listeners in their
// fixed order, and each payload a listener finds to every subscribed manager that
// handles its class, in subscription order. One shared instance.
//
// A push is accepted only from a connection that may send it: the user's own data
// (contacts, profiles, groups, events, badges, meetings, external authentication)
// only from the main session; a conference's pushes from the main session or from
// that conference's own connection; pushes of any other connection (the one-shot
// connections) are dropped with a log line. The log names a payload's class and
// size, never its fields, which carry security tokens, authorisation parameters
// and session descriptions. A manager that throws is logged and the payload still
// reaches the managers after it.
class PushAggregator final : public MessageListening,
                             public PushPublishing,
                             public std::enable_shared_from_this<PushAggregator> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    static void declareInjections(platform::di::Injections<PushAggregator>& in) {
        in.property("listenersBuilder", &PushAggregator::listenersBuilder);
        in.property("connectionRoles", &PushAggregator::connectionRoles);
    }

    // The managers made when the aggregator is made, in this order; a name that no
    // class is registered under is passed over.
    static const std::vector<std::string>& managerClassNames();

    void awakeFromContainer(platform::di::Container& container);
    // Makes the managers by name from `container`, the one that made the aggregator.
    void initializeManagers(platform::di::Container& container);

    // Installs the aggregator as the client's one listener, through a push filter;
    // the client holds it weakly. Made before the client connects, so that no push
    // of its connections slips past. A missing client is a programming error
    // (std::invalid_argument "client can't be nil").
    void addClient(const std::shared_ptr<ProtobufClient>& client);
    // Takes the aggregator off the client's listener, if it is there.
    void removeClient(const std::shared_ptr<ProtobufClient>& client);

    // Held weakly; each at most once.
    void subscribe(const std::shared_ptr<PushHandling>& manager);
    void unsubscribe(const PushHandling* manager);

    // On the delivery queue of the client that received the message.
    void process(const std::shared_ptr<const OMClientMessageUp>& message,
                 const MessageOrigin& origin) override;
    // Offers the payload to the managers, whichever connection it came on.
    void publish(const std::shared_ptr<const google::protobuf::Message>& payload) override;

    const std::vector<std::shared_ptr<PushListening>>& listeners() const { return listeners_; }

    std::shared_ptr<ListenerArrayBuilder> listenersBuilder;
    std::shared_ptr<ConnectionRoleRegistry> connectionRoles;

  private:
    class OriginGate;

    // Written once, before any client is connected; only read afterwards.
    std::vector<std::shared_ptr<PushListening>> listeners_;
    std::mutex subscribersMutex_;  // guards subscribers_
    std::vector<std::weak_ptr<PushHandling>> subscribers_;
};
