#pragma once

#include <atomic>
#include <memory>
#include <mutex>

class KTCancellationToken;

// Told when a cancellation token fires, on the thread that fires it.
class KTCancellationTokenDelegate {
  public:
    virtual ~KTCancellationTokenDelegate() = default;
    virtual void cancellationTokenDidFire(KTCancellationToken& token) = 0;
};

// The cancellation flag of one asynchronous request. Whoever holds the request
// identifier fires it, often on the main thread; the request executor reads the
// flag on its own queue before it runs the request, so the flag is atomic.
// Neither the delegate nor the context is kept alive by the token.
class KTCancellationToken {
  public:
    KTCancellationToken() = default;
    KTCancellationToken(const KTCancellationToken&) = delete;
    KTCancellationToken& operator=(const KTCancellationToken&) = delete;

    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }
    void setCancelled(bool cancelled) { cancelled_.store(cancelled, std::memory_order_release); }

    std::shared_ptr<KTCancellationTokenDelegate> delegate() const;
    void setDelegate(std::weak_ptr<KTCancellationTokenDelegate> delegate);

    // Whatever the owner associates with the token.
    std::shared_ptr<void> context() const;
    void setContext(std::weak_ptr<void> context);

    // Sets the flag, then tells the delegate, if there is one, on this thread.
    // Every call tells the delegate again.
    void fire();

    // Cuts the token from its delegate and context; the flag keeps its value.
    void invalidate();

  private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;  // guards the two references below
    std::weak_ptr<KTCancellationTokenDelegate> delegate_;
    std::weak_ptr<void> context_;
};
