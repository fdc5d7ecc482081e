/*
 * Builds the client's base folders from environment variables, with the home directory behind
 * them, and finds the resource folder from the running executable. Each call reads the environment
 * again and only composes a path: nothing is cached, created or checked for existence.
 */
#include "platform/paths/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace platform::paths {
namespace {

std::filesystem::path homeDirectory() {
    // A relative HOME is passed over like an unset one; the password database is asked next, and
    // the root is the last resort.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

// Relative values of the XDG base-directory variables are ignored, as freedesktop asks.
std::filesystem::path xdgDirectory(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
        return value;
    }
    // `fallback` has to be relative, since appending an absolute path would replace the home
    // directory. With HOME=/home/user and XDG_DATA_HOME=share the result is
    // /home/user/.local/share.
    return homeDirectory() / fallback;
}

}  // namespace

std::filesystem::path cacheHome() {
    return xdgDirectory("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path configHome() {
    return xdgDirectory("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path dataHome() {
    return xdgDirectory("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path applicationCacheDirectory() {
    return cacheHome() / kApplicationFolderName;
}

std::filesystem::path applicationConfigDirectory() {
    return configHome() / kApplicationFolderName;
}

std::filesystem::path resourceDirectory() {
    // Unlike the XDG variables, a relative value is accepted here.
    if (const char* value = std::getenv("OMBREL_RESOURCE_DIR"); value != nullptr && value[0] != 0) {
        return value;
    }
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error) / "share" / kApplicationFolderName;
    }
    // The first parent_path drops the file name and the second its folder: /opt/ombrel/bin/ombrel
    // gives /opt/ombrel/share/ombrel.
    return executable.parent_path().parent_path() / "share" / kApplicationFolderName;
}

}  // namespace platform::paths
