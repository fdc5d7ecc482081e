/*
 * Keeps one delegate array per event name and delivers an event to the array found under its
 * eventType(). Removing a listener leaves the array in the map even when it becomes empty, so an
 * array that is being delivered from is not destroyed by a callback.
 */
#include "toolkit/KTEventBus.h"

#include "platform/log/Log.h"

#include <string>

namespace {

constexpr std::string_view kLogTag = "KTEventBus";

}  // namespace

void KTEventBus::addListener(const std::weak_ptr<KTEventBusDelegate>& listener,
                             std::string_view eventType) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(eventType);
    // The array is made at a type's first registration. std::less<> lets find take the view
    // directly, so a std::string is built only for a new key.
    if (it == listeners_.end()) {
        it = listeners_
                 .emplace(std::string(eventType),
                          KTDelegateCollectionBuilder::delegateArray<KTEventBusDelegate>())
                 .first;
    }
    it->second.add(listener);
}

void KTEventBus::removeListener(const KTEventBusDelegate* listener, std::string_view eventType) {
    std::lock_guard lock(mutex_);
    auto it = listeners_.find(eventType);
    if (it != listeners_.end()) {
        it->second.remove(listener);
    }
}

void KTEventBus::publishEvent(const std::shared_ptr<const KTEvent>& event) {
    if (!event) {
        return;
    }
    const std::string_view eventType = event->eventType();
    platform::log::info(kLogTag, "Publishing event of type : " + std::string(eventType));

    std::lock_guard lock(mutex_);
    auto it = listeners_.find(eventType);
    if (it == listeners_.end()) {
        return;
    }
    const KTDelegateArray<KTEventBusDelegate>& list = it->second;
    for (const std::weak_ptr<KTEventBusDelegate>& member : list.snapshot()) {
        // Map nodes are stable, so `list` stays valid while listeners register.
        if (!list.contains(member)) {
            continue;
        }
        // The strong reference keeps the listener alive until its callback returns.
        if (auto listener = member.lock()) {
            listener->eventBus(*this, event);
        }
    }
}
