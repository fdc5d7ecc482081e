#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTDelegateArray.h"
#include "toolkit/KTEvent.h"
#include "toolkit/KTEventBusDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The publish-and-subscribe channel between parts of the client that do not know
// each other: one per client core, the shared instance of its container, which
// every user is given by the container. Publishing is synchronous: every listener of the
// event's type has been called, on the publisher's thread, when publishEvent
// returns. One recursive lock is held for the whole delivery, so publications
// never overlap and a listener may publish (nested) or register from its callback.
//
// Listeners are held weakly and called from a copy of the list: a listener that
// is gone is skipped, one removed during a delivery is not called after its
// removal, and one added during a delivery gets the next event.
class KTEventBus {
  public:
    // One shared instance in the container, made on first use.
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    KTEventBus() = default;
    KTEventBus(const KTEventBus&) = delete;
    KTEventBus& operator=(const KTEventBus&) = delete;

    // Registers `listener` for events of `eventType`, once however often it is
    // called; the first registration fixes its place in the order of calls.
    void addListener(const std::weak_ptr<KTEventBusDelegate>& listener, std::string_view eventType);

    // Takes a pointer, so that a listener can remove itself in its destructor.
    // An unknown listener or type changes nothing.
    void removeListener(const KTEventBusDelegate* listener, std::string_view eventType);

    void publishEvent(const std::shared_ptr<const KTEvent>& event);

  private:
    std::recursive_mutex mutex_;
    std::map<std::string, KTDelegateArray<KTEventBusDelegate>, std::less<>> listeners_;
};
