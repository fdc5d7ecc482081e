#pragma once

#include "platform/error/Error.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace platform::defaults {

// The user's preferences: small values under text keys, kept across runs.
class UserDefaults {
  public:
    virtual ~UserDefaults() = default;

    // The value under `key`, or none.
    virtual std::optional<nlohmann::json> value(std::string_view key) const = 0;
    virtual void setValue(std::string_view key, nlohmann::json value) = 0;
    virtual void removeValue(std::string_view key) = 0;

    // Writes what changed to permanent storage now.
    virtual bool synchronize(Error* error = nullptr) = 0;

    // The integer under `key`; 0 when there is none or it is not a number.
    std::int64_t integerForKey(std::string_view key) const;
    void setInteger(std::string_view key, std::int64_t value) { setValue(key, value); }

    // The user's defaults of the process: a JsonFileDefaults at its default path,
    // made on first use, unless one was installed (tests install their own).
    static std::shared_ptr<UserDefaults> standard();
    static void setStandard(std::shared_ptr<UserDefaults> defaults);
};

}  // namespace platform::defaults
