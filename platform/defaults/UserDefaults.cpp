/*
 * Holds the process-wide defaults behind a mutex and converts stored JSON values to integers. The
 * conversion builds on the virtual value lookup, so it works the same for any storage.
 */
#include "platform/defaults/UserDefaults.h"

#include "platform/defaults/JsonFileDefaults.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace platform::defaults {
namespace {

std::mutex standardMutex;
std::shared_ptr<UserDefaults> standardDefaults;

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    std::lock_guard lock(standardMutex);
    if (!standardDefaults) {
        standardDefaults = std::make_shared<JsonFileDefaults>();
    }
    return standardDefaults;
}

void UserDefaults::setStandard(std::shared_ptr<UserDefaults> defaults) {
    std::lock_guard lock(standardMutex);
    // Installing null makes the next call of standard create a file-backed object again.
    standardDefaults = std::move(defaults);
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
    std::optional<nlohmann::json> stored = value(key);
    if (!stored) {
        return 0;
    }
    if (stored->is_number_integer()) {
        return stored->get<std::int64_t>();
    }
    if (stored->is_number_float()) {
        double number = stored->get<double>();
        // Converting a double outside the int64 range is undefined, so the limit lies just under
        // 2^63, about 9.223e18. Fractions are cut towards zero: -2.9 gives -2.
        if (std::isfinite(number) && std::fabs(number) < 9.2e18) {
            return static_cast<std::int64_t>(number);
        }
    }
    if (stored->is_boolean()) {
        return stored->get<bool>() ? 1 : 0;
    }
    return 0;
}

}  // namespace platform::defaults
