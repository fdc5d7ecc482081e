/*
 * Finds the version file beside the running binary, or takes a given path, and reads it on the
 * first request under a lock, so that concurrent first callers load it once.
 */
#include "core/connection/client/ProtocolVersionReader.h"

#include "toolkit/KTPropertiesFileConnector.h"

#include <system_error>

namespace {

std::filesystem::path installedVersionFile() {
    std::error_code error;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the path is relative to the working directory.
    const std::filesystem::path folder = error ? std::filesystem::path(".") : binary.parent_path();
    return folder / "share" / "ombrel" / "version.properties";
}

}  // namespace

ProtocolVersionReader::ProtocolVersionReader() : versionFile_(installedVersionFile()) {}

ProtocolVersionReader::ProtocolVersionReader(std::filesystem::path versionFile)
    : versionFile_(std::move(versionFile)) {}

std::string ProtocolVersionReader::protocolVersion() {
    std::lock_guard lock(mutex_);
    if (!version_) {
        KTPropertiesFileConnector connector;
        connector.loadpropertiesFromPath(versionFile_, "=");
        std::string version;
        if (auto properties = connector.propertiesDictionnary()) {
            if (auto it = properties->find("VERSION"); it != properties->end()) {
                version = it->second;
            }
        }
        // An empty result is stored too: the optional then holds a value, so a missing file is not
        // looked for again.
        version_ = std::move(version);
    }
    return *version_;
}
