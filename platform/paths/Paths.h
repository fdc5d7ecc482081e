#pragma once

#include <filesystem>
#include <string_view>

// Where the client keeps its files on a freedesktop system.
namespace platform::paths {

// The folder the client's own files live in, under each of the base folders below.
inline constexpr std::string_view kApplicationFolderName = "ombrel";

// $XDG_CACHE_HOME, or ~/.cache when it is unset or not absolute.
std::filesystem::path cacheHome();

// $XDG_CONFIG_HOME, or ~/.config when it is unset or not absolute.
std::filesystem::path configHome();

// $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute.
std::filesystem::path dataHome();

// cacheHome()/ombrel and configHome()/ombrel.
std::filesystem::path applicationCacheDirectory();
std::filesystem::path applicationConfigDirectory();

// The installed resources: $OMBREL_RESOURCE_DIR when set, else share/ombrel beside the
// folder of the running executable (bin/../share/ombrel).
std::filesystem::path resourceDirectory();

}  // namespace platform::paths
