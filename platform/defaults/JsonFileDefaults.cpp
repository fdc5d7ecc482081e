/*
 * Keeps the defaults in a JSON object in memory, under one mutex, and touches the disk at three
 * points: the load in the constructor, synchronize, and the destructor. Changes only mark the
 * object dirty; a write then serialises the whole object to a temporary file and renames it over
 * the old one, so the path holds either the old or the new content. An existing file that fails to
 * load leaves the defaults empty and is renamed aside by the next write.
 */
#include "platform/defaults/JsonFileDefaults.h"

#include "platform/error/PlatformErrors.h"
#include "platform/log/Log.h"
#include "platform/paths/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::defaults {
namespace {

constexpr std::string_view kTag = "UserDefaults";

bool fail(Error* error, const std::string& what) {
    std::string description = what + ": " + std::strerror(errno);
    log::error(kTag, description);
    setError(error, Error(kErrorDomain, errno, description));
    return false;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // write may accept fewer bytes than asked; the next round continues behind them.
        written += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

std::filesystem::path JsonFileDefaults::defaultPath() {
    return paths::applicationConfigDirectory() / "defaults.json";
}

JsonFileDefaults::JsonFileDefaults(std::filesystem::path path, std::uintmax_t maximumFileSize)
    : path_(std::move(path)) {
    load(maximumFileSize);
}

JsonFileDefaults::~JsonFileDefaults() {
    std::lock_guard lock(mutex_);
    // Last chance to store changes that were never synchronized; a failure here can only be
    // logged.
    if (dirty_) {
        writeLocked(nullptr);
    }
}

void JsonFileDefaults::load(std::uintmax_t maximumFileSize) {
    std::error_code code;
    // No file yet is the normal first run, so nothing is logged and there is nothing to set aside.
    if (!std::filesystem::exists(path_, code)) {
        return;
    }
    std::uintmax_t size = std::filesystem::file_size(path_, code);
    if (code || size > maximumFileSize) {
        log::error(kTag, "The defaults file is unreadable or too large; starting empty");
        unreadable_ = true;
        return;
    }
    std::ifstream input(path_, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
    // Parsing reports errors as a discarded value instead of throwing. A file that cannot be
    // opened gives empty text, which ends up here too.
    if (parsed.is_discarded() || !parsed.is_object()) {
        log::error(kTag, "The defaults file is not a JSON object; starting empty");
        unreadable_ = true;
        return;
    }
    values_ = std::move(parsed);
}

std::optional<nlohmann::json> JsonFileDefaults::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return *it;
}

void JsonFileDefaults::setValue(std::string_view key, nlohmann::json value) {
    std::lock_guard lock(mutex_);
    values_[std::string(key)] = std::move(value);
    dirty_ = true;
}

void JsonFileDefaults::removeValue(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Removing an absent key changes nothing and so causes no write.
    if (values_.erase(std::string(key)) > 0) {
        dirty_ = true;
    }
}

bool JsonFileDefaults::synchronize(Error* error) {
    std::lock_guard lock(mutex_);
    if (!dirty_) {
        return true;
    }
    return writeLocked(error);
}

// The caller holds the mutex.
bool JsonFileDefaults::writeLocked(Error* error) {
    std::error_code code;
    std::filesystem::path folder = path_.parent_path();
    std::filesystem::create_directories(folder, code);
    if (unreadable_) {
        std::filesystem::path aside = path_;
        aside += ".unreadable";
        std::filesystem::rename(path_, aside, code);
        unreadable_ = false;
    }

    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    std::string temporary = (folder / ("." + path_.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return fail(error, "Cannot create the temporary defaults file");
    }
    // Whatever "json" serialises is UTF-8 text; invalid UTF-8 in a value is replaced
    // rather than thrown on, so one bad value cannot make all defaults unwritable.
    std::string text = values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    text += '\n';
    // The content must reach the disk before the rename, or a crash could leave the final name on
    // an incomplete file.
    bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (::close(fd) != 0) {
        ok = false;
    }
    if (!ok || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        // unlink may overwrite errno, which the error is built from.
        int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return fail(error, "Cannot write the defaults file");
    }
    // Syncing the folder makes the rename itself durable. It is best effort: the new file is
    // already in place.
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    // Reached only on success, so after a failure the next synchronize tries again.
    dirty_ = false;
    return true;
}

}  // namespace platform::defaults
