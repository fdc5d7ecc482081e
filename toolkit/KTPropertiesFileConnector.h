#pragma once

#include "platform/di/Container.h"
#include "toolkit/KTBaseConnector.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// Reads text files of "key<separator>value" lines, such as the protocol-version file
// "version.properties" of the installed resources. One instance is shared by the
// process; each load replaces the whole dictionary.
class KTPropertiesFileConnector : public KTBaseConnector {
  public:
    using Properties = std::map<std::string, std::string>;

    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    // Larger files are treated as unreadable.
    static constexpr std::uintmax_t kDefaultMaximumFileSize = 1024 * 1024;

    explicit KTPropertiesFileConnector(std::uintmax_t maximumFileSize = kDefaultMaximumFileSize)
        : maximumFileSize_(maximumFileSize) {}

    // Splits the UTF-8 text at every line break and each line at every character of
    // `separator`: the first part is the key, the second the value; lines with fewer
    // than two parts add nothing, a later key replaces an earlier one, no space is
    // trimmed. A file that cannot be read (or is not UTF-8) gives an empty dictionary.
    void loadpropertiesFromPath(const std::filesystem::path& path, std::string_view separator);

    // The result of the last load; none before the first.
    std::shared_ptr<const Properties> propertiesDictionnary() const;
    void setPropertiesDictionnary(std::shared_ptr<const Properties> properties);

    // Parses text as loadpropertiesFromPath does; none when it is not UTF-8.
    static std::shared_ptr<const Properties> parse(std::string_view text,
                                                   std::string_view separator);

  private:
    std::uintmax_t maximumFileSize_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Properties> properties_;
};
