#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kinds of exception the server names in its error answers, and their names.
class ExceptionType {
  public:
    enum Value : std::int32_t {
        None = 0,
        Business = 1,
        Security = 2,
        EarlierRequestAlreadyFailed = 3,
        Unknown = 4,
    };

    ExceptionType() = delete;

    // "None", "Business", "Security", "EarlierRequestAlreadyFailed", "Unknown"; any
    // other value is "unknown".
    static std::string convertToString(std::int32_t value);
    // The value of one of the first four names, exactly as written; Unknown for any
    // other text.
    static std::int32_t convertToEnum(std::string_view name);
};
