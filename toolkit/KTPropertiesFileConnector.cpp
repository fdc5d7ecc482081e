/*
 * Turns separator-delimited text into a key-to-value dictionary and publishes it for readers on
 * other threads. A load checks the file size, reads the file, parses it without holding the lock,
 * and then swaps in the finished dictionary under mutex_. Dictionaries are shared as const, so a
 * reader keeps the one it fetched even if a later load replaces it.
 */
#include "toolkit/KTPropertiesFileConnector.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace {

bool isLineBreak(UChar32 c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Decodes UTF-8 into code points with the byte offset where each begins; false for
// text that is not UTF-8.
bool decode(std::string_view text, std::vector<UChar32>& points,
            std::vector<std::int32_t>& offsets) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        offsets.push_back(offset);
        UChar32 c = 0;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) {
            return false;
        }
        points.push_back(c);
    }
    // The closing offset makes offsets one longer than points, so parse can read offsets[i + 1]
    // for the last character too.
    offsets.push_back(length);
    return true;
}

}  // namespace

std::shared_ptr<const KTPropertiesFileConnector::Properties> KTPropertiesFileConnector::parse(
    std::string_view text, std::string_view separator) {
    std::vector<UChar32> points;
    std::vector<std::int32_t> offsets;
    std::vector<UChar32> separators;
    std::vector<std::int32_t> ignored;
    if (!decode(text, points, offsets) || !decode(separator, separators, ignored)) {
        return nullptr;
    }
    auto properties = std::make_shared<Properties>();
    std::vector<std::string_view> parts;
    std::size_t partStart = 0;
    auto endLine = [&](std::size_t end) {
        parts.push_back(text.substr(partStart, end - partStart));
        // With "=" as separator, "a=b=c" gives the parts a, b and c and stores a -> b; the third
        // is dropped. CR LF counts as two breaks, and the empty line between them has one part, so
        // it adds nothing.
        if (parts.size() >= 2) {
            (*properties)[std::string(parts[0])] = std::string(parts[1]);
        }
        parts.clear();
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        auto begin = static_cast<std::size_t>(offsets[i]);
        auto next = static_cast<std::size_t>(offsets[i + 1]);
        if (isLineBreak(points[i])) {
            endLine(begin);
            partStart = next;
        } else if (std::find(separators.begin(), separators.end(), points[i]) != separators.end()) {
            parts.push_back(text.substr(partStart, begin - partStart));
            partStart = next;
        }
    }
    // Stores a last line that has no line break after it.
    endLine(text.size());
    return properties;
}

void KTPropertiesFileConnector::loadpropertiesFromPath(const std::filesystem::path& path,
                                                       std::string_view separator) {
    std::shared_ptr<const Properties> loaded;
    std::error_code error;
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size <= maximumFileSize_) {
        std::ifstream input(path, std::ios::binary);
        std::ostringstream text;
        if (input) {
            text << input.rdbuf();
            loaded = parse(text.str(), separator);
        }
    }
    // A failed load also replaces the dictionary, so entries of an earlier file do not survive it.
    setPropertiesDictionnary(loaded ? loaded : std::make_shared<const Properties>());
}

std::shared_ptr<const KTPropertiesFileConnector::Properties>
KTPropertiesFileConnector::propertiesDictionnary() const {
    std::lock_guard lock(mutex_);
    return properties_;
}

void KTPropertiesFileConnector::setPropertiesDictionnary(
    std::shared_ptr<const Properties> properties) {
    std::lock_guard lock(mutex_);
    properties_ = std::move(properties);
}
