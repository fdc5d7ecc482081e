#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

// The client's protocol version, from the "VERSION" key of the resource file
// "version.properties". It is read once and kept; nothing sends it.
class ProtocolVersionReader {
  public:
    // The resource installed beside the binary (share/ombrel/version.properties).
    ProtocolVersionReader();
    explicit ProtocolVersionReader(std::filesystem::path versionFile);

    // Empty when the file or the key is missing.
    std::string protocolVersion();

  private:
    const std::filesystem::path versionFile_;
    std::mutex mutex_;
    std::optional<std::string> version_;
};
