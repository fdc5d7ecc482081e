#pragma once

#include "platform/error/Error.h"

#include <string>
#include <string_view>

// The error domains and codes of the connection layer, each declared once here.
// Callers handle these as results; programming errors are exceptions instead.

// Request failures, as the request handlers and screens see them.
inline constexpr std::string_view RequestErrorDomain = "RequestErrorDomain";
enum class RequestError : int {
    NoResponse = 128,          // no response in time, or the connection went while waiting
    UnexpectedResponse = 129,  // neither the expected payload nor an error response
    Rejected = 130,            // the server answered with an error response
    Cancelled = 130,           // cancelled before its turn on the executor's queue
    // The pipeline could not run the request: no handler, a handler that answered
    // neither a result nor an error, or a handler that threw.
    InternalFailure = 131,
};

inline platform::Error requestError(RequestError code, std::string description = {}) {
    return platform::Error(RequestErrorDomain, code, std::move(description));
}

// Failures of the connection itself.
inline constexpr std::string_view ConnectionErrorDomain = "Connection";
enum class ConnectionError : int {
    NotConnected = 0,        // the connect wait ended without a connection
    TimedOut = 1,            // the connect time-out passed
    MalformedFrame = 2,      // a length prefix longer than five bytes or above 2^31 - 1
    FrameTooLarge = 3,       // a frame above the configured maximum
    UndecodableMessage = 4,  // a frame body that is not a server message
    InvalidEndPoint = 5,     // a host or port that the server named cannot be used
};

// A one-way request that got neither its acknowledgement nor an error.
inline constexpr std::string_view GrabberErrorDomain = "ErrorDomainGrabber";
inline constexpr int GrabberNoAcknowledgement = 1;
