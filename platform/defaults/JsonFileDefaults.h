#pragma once

#include "platform/defaults/UserDefaults.h"

#include <filesystem>
#include <mutex>

namespace platform::defaults {

// User defaults kept as one JSON object in a file, by default
// $XDG_CONFIG_HOME/ombrel/defaults.json. The file is read once when the object is
// made and replaced atomically (temporary file, fsync, rename) by synchronize().
// A file that cannot be parsed is kept beside it as "<name>.unreadable" at the next
// write, so nothing the user had is lost silently.
class JsonFileDefaults final : public UserDefaults {
  public:
    // Files larger than this are not read; the defaults then start empty.
    static constexpr std::uintmax_t kDefaultMaximumFileSize = 4 * 1024 * 1024;

    static std::filesystem::path defaultPath();

    explicit JsonFileDefaults(std::filesystem::path path = defaultPath(),
                              std::uintmax_t maximumFileSize = kDefaultMaximumFileSize);
    ~JsonFileDefaults() override;

    JsonFileDefaults(const JsonFileDefaults&) = delete;
    JsonFileDefaults& operator=(const JsonFileDefaults&) = delete;

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void removeValue(std::string_view key) override;
    bool synchronize(Error* error = nullptr) override;

    const std::filesystem::path& path() const { return path_; }

  private:
    void load(std::uintmax_t maximumFileSize);
    bool writeLocked(Error* error);

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    bool dirty_ = false;
    bool unreadable_ = false;
};

}  // namespace platform::defaults
