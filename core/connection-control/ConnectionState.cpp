/*
 * Maps connection states to the names the log shows and the server's numeric log-in causes to
 * those an observer gets. Both functions depend on their argument alone and answer a fallback for
 * a value they don't know.
 */
#include "core/connection-control/ConnectionState.h"

#include <array>

std::string stringForState(ConnectionState state) {
    switch (state) {
        case ConnectionState::None:
            return "None";
        case ConnectionState::Disconnected:
            return "Disconnected";
        case ConnectionState::Connecting:
            return "Connecting";
        case ConnectionState::Connected:
            return "Connected";
        case ConnectionState::Disconnecting:
            return "Disconnecting";
    }
    // Reached only by a number cast to the enum that matches no enumerator.
    return "UnsupportedState";
}

LoginFailureCause failureCauseForServerCause(std::int32_t serverCause) {
    using enum LoginFailureCause;
    // Indexed by the server's cause minus one.
    static constexpr std::array<LoginFailureCause, 7> kCauses{
        BadLoginOrPassword,  Other, AccountNotActivated, AlreadyLoggedIn,
        SessionTokenRefused, Other, SessionTokenRefused};
    // Tested before the subtraction and the indexing: 0 and 8 both give Other, while 4 reads
    // kCauses[3], AlreadyLoggedIn.
    if (serverCause < 1 || serverCause > static_cast<std::int32_t>(kCauses.size())) {
        return Other;
    }
    return kCauses[static_cast<std::size_t>(serverCause - 1)];
}
