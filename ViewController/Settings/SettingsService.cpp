/*
 * Reads and writes options in the standard user defaults, with both setters going through
 * storeAndSynchronize.
 */
#include "ViewController/Settings/SettingsService.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/log/Log.h"

namespace {

constexpr std::string_view kTag = "SettingsService";

// A failed synchronize is logged and not reported, so callers cannot tell that the value did not
// reach storage.
void storeAndSynchronize(std::string_view key, nlohmann::json value) {
    auto defaults = platform::defaults::UserDefaults::standard();
    defaults->setValue(key, std::move(value));
    platform::Error error;
    if (!defaults->synchronize(&error)) {
        platform::log::error(kTag, "The settings could not be written: " + error.description);
    }
}

}  // namespace

void SettingsService::setVal(bool value, std::string_view key) {
    storeAndSynchronize(key, value);
}

// Reading can write: a missing key is stored as true on first use. A stored 0 reads false, 2 reads
// true, and the text "true" reads false.
bool SettingsService::valForKey(std::string_view key) {
    std::optional<nlohmann::json> stored = platform::defaults::UserDefaults::standard()->value(key);
    if (!stored) {
        setVal(true, key);
        return true;
    }
    if (stored->is_boolean()) {
        return stored->get<bool>();
    }
    if (stored->is_number()) {
        return stored->get<double>() != 0;
    }
    return false;
}

// An empty text is still stored; just a missing one is skipped.
void SettingsService::setString(const std::optional<std::string>& text,
                                const std::optional<std::string>& key) {
    if (!text || !key) {
        return;
    }
    storeAndSynchronize(*key, *text);
}

std::optional<nlohmann::json> SettingsService::stringForKey(std::string_view key) {
    return platform::defaults::UserDefaults::standard()->value(key);
}
