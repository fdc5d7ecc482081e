#pragma once

#include <optional>

// The navigation delegate of the screens, which the application delegate implements.
// Each operation is optional; one the delegate does not answer answers none.
class BaseViewDelegate {
  public:
    virtual ~BaseViewDelegate() = default;

    // Whether the session server can be reached.
    virtual std::optional<bool> isReachable() { return std::nullopt; }
};
