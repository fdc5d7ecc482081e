/*
 * Routes server pushes in two stages. process() looks up the role of the connection a message came
 * on and gives the push to each listener together with an OriginGate. A payload the listener
 * publishes passes the gate, which checks it against the listener's scope, and goes on to the
 * aggregator's own publish(), which offers it to the subscribed managers. The listener list is
 * filled before the managers are made and is then read without a lock; subscribers_ can change
 * while pushes arrive and has its own mutex.
 */
#include "core/connection/pushes/PushAggregator.h"

#include "core/connection/client/PushFilter.h"
#include "platform/di/ContainerError.h"
#include "platform/di/Object.h"
#include "platform/log/Log.h"
#include "toolkit/KTGUID.h"

#include <google/protobuf/descriptor.h>

#include <exception>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::string_view kLogTag = "PushAggregator";

std::string describeIdentity(const google::protobuf::Message& message) {
    std::ostringstream text;
    text << message.GetDescriptor()->name() << " (" << static_cast<const void*>(&message) << ")";
    return text.str();
}

// The conference a payload names in its conference_id field, if it has one.
std::optional<KTGUID> conferenceNamedBy(const google::protobuf::Message& payload) {
    const auto* field = payload.GetDescriptor()->FindFieldByName("conference_id");
    // Protobuf reflection aborts the process when GetStringReference meets a repeated field or one
    // that holds no string or bytes, so the shape is checked first.
    if (field == nullptr || field->type() != google::protobuf::FieldDescriptor::TYPE_BYTES ||
        field->is_repeated()) {
        return std::nullopt;
    }
    std::string scratch;
    const std::string& bytes =
        payload.GetReflection()->GetStringReference(payload, field, &scratch);
    return KTGUID::guidWithData(bytes);
}

}  // namespace

// Passes a listener's payload on only when the connection may send it.
class PushAggregator::OriginGate final : public PushPublishing {
  public:
    OriginGate(PushAggregator& aggregator, std::optional<ConnectionRoleRegistry::Entry> role,
               PushScope scope)
        : aggregator_(aggregator), role_(role), scope_(scope) {}

    void publish(const std::shared_ptr<const google::protobuf::Message>& payload) override {
        if (accepted(*payload)) {
            aggregator_.publish(payload);
        } else {
            platform::log::warning(kLogTag, "Dropped push " + payload->GetDescriptor()->name() +
                                                ": not expected on the connection it came on");
        }
    }

  private:
    // The main session passes with every scope. For another connection whose entry holds
    // conference A, an Account payload is refused, an Any payload passes, and a Conference payload
    // passes when it names A or no conference but is refused when it names B.
    bool accepted(const google::protobuf::Message& payload) const {
        if (!role_) {
            return false;
        }
        if (role_->role == ConnectionRoleRegistry::Role::Main) {
            return true;
        }
        switch (scope_) {
            case PushScope::Account:
                return false;
            case PushScope::Any:
                return true;
            case PushScope::Conference: {
                // A conference push that names no conference can only be about the
                // conference of its own connection.
                std::optional<KTGUID> named = conferenceNamedBy(payload);
                return !named || *named == role_->conferenceId;
            }
        }
        // A scope value without a case above is refused.
        return false;
    }

    PushAggregator& aggregator_;
    std::optional<ConnectionRoleRegistry::Entry> role_;
    PushScope scope_;
};

const std::vector<std::string>& PushAggregator::managerClassNames() {
    static const std::vector<std::string> names{
        "BadgeManager",   "ContactManager", "ActivityManager", "ErrorManager",
        "EventManager",   "GroupManager",   "UserManager",     "ConferenceManager",
        "WhisperManager", "LoginManager",   "MeetingManager",
    };
    return names;
}

void PushAggregator::awakeFromContainer(platform::di::Container& container) {
    if (listenersBuilder) {
        // Copies the pointers, not the listeners. Without a builder the list stays empty and
        // process() reaches no listener.
        listeners_ = listenersBuilder->listenersArray();
    }
    initializeManagers(container);
}

void PushAggregator::initializeManagers(platform::di::Container& container) {
    for (const std::string& name : managerClassNames()) {
        // Each manager subscribes itself once the container has filled its properties.
        try {
            // The object is only tested for null and not kept. subscribers_ holds managers weakly
            // too, so something other than the aggregator must keep each one alive.
            if (!container.objectNamed<platform::di::Object>(name)) {
                platform::log::debug(kLogTag, "No manager named " + name);
            }
        } catch (const platform::di::CycleError&) {
            // This aggregator was made for that manager's own needs (a screen may reach
            // the conference manager first): it subscribes itself once it is made.
        }
    }
}

