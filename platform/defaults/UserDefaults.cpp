#include "platform/defaults/UserDefaults.h"

#include <cmath>
#include <limits>

namespace platform::defaults {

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
