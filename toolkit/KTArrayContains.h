#pragma once

#include <any>
#include <span>
#include <string>
#include <string_view>

// Membership of a text in a list, compared exactly (case and all).
class KTArrayContains {
  public:
    static bool containsString(std::span<const std::string> list, std::string_view text);

    // Elements that are not texts (std::string or const char*) are skipped.
    static bool containsString(std::span<const std::any> list, std::string_view text);
};
