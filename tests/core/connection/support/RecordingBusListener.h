/*
 * Keeps the events a bus delivers, in order and under one mutex, so that a test thread can wait
 * for them while another thread publishes. following() creates and subscribes the listener,
 * eventBus() appends and wakes the waiters, and waitFor() and types() hand out copies.
 */
#pragma once

#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace testpeer {

// Records the events of the types it follows, in publication order.
class RecordingBusListener : public KTEventBusDelegate {
  public:
    static std::shared_ptr<RecordingBusListener> following(
        KTEventBus& bus, const std::vector<std::string_view>& types) {
        auto listener = std::make_shared<RecordingBusListener>();
        for (auto type : types) {
            bus.addListener(listener, type);
        }
        return listener;
    }

    void eventBus(KTEventBus&, const std::shared_ptr<const KTEvent>& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
        changed_.notify_all();
    }

    // Returns the whole record: more than `count` events if more have come, fewer if the time-out
    // passed, so the caller has to check the size.
    std::vector<std::shared_ptr<const KTEvent>> waitFor(
        std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
        return events_;
    }

    std::vector<std::string> types() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const auto& event : events_) {
            names.emplace_back(event->eventType());
        }
        return names;
    }

    // Restarts the count: a waitFor(1) after this waits for a new event.
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::shared_ptr<const KTEvent>> events_;
};

}  // namespace testpeer
