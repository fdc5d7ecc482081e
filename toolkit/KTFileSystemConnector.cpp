/*
 * Reads, writes and deletes files under one root folder. Relative paths pass through
 * completePathForFilePath first, and the other methods treat its nullopt as an ordinary failure.
 * An image is written to a temporary file and then linked to its final name, so a reader never
 * finds it half written.
 */
#include "toolkit/KTFileSystemConnector.h"

#include "platform/log/Log.h"
#include "platform/paths/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTag = "KTFileSystemConnector";

// Compares whole components, not characters: under the root /c/ombrel, /c/ombrel/a is inside and
// /c/ombrel2/a is not. The root itself counts as inside. Both paths must already be resolved,
// since ".." is not interpreted here.
bool isInside(const fs::path& candidate, const fs::path& root) {
    auto [rootEnd, candidateEnd] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return rootEnd == root.end();
}

// write() may take less than it is given: if 4 of 10 bytes are written, the view shrinks to the
// other 6 and the loop goes on. A call interrupted by a signal is repeated; another error may
// leave part of the data in the file.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

KTFileSystemConnector::KTFileSystemConnector() : KTFileSystemConnector(Settings{}) {}

KTFileSystemConnector::KTFileSystemConnector(Settings settings) : settings_(std::move(settings)) {}

fs::path KTFileSystemConnector::applicationDocumentsDirectoryPath() const {
    return settings_.cachesDirectory.empty() ? platform::paths::cacheHome()
                                             : settings_.cachesDirectory;
}

fs::path KTFileSystemConnector::root() const {
    return applicationDocumentsDirectoryPath() / settings_.applicationFolder;
}

std::optional<fs::path> KTFileSystemConnector::completePathForFilePath(
    std::string_view relative) const {
    // System calls read paths as C strings and would stop at the NUL, so the path checked and the
    // path opened would differ.
    if (relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path path(relative);
    // Joining an absolute path with / would replace the root instead of extending it.
    if (path.has_root_path()) {
        return std::nullopt;
    }
    for (const fs::path& part : path) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    fs::path complete = (root() / path).lexically_normal();
    // Symbolic links already on disk are followed to where they really lead.
    std::error_code error;
    // weakly_canonical resolves the part that exists and keeps the rest as text, so a file still
    // to be created can be checked. The root is resolved too, because it may itself lie behind a
    // link.
    fs::path realRoot = fs::weakly_canonical(root(), error);
    if (error) {
        return std::nullopt;
    }
    fs::path realPath = fs::weakly_canonical(complete, error);
    if (error || !isInside(realPath, realRoot)) {
        return std::nullopt;
    }
    // The unresolved path is returned, so a link as the last component still names the link, and
    // removeFileAtPath deletes it rather than its target.
    return complete;
}

std::optional<std::string> KTFileSystemConnector::loadImageFromPath(
    std::string_view relative) const {
    std::optional<fs::path> path = completePathForFilePath(relative);
    std::error_code error;
    if (!path || !fs::is_regular_file(*path, error)) {
        return std::nullopt;
    }
    std::uintmax_t size = fs::file_size(*path, error);
    if (error || size > settings_.maximumImageSize) {
        return std::nullopt;
    }
    std::ifstream input(*path, std::ios::binary);
    if (!input) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << input.rdbuf();
    return std::move(bytes).str();
}

bool KTFileSystemConnector::saveImage(std::string_view image, std::string_view relative) const {
    std::optional<fs::path> path = completePathForFilePath(relative);
    if (!path || relative.empty()) {
        return false;
    }
    std::error_code error;
    // symlink_status does not follow links, so a dangling link also counts as present.
    if (fs::exists(fs::symlink_status(*path, error))) {
        return false;
    }
    fs::create_directories(path->parent_path(), error);
    // The folders just made must not have led anywhere else.
    if (!completePathForFilePath(relative)) {
        return false;
    }

    // The temporary file lies in the target's own folder because a hard link cannot cross file
    // systems. mkstemp writes the unique ending over the X's in place.
    std::string temporary = (path->parent_path() / ".saving-XXXXXX").string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, image) && ::fsync(fd) == 0;
    // close() stands first so that it runs even when an earlier step failed.
    written = ::close(fd) == 0 && written;
    // link() never replaces an existing file, so a file that appeared meanwhile wins.
    bool saved = written && ::link(temporary.c_str(), path->c_str()) == 0;
    ::unlink(temporary.c_str());
    return saved;
}

bool KTFileSystemConnector::removeFileAtPath(std::string_view relative) const {
    std::optional<fs::path> path = completePathForFilePath(relative);
    if (!path || relative.empty()) {
        return false;
    }
    platform::log::info(kTag, "removing image at path : " + path->string());
    std::error_code error;
    fs::file_status status = fs::symlink_status(*path, error);
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) {
        return false;
    }
    return fs::remove(*path, error) && !error;
}

void KTFileSystemConnector::removeAtPath(std::string_view folder,
                                         std::string_view subFileName) const {
    // An empty text is found in every path, so without this test the whole folder would be
    // emptied.
    if (subFileName.empty()) {
        return;
    }
    std::optional<fs::path> base = completePathForFilePath(folder);
    std::error_code error;
    if (!base || !fs::is_directory(*base, error)) {
        return;
    }
    // Links are removed, never followed.
    std::vector<fs::path> matches;
    for (fs::recursive_directory_iterator
             it(*base, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        // A folder's name also matches its contents: for "12", both "12" and "12/a.png" are
        // collected.
        fs::path relative = it->path().lexically_relative(*base);
        if (relative.generic_string().find(subFileName) != std::string::npos) {
            matches.push_back(relative);
        }
    }
    // Deletion waits until the walk has ended, so the iterator does not meet entries removed under
    // it.
    for (const fs::path& relative : matches) {
        fs::path entry = *base / relative;
        std::error_code removal;
        if (!fs::exists(fs::symlink_status(entry, removal))) {
            continue;  // went with a folder removed before it
        }
        fs::remove_all(entry, removal);
        if (removal) {
            platform::log::error(kTag, "Error to remove: " + removal.message());
        }
    }
}
