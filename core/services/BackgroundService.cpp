/*
 * Turns each background session call into a one-way request carrying the device token and hands it
 * to run, the one place that dispatches and deals with failure. The methods return nothing, so a
 * caller cannot tell a failed call from one skipped for want of a token.
 */
#include "core/services/BackgroundService.h"

#include "core/requests/AccountRequests.h"
#include "platform/log/Log.h"

void BackgroundService::enterBackgroundSession(const std::optional<std::string>& deviceToken,
                                               std::int32_t badge) {
    // Only an absent token ends the call; a present but empty one is still sent.
    if (!deviceToken) {
        return;
    }
    auto request = std::make_shared<EnterBackgroundSessionRequest>();
    request->deviceToken = *deviceToken;
    request->badgeValue = badge;
    run(request);
}

void BackgroundService::exitBackgroundSession(const std::optional<std::string>& deviceToken) {
    if (!deviceToken) {
        return;
    }
    auto request = std::make_shared<ExitBackgroundSessionRequest>();
    request->deviceToken = *deviceToken;
    run(request);
}

void BackgroundService::refreshBackgroundSession(const std::optional<std::string>& deviceToken) {
    if (!deviceToken) {
        return;
    }
    auto request = std::make_shared<RefreshBackgroundSessionRequest>();
    request->deviceToken = *deviceToken;
    run(request);
}

void BackgroundService::run(const std::shared_ptr<OneWayRequest>& request) {
    platform::Error error;
    // The dispatch fills the error, which starts unset, so it means something only once this call
    // has returned.
    executor->dispatchOneWay(request, &error);
    if (error.isSet()) {
        platform::log::warning("BackgroundService",
                               describeRequest(*request) + " failed: " + error.description);
    }
}
