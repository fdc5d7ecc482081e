#pragma once

#include <any>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// The error object of failed operations: a domain string, an integer code and a
// description ("RequestErrorDomain", 128, "..."). Synchronous operations fill one
// through an out-parameter; asynchronous ones hand one to their delegate.
// `userInfo` carries what a caller may need beyond the code, such as the server's
// own error message under a key the producing layer documents.
struct Error {
    std::string domain;
    int code = 0;
    std::string description;
    std::map<std::string, std::any> userInfo;

    Error() = default;
    Error(std::string domain, int code, std::string description = {})
        : domain(std::move(domain)), code(code), description(std::move(description)) {}

    bool is(std::string_view otherDomain, int otherCode) const {
        return domain == otherDomain && code == otherCode;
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

}  // namespace platform
