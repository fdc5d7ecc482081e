#pragma once

#include <string_view>

// The error domains and codes of the toolkit, each declared once here.

inline constexpr std::string_view KTTCPConnectorErrorDomain = "KTTCPConnectorErrorDomain";

// Codes of the errors in KTTCPConnectorErrorDomain.
enum class KTTCPConnectorError : int {
    InvalidEndPoint = 1,  // refused at once: empty host, or port outside 1 to 65535
    AlreadyOpened = 2,    // refused at once: a connector is opened only once
    ConnectTimedOut = 3,
    ConnectFailed = 4,  // refused, unreachable, unknown host
    ClosedByPeer = 5,
    SocketFailure = 6,  // a read or a write failed
    FrameTooLarge = 7,  // a framed read asked for more than the maximum frame size
};

inline constexpr std::string_view KTCacheConnectorErrorDomain = "KTCacheConnectorErrorDomain";

// Codes of the errors in KTCacheConnectorErrorDomain.
enum class KTCacheConnectorError : int {
    LoadCancelledByFlush = 1,  // the cache was flushed while its load was running
};

inline constexpr std::string_view KTBaseViewControllerErrorDomain =
    "KTBaseViewControllerErrorDomain";

// Codes of the errors in KTBaseViewControllerErrorDomain.
enum class KTBaseViewControllerError : int {
    UnexpectedResult = 1,  // a result of another class than the screen's handler takes
};
