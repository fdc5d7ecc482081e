/*
 * Passes accepted messages from the delivering thread to the waiting one through a blocking queue,
 * which does the waiting and the waking.
 */
#include "core/connection/client/MessageCollector.h"

MessageCollector::MessageCollector(std::unique_ptr<MessageFiltering> filter)
    : filter_(std::move(filter)) {}

bool MessageCollector::processMessage(const Message& message) {
    // Without a filter nothing is accepted, and a null message is never queued.
    if (!message || !filter_ || !filter_->accept(*message)) {
        return false;
    }
    resultQueue_.queueObject(message);
    return true;
}

MessageCollector::Message MessageCollector::nextResult(std::chrono::duration<double> timeout) {
    // Null therefore means a time-out or a stop, not a queued message.
    return resultQueue_.dequeueObjectWithTimeout(timeout).value_or(nullptr);
}

void MessageCollector::stop() {
    resultQueue_.stop();
}
