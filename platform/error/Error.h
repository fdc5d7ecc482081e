#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// An enumeration of the codes of one domain.
template <typename T>
concept ErrorCodeEnum = std::is_enum_v<T>;

// The error object of failed operations: a domain string, an integer code and a
// description ("RequestErrorDomain", 128, "..."). Synchronous operations fill one
// through an out-parameter; asynchronous ones hand one to their delegate. An error
// is set when it has a domain; a default-made one is "no error".
// `userInfo` carries what a caller may need beyond the code, such as the server's
// own error message under a key the producing layer documents.
//
// Each layer declares its domains and codes once, as named constants, in its one
// errors header (ConnectionErrors.h, KTErrors.h, PlatformErrors.h, ...); codes may
// be enumerations, which Error takes and compares as they stand.
struct Error {
    std::string domain;
    int code = 0;
    std::string description;
    std::map<std::string, std::any> userInfo;

    Error() = default;
    Error(std::string_view domain, int code, std::string description = {})
        : domain(domain), code(code), description(std::move(description)) {}
    template <ErrorCodeEnum Code>
    Error(std::string_view domain, Code code, std::string description = {})
        : Error(domain, static_cast<int>(code), std::move(description)) {}

    bool isSet() const { return !domain.empty(); }

    bool is(std::string_view otherDomain, int otherCode) const {
        return domain == otherDomain && code == otherCode;
    }
    template <ErrorCodeEnum Code>
    bool is(std::string_view otherDomain, Code otherCode) const {
        return is(otherDomain, static_cast<int>(otherCode));
    }

    // The value stored under `key` when it holds a T.
    template <typename T>
    std::optional<T> info(const std::string& key) const {
        auto it = userInfo.find(key);
        if (it == userInfo.end()) {
            return std::nullopt;
        }
        if (const T* value = std::any_cast<T>(&it->second)) {
            return *value;
        }
        return std::nullopt;
    }
};

// Fills an optional out-parameter; callers that do not care pass nullptr.
inline void setError(Error* out, Error error) {
    if (out != nullptr) {
        *out = std::move(error);
    }
}

// Whether an optional out-parameter holds an error.
inline bool isSet(const Error* error) {
    return error != nullptr && error->isSet();
}

}  // namespace platform
