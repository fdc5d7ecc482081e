#pragma once

#include "toolkit/KTBaseConnector.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Files of the client (avatar images and thumbnails) in its folder under the user's
// caches folder: $XDG_CACHE_HOME/ombrel/<relative path>. Every path it is given is
// relative to that folder and must stay inside it: absolute paths, "..", NUL bytes
// and symbolic links that lead out are refused (the operation then fails as it does
// for a missing file). Images are kept as the encoded bytes their owner gives.
class KTFileSystemConnector : public KTBaseConnector {
  public:
    struct Settings {
        std::filesystem::path cachesDirectory;  // empty: the user's caches folder
        std::string applicationFolder = "ombrel";
        // Files larger than this are not read.
        std::uintmax_t maximumImageSize = 16 * 1024 * 1024;
    };

    KTFileSystemConnector();
    explicit KTFileSystemConnector(Settings settings);

    // The complete path of a relative path; none when it would leave the folder.
    std::optional<std::filesystem::path> completePathForFilePath(std::string_view relative) const;

    // The user's caches folder.
    std::filesystem::path applicationDocumentsDirectoryPath() const;

    // The bytes of the file, or none when there is no readable file there.
    std::optional<std::string> loadImageFromPath(std::string_view relative) const;

    // Writes the bytes atomically, creating missing folders; false when a file is
    // already there (it is left unchanged) or the write failed.
    bool saveImage(std::string_view image, std::string_view relative) const;

    // True when a file was there and has been removed.
    bool removeFileAtPath(std::string_view relative) const;

    // Removes every entry below the folder whose path relative to it contains
    // `subFileName`; an empty name part removes nothing.
    void removeAtPath(std::string_view folder, std::string_view subFileName) const;

  private:
    std::filesystem::path root() const;

    Settings settings_;
};
