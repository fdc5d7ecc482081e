#pragma once

#include "platform/error/Error.h"

#include <string>
#include <string_view>

// The failures that the request pipeline itself reports, in the domain of every
// request failure.
namespace request_pipeline {

inline constexpr std::string_view kErrorDomain = "RequestErrorDomain";
// The request was cancelled before its turn on the executor's queue.
inline constexpr int kCancelled = 130;
// The pipeline could not run the request: no handler, a handler that answered
// neither a result nor an error, or a handler that threw.
inline constexpr int kInternalFailure = 131;

inline platform::Error cancelledError() {
    return platform::Error(std::string(kErrorDomain), kCancelled, "The request was cancelled");
}

inline platform::Error internalFailure(std::string description) {
    return platform::Error(std::string(kErrorDomain), kInternalFailure, std::move(description));
}

}  // namespace request_pipeline
