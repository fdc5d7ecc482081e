#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

// A first-in first-out queue that hands objects from producer threads to a
// consumer that waits for them with a time-out: a request waiting for its
// response, a media operation waiting for a session description.
//
// `stop` answers one waiting or future taker with nothing when the queue is
// empty, so that a request whose connection has gone stops waiting at once
// instead of sitting out its time-out. It drops nothing that is queued.
template <typename T>
class KTBlockingQueue {
  public:
    using Seconds = std::chrono::duration<double>;

    KTBlockingQueue() = default;
    KTBlockingQueue(const KTBlockingQueue&) = delete;
    KTBlockingQueue& operator=(const KTBlockingQueue&) = delete;

    // Appends and wakes one taker. Never waits for a taker, so it may be called
    // on a thread that a waiting taker depends on.
    void queueObject(T object) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(object));
        }
        available_.notify_one();
    }

    // The oldest object; nothing when the time-out passes first, or when the
    // queue was stopped while empty.
    std::optional<T> dequeueObjectWithTimeout(Seconds timeout) {
        const auto deadline =
            std::chrono::steady_clock::now() +
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
        std::unique_lock lock(mutex_);
        if (!available_.wait_until(lock, deadline, [this] { return takeable(); })) {
            return std::nullopt;
        }
        if (queue_.empty()) {
            // The stop is answered: the next taker waits normally again.
            stopPending_ = false;
            return std::nullopt;
        }
        std::optional<T> object(std::move(queue_.front()));
        queue_.pop_front();
        if (queue_.empty()) {
            // A stop made while objects were queued lapses with the last of them.
            stopPending_ = false;
        }
        return object;
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopPending_ = true;
        }
        available_.notify_one();
    }

  private:
    bool takeable() const { return !queue_.empty() || stopPending_; }

    std::mutex mutex_;
    std::condition_variable available_;
    std::deque<T> queue_;
    bool stopPending_ = false;
};
