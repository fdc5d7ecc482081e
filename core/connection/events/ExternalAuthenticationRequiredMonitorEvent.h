#pragma once

#include "toolkit/KTEvent.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The server asks for a social-network authorisation. The parameters keep the
// order in which the server listed them, one entry per key (a later value of a key
// replaces the earlier one in place), since the follower joins them in that order.
class ExternalAuthenticationRequiredMonitorEvent : public KTEvent {
  public:
    KT_EVENT_TYPE(ExternalAuthenticationRequiredMonitorEvent)

    using Params = std::vector<std::pair<std::string, std::string>>;

    ExternalAuthenticationRequiredMonitorEvent(std::int32_t externalNetwork, Params params)
        : externalNetwork(externalNetwork), params(std::move(params)) {}

    // The value under `key`, or none.
    const std::string* param(const std::string& key) const {
        for (const auto& [name, value] : params) {
            if (name == key) {
                return &value;
            }
        }
        return nullptr;
    }

    std::int32_t externalNetwork = 0;
    Params params;
};
