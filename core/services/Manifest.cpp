/*
 * Extracts the values of a version manifest from its parsed XML tree. fromDocument walks fixed
 * element paths with find and attributeAt, and passes the texts through the boolean and decimal
 * readers. A missing element does not stop the reading; it leaves its own field unset or at its
 * default. Nothing is kept between calls.
 */
#include "core/services/Manifest.h"

#include <charconv>
#include <cmath>

namespace {

using platform::xml::XmlElement;

// Compares with fixed characters rather than calling the C library's isspace, so the result does
// not depend on the locale and a negative char is no problem.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The thresholds present and readable, in the order level1, level2, level3.
std::vector<double> levelsOf(const XmlElement& element) {
    // A skipped level leaves no gap: level1="50", an unreadable level2 and level3="200" give {50,
    // 200}, so an index is not tied to a level's number.
    std::vector<double> levels;
    for (const char* name : {"level1", "level2", "level3"}) {
        if (auto text = element.attribute(name)) {
            if (auto value = manifestDecimalValue(*text)) {
                levels.push_back(*value);
            }
        }
    }
    return levels;
}

// The element at the end of `path` below `from`, or none.
const XmlElement* find(const XmlElement& from, std::initializer_list<std::string_view> path) {
    // The pointer returned points into the tree of `from` and is valid only as long as that tree.
    // A missing step ends the walk at once.
    const XmlElement* element = &from;
    for (std::string_view name : path) {
        element = element->child(name);
        if (element == nullptr) {
            return nullptr;
        }
    }
    return element;
}

std::optional<std::string> attributeAt(const XmlElement& from,
                                       std::initializer_list<std::string_view> path,
                                       std::string_view attribute) {
    const XmlElement* element = find(from, path);
    return element != nullptr ? element->attribute(attribute) : std::nullopt;
}

}  // namespace

// Only the first character after the skipped prefix counts. " -07" loses its space, sign and zero
// and is true by the 7; "000" runs out of characters and is false; "false" stops at f and is
// false.
bool manifestBooleanValue(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        ++at;
    }
    while (at < text.size() && text[at] == '0') {
        ++at;
    }
    if (at == text.size()) {
        return false;
    }
    const char c = text[at];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<double> manifestDecimalValue(std::string_view text) {
    text = trimmed(text);
    // from_chars accepts a leading minus but not a plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // from_chars stops quietly at the first character it cannot use, so the end must be checked
    // too: "12ms" stops at m, and "1e3" at e because the fixed format takes no exponent. The
    // finite check turns away "inf" and "nan", which from_chars does read.
    if (text.empty() || failure != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

Manifest Manifest::fromDocument(const XmlElement& root) {
    Manifest manifest;
    manifest.referralUrl = attributeAt(root, {"common", "referral"}, "url");
    manifest.referralIsActivated =
        manifestBooleanValue(attributeAt(root, {"common", "referral"}, "enabled").value_or(""));
    // An element that is present without readable levels gives an empty vector, not none, and an
    // empty vector does replace the previous thresholds.
    if (const XmlElement* ping = find(root, {"common", "networkinfos", "ping"})) {
        manifest.pingLevels = levelsOf(*ping);
    }
    if (const XmlElement* packets = find(root, {"common", "networkinfos", "packets"})) {
        manifest.packetLostLevels = levelsOf(*packets);
    }
    manifest.minimalVersion = attributeAt(root, {"mac", "versions"}, "minimal");
    manifest.currentVersion = attributeAt(root, {"mac", "versions"}, "current");
    manifest.storeUrl = attributeAt(root, {"mac", "storeurl"}, "url");
    if (const XmlElement* networks = find(root, {"mac", "networks"})) {
        // Children are grouped by element name, so one lookup gives all the "network" siblings.
        auto list = networks->children.find("network");
        if (list != networks->children.end()) {
            for (const XmlElement& network : list->second) {
                if (auto name = network.attribute("name")) {
                    // Assignment through the map lets the last of several entries with the same
                    // name win. An entry without a name is skipped.
                    manifest.networks[*name] =
                        manifestBooleanValue(network.attribute("enabled").value_or(""));
                }
            }
        }
    }
    manifest.referralImageUrl = attributeAt(root, {"mac", "referral"}, "image");
    return manifest;
}
