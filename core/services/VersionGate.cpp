/*
 * Decides whether a build reaches a minimal version. Both texts are split at their dots and
 * compared pair by pair from the left; the first unequal pair decides, and equal versions pass.
 */
#include "core/services/VersionGate.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<std::string_view> componentsOf(std::string_view version) {
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = version.find('.', start);
        // At the last component `dot` is npos, and substr cuts the oversized length at the end of
        // the text. Empty parts are kept: "1..2" gives "1", "" and "2".
        components.push_back(version.substr(start, dot - start));
        if (dot == std::string_view::npos) {
            return components;
        }
        start = dot + 1;
    }
}

std::optional<std::uint64_t> numberOf(std::string_view component) {
    std::uint64_t value = 0;
    const char* end = component.data() + component.size();
    auto [stop, failure] = std::from_chars(component.data(), end, value);
    // The whole component must be digits that fit 64 bits. "3b" stops at the b and gives none,
    // which sends the pair to the text comparison.
    if (component.empty() || failure != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Negative when `a` sorts before `b`.
int compareComponents(std::string_view a, std::string_view b) {
    auto numberA = numberOf(a);
    auto numberB = numberOf(b);
    if (numberA && numberB) {
        return *numberA < *numberB ? -1 : (*numberA > *numberB ? 1 : 0);
    }
    const int text = a.compare(b);
    return text < 0 ? -1 : (text > 0 ? 1 : 0);
}

}  // namespace

bool buildVersionMeetsMinimal(std::string_view buildVersion, std::string_view minimalVersion) {
    if (minimalVersion.empty()) {
        return true;
    }
    const auto minimal = componentsOf(minimalVersion);
    const auto build = componentsOf(buildVersion);
    const std::size_t count = std::max(minimal.size(), build.size());
    for (std::size_t index = 0; index < count; ++index) {
        const std::string_view minimalPart = index < minimal.size() ? minimal[index] : "0";
        const std::string_view buildPart = index < build.size() ? build[index] : "0";
        const int order = compareComponents(minimalPart, buildPart);
        if (order != 0) {
            // The order is that of the minimal part against the build's, so negative means the
            // build is newer. Minimal 2.0 against build 2.0.1 compares "0" with "1" in the third
            // pair and passes.
            return order < 0;
        }
    }
    return true;
}
