#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

// A class name given as a template argument, so that a request or result record
// states its name once, in its declaration, and every text derived from it (type,
// handler name, log text) follows from that one place.
template <std::size_t N>
struct RecordName {
    // Implicit, so that a string literal can stand as the template argument.
    constexpr RecordName(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT

    constexpr std::string_view view() const { return {chars, N - 1}; }

    char chars[N]{};
};
