#pragma once

#include <cstdint>
#include <string>

// The main connection as the connection controller sees it.
enum class ConnectionState : std::int32_t {
    None = 0,
    Disconnected = 1,
    Connecting = 2,
    Connected = 3,
    Disconnecting = 4,
};

// The kinds of log-in. 0 to 7 are also the protocol's external-network numbers.
using AuthenticationType = std::int32_t;
inline constexpr AuthenticationType kAuthenticationOwnAccount = 0;
inline constexpr AuthenticationType kAuthenticationFacebook = 2;
inline constexpr AuthenticationType kAuthenticationGoogle = 3;
inline constexpr AuthenticationType kAuthenticationSessionToken = 8;

// What a failed log-in tells its observer, as the log-in screen reads it.
enum class LoginFailureCause : std::int32_t {
    BadLoginOrPassword = 0,
    AccountNotActivated = 1,
    ExternalLoginAbandoned = 2,
    AlreadyLoggedIn = 3,
    ApplicationTooOld = 4,
    SessionTokenRefused = 8,
    Other = 9,
};

// "None", "Disconnected", "Connecting", "Connected", "Disconnecting", and
// "UnsupportedState" for any other value: the names the log shows.
std::string stringForState(ConnectionState state);

// The failure cause of the server's log-in failure cause (OMLoginFailedError):
// 1..7 give 0, 9, 1, 3, 8, 9, 8; anything else 9.
LoginFailureCause failureCauseForServerCause(std::int32_t serverCause);
