#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace ombrel::testing {

// Sets an environment variable for its lifetime and puts the old value back.
class ScopedEnvironmentVariable {
  public:
    ScopedEnvironmentVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            previous_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironmentVariable() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

// A new empty folder under the system's temporary folder, named `prefix` and a
// unique suffix; the caller removes it.
inline std::filesystem::path makeTemporaryFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    return pattern;
}

// A temporary folder whose "config" and "cache" folders are the user's
// XDG_CONFIG_HOME and XDG_CACHE_HOME for the object's lifetime; removed after.
class TemporaryXdgHome {
  public:
    explicit TemporaryXdgHome(const std::string& prefix)
        : folder_(makeTemporaryFolder(prefix)),
          configHome_("XDG_CONFIG_HOME", made(folder_ / "config")),
          cacheHome_("XDG_CACHE_HOME", made(folder_ / "cache")) {}
    ~TemporaryXdgHome() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryXdgHome(const TemporaryXdgHome&) = delete;
    TemporaryXdgHome& operator=(const TemporaryXdgHome&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path configFolder() const { return folder_ / "config"; }

  private:
    static std::string made(const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        return folder.string();
    }

    std::filesystem::path folder_;
    ScopedEnvironmentVariable configHome_;
    ScopedEnvironmentVariable cacheHome_;
};

}  // namespace ombrel::testing
