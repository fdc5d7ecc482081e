/*
 * Passes a payload found by tryExtract() on to the publisher and sorts extension numbers into
 * connection scopes.
 */
#include "core/connection/pushes/PushExtractorBase.h"

#include <stdexcept>

void PushExtractorBase::handlePush(const std::shared_ptr<const OMPushUp>& push,
                                   PushPublishing& publisher) {
    // A null result means the push is of another kind, so the publisher is not called.
    if (auto payload = tryExtract(push)) {
        publisher.publish(payload);
    }
}

std::shared_ptr<const google::protobuf::Message> PushExtractorBase::tryExtract(
    const std::shared_ptr<const OMPushUp>& /*push*/) const {
    throw std::logic_error("ImproperSubclassing");
}

PushScope PushExtractorBase::scopeOfExtension(int number) {
    constexpr int kErrorPush = 40001;
    constexpr int kFirstConferencePush = 41000;
    constexpr int kLastConferencePush = 41999;
    if (number == kErrorPush) {
        return PushScope::Any;
    }
    // Both ends count: 41000 and 41999 give Conference, 40999 and 42000 give Account.
    if (number >= kFirstConferencePush && number <= kLastConferencePush) {
        return PushScope::Conference;
    }
    return PushScope::Account;
}
