/*
 * Turns the server's demand for an external authentication into a bus event that carries the
 * network's number and the parameters, after merging repeated keys.
 */
#include "core/managers/LoginManager.h"

#include "core/connection/events/ExternalAuthenticationRequiredMonitorEvent.h"

#include <algorithm>

void LoginManager::declarePushHandlers() {
    handles(&LoginManager::handleOMExternalAuthenticationRequiredPushUp);
}

void LoginManager::handleOMExternalAuthenticationRequiredPushUp(
    const OMExternalAuthenticationRequiredPushUp& push) {
    // One entry per key, in the order of first appearance; a later value replaces
    // the earlier one.
    ExternalAuthenticationRequiredMonitorEvent::Params params;
    for (const auto& param : push.params()) {
        // The linear search over a list keeps the order of arrival. For example, a=1, b=2, a=3
        // gives a=3, b=2.
        auto same = std::find_if(params.begin(), params.end(),
                                 [&](const auto& entry) { return entry.first == param.key(); });
        if (same != params.end()) {
            same->second = param.value();
        } else {
            params.emplace_back(param.key(), param.value());
        }
    }
    // Without a bus the demand is dropped.
    if (bus) {
        bus->publishEvent(std::make_shared<const ExternalAuthenticationRequiredMonitorEvent>(
            static_cast<std::int32_t>(push.external_network()), std::move(params)));
    }
}
