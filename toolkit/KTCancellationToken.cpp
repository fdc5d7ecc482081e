/*
 * Guards a token's delegate and context with one mutex, while the cancelled flag stays outside it;
 * the getters turn weak references into strong ones, so a caller gets null once the target is
 * gone.
 */
#include "toolkit/KTCancellationToken.h"

#include <utility>

std::shared_ptr<KTCancellationTokenDelegate> KTCancellationToken::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void KTCancellationToken::setDelegate(std::weak_ptr<KTCancellationTokenDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<void> KTCancellationToken::context() const {
    std::lock_guard lock(mutex_);
    return context_.lock();
}

void KTCancellationToken::setContext(std::weak_ptr<void> context) {
    std::lock_guard lock(mutex_);
    context_ = std::move(context);
}

void KTCancellationToken::fire() {
    // The flag goes up first, so a delegate that reads isCancelled in its callback already sees
    // true.
    setCancelled(true);
    // The delegate is called without the lock, so it may read or change the token.
    if (auto delegate = this->delegate()) {
        delegate->cancellationTokenDidFire(*this);
    }
}

void KTCancellationToken::invalidate() {
    std::lock_guard lock(mutex_);
    delegate_.reset();
    context_.reset();
}
