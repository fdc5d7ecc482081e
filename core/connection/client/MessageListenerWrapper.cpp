/*
 * Passes a message on to a weakly held listener once the filter has accepted it.
 */
#include "core/connection/client/MessageListenerWrapper.h"

MessageListenerWrapper::MessageListenerWrapper(std::weak_ptr<MessageListening> listener,
                                               std::unique_ptr<MessageFiltering> filter)
    : listener_(std::move(listener)), filter_(std::move(filter)) {}

void MessageListenerWrapper::notify(const std::shared_ptr<const OMClientMessageUp>& message,
                                    const MessageOrigin& origin) const {
    // A missing filter lets every message through, the opposite of MessageCollector.
    if (!message || (filter_ && !filter_->accept(*message))) {
        return;
    }
    // The locked pointer keeps the listener alive until process returns.
    if (auto listener = listener_.lock()) {
        listener->process(message, origin);
    }
}

bool MessageListenerWrapper::wraps(const MessageListening* listener) const {
    // Comparing while the listener is held keeps a dead one from matching a new object at the same
    // address.
    auto held = listener_.lock();
    return held && held.get() == listener;
}