void PushAggregator::addClient(const std::shared_ptr<ProtobufClient>& client) {
    if (!client) {
        throw std::invalid_argument("client can't be nil");
    }
    client->addListener(weak_from_this(), std::make_unique<PushFilter>());
}

void PushAggregator::removeClient(const std::shared_ptr<ProtobufClient>& client) {
    if (!client) {
        throw std::invalid_argument("client can't be nil");
    }
    client->removeListener(this);
}

void PushAggregator::subscribe(const std::shared_ptr<PushHandling>& manager) {
    if (!manager) {
        return;
    }
    std::lock_guard lock(subscribersMutex_);
    // An expired entry locks to null and cannot match the live manager. Such entries stay in the
    // list until unsubscribe() sweeps them out; publish() skips them.
    for (const auto& subscriber : subscribers_) {
        if (subscriber.lock() == manager) {
            return;
        }
    }
    subscribers_.push_back(manager);
}

void PushAggregator::unsubscribe(const PushHandling* manager) {
    std::lock_guard lock(subscribersMutex_);
    // Expired entries go as well. A manager that calls this from its destructor can no longer be
    // locked, so it is the sweep and not the pointer comparison that removes it.
    std::erase_if(subscribers_, [manager](const std::weak_ptr<PushHandling>& subscriber) {
        auto held = subscriber.lock();
        return !held || held.get() == manager;
    });
}

void PushAggregator::process(const std::shared_ptr<const OMClientMessageUp>& message,
                             const MessageOrigin& origin) {
    if (!message || !message->hasPushUp()) {
        return;
    }
    // Shares ownership of the whole message while pointing at the push inside it: nothing is
    // copied, and the envelope lives as long as a listener holds the push.
    std::shared_ptr<const OMPushUp> push(message, &message->pushUp());
    platform::log::info(kLogTag, "Received push: " + describeIdentity(*push) +
                                     ". Trying to propagate to: " +
                                     std::to_string(listeners_.size()) + " listener(s)");
    platform::log::info(kLogTag, "Push class: " + push->GetDescriptor()->name());
    // Looked up once per push, so all listeners are judged by the same role. Without a registry
    // the role stays empty and the push is dropped.
    std::optional<ConnectionRoleRegistry::Entry> role;
    if (connectionRoles) {
        role = connectionRoles->roleOfConnection(origin.connectionId);
    }
    if (!role) {
        platform::log::warning(kLogTag, "Push on connection " +
                                            std::to_string(origin.connectionId) +
                                            " dropped: the connection is not a session's");
        return;
    }
    for (const auto& listener : listeners_) {
        // One gate per listener, because the scope is the listener's. It lives on the stack, so a
        // listener has to publish within handlePush and must not keep the reference.
        OriginGate gate(*this, role, listener->scope());
        listener->handlePush(push, gate);
    }
}

void PushAggregator::publish(const std::shared_ptr<const google::protobuf::Message>& payload) {
    std::vector<std::weak_ptr<PushHandling>> subscribers;
    {
        std::lock_guard lock(subscribersMutex_);
        // Managers are called from this copy without the lock, so a handler can subscribe or
        // unsubscribe without a deadlock. A manager added meanwhile gets only later payloads; one
        // removed meanwhile may still get this one.
        subscribers = subscribers_;
    }
    const std::string& className = payload->GetDescriptor()->name();
    platform::log::info(kLogTag, "Received push(" + className +
                                     "): " + std::to_string(payload->ByteSizeLong()) + " bytes");
    for (const auto& subscriber : subscribers) {
        // The strong pointer keeps the manager alive until its handle() has returned.
        auto manager = subscriber.lock();
        if (!manager) {
            continue;
        }
        // Inside the loop and around canHandleType too, so a std::exception costs only the manager
        // that threw it its delivery.
        try {
            if (manager->canHandleType(className)) {
                const auto& handler = *manager;
                platform::log::info(kLogTag,
                                    "Publishing it to: " + platform::di::typeName(typeid(handler)));
                manager->handle(payload);
            }
        } catch (const std::exception& failure) {
            platform::log::error(kLogTag,
                                 "A manager failed on " + className + ": " + failure.what());
        }
    }
}
