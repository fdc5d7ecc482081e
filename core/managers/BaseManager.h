#pragma once

#include "core/connection/events/MainQueueEventFollower.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/pushes/PushHandlerBase.h"
#include "core/managers/ManagerDelegates.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/di/Object.h"
#include "toolkit/KTEvent.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

// The base of every manager: the object that applies one family of server pushes
// to the business objects and repositories and tells the screens that observe it.
//
// At its set-up (the container's, once the aggregator and the bus are filled in)
// a manager names its push classes (declarePushHandlers), subscribes to the push
// aggregator and follows the bus events it names (followedEventTypes). Each
// accepted push runs the manager's "handle<class name>" method on the main thread,
// in the order the pushes were published. Bus events reach eventBus() on the main
// thread too, in publication order, never on the publisher's thread: a manager
// that empties its repositories when the main connection closes does so where the
// screens read them, and its observers hear of it there.
//
// One shared instance of each manager, found by its class name by the aggregator.
// A manager with set-up of its own defines awakeFromContainer and calls this one
// first.
class BaseManager : public PushHandlerBase,
                    public KTEventBusDelegate,
                    public platform::di::Object,
                    public std::enable_shared_from_this<BaseManager> {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    static void declareInjections(platform::di::Injections<BaseManager>& in) {
        in.property("aggregator", &BaseManager::aggregator);
        in.property("eventBus", &BaseManager::bus);
    }

    BaseManager() = default;
    BaseManager(const BaseManager&) = delete;
    BaseManager& operator=(const BaseManager&) = delete;
    ~BaseManager() override;

    void awakeFromContainer();

    // The event types (event class names) the manager follows. A subclass takes its
    // base's list and appends its own.
    virtual std::vector<std::string> followedEventTypes() const { return {}; }
    // A followed event, on the main thread. The base does nothing.
    void eventBus(KTEventBus& eventBus, const std::shared_ptr<const KTEvent>& event) override;

    // Follows, or stops following, the types of followedEventTypes on the bus.
    void registerAtEventBus();
    void unregisterFromEventBus();

    std::shared_ptr<PushAggregator> aggregator;
    std::shared_ptr<KTEventBus> bus;

  protected:
    // Names the push classes and their methods, with handles(); called once, at
    // the set-up, before the manager subscribes.
    virtual void declarePushHandlers() {}

    // Runs `handler` for every payload of class Payload, on the main thread, as
    // long as the manager exists:
    //   handles(&ContactManager::handleOMOwnContactRemovedPushUp);
    template <typename Payload, typename Manager>
    void handles(void (Manager::*handler)(const Payload&));

  private:
    std::shared_ptr<MainQueueEventFollower> follower_;
    std::vector<std::string> followedTypes_;  // as registered, for the unregistration
};

// A manager whose observers take the delegate interface `Delegate` (the manager's
// "…ManagerDelegate"). The observers are held weakly, each once.
template <typename Delegate>
class ManagerWithDelegates : public BaseManager {
  public:
    void addDelegate(const std::weak_ptr<Delegate>& delegate) { delegates_.add(delegate); }
    void removeDelegate(const Delegate* delegate) { delegates_.remove(delegate); }
    // The observers still alive, in the order they were added.
    std::vector<std::shared_ptr<Delegate>> delegates() const { return delegates_.live(); }

  protected:
    // Calls `call` with each observer still alive, in order.
    template <typename Call>
    void notifyDelegates(Call&& call) const {
        for (const auto& delegate : delegates_.live()) {
            call(*delegate);
        }
    }

  private:
    ManagerDelegates<Delegate> delegates_;
};

template <typename Payload, typename Manager>
void BaseManager::handles(void (Manager::*handler)(const Payload&)) {
    static_assert(std::is_base_of_v<BaseManager, Manager>, "handles() takes a manager's method");
    std::weak_ptr<BaseManager> manager = weak_from_this();
    addHandler(Payload::descriptor()->name(),
               [manager, handler](const std::shared_ptr<const google::protobuf::Message>& payload) {
                   auto self = std::static_pointer_cast<Manager>(manager.lock());
                   const auto* typed = dynamic_cast<const Payload*>(payload.get());
                   if (self && typed) {
                       (self.get()->*handler)(*typed);
                   }
               });
}
