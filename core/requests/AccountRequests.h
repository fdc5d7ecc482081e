#pragma once

// Requests of log-in, account and session. Password fields hold the toolkit's
// password digest (KTCrypto::encodedDataWithString), never the text; `locale` and
// `timezone` are filled by the maker from RequestLocale when it makes the request.

#include "core/requests/RequestRecord.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <optional>
#include <string>

struct BooleanResult;
struct LoggedInResult;
struct ReferralProgramResult;

// Logs in with login and password digest, after the manifest and protocol checks;
// answered with a LoggedInResult.
OMBREL_REQUEST(LoginRequest, TwoWay, LoggedInResult) {
    std::string login;
    std::string password;
    std::string pushToken;
    std::string deviceIdentifier;
    std::string locale;
    std::string timezone;
};

// Logs in again with the session token of an earlier log-in; a LoggedInResult.
OMBREL_REQUEST(LoginWithTokenRequest, TwoWay, LoggedInResult) {
    std::string pushToken;
    std::optional<KTGUID> sessionToken;
    std::string deviceIdentifier;
    std::string locale;
    std::string timezone;
};

// Logs in through an external network; a LoggedInResult.
OMBREL_REQUEST(ExternalLoginRequest, TwoWay, LoggedInResult) {
    std::string pushToken;
    std::string deviceIdentifier;
    std::int32_t externalNetwork = 0;  // an OMExternalNetwork value, sent unchanged
    std::string locale;
    std::string timezone;
};

// Reconnects in the background with the stored session token; a LoggedInResult.
OMBREL_REQUEST(ReconnectRequest, TwoWay, LoggedInResult) {
    std::optional<KTGUID> sessionToken;
    std::string deviceIdentifier;
    std::string pushToken;
    std::string locale;
    std::string timezone;
};

// Whether the session server accepts this client's protocol version; a
// BooleanResult. Only the log-in handlers make it.
OMBREL_REQUEST(CheckProtocolVersionRequest, TwoWay, BooleanResult){};

// Ends the main session, first setting the presence to offline when `needUpdate`.
OMBREL_REQUEST(LogoutRequest, OneWay) {
    LogoutRequest() = default;
    explicit LogoutRequest(bool updatePresence) : needUpdate(updatePresence) {}

    bool needUpdate = false;
};

// Hands an external network's access token and redirect address to the server.
OMBREL_REQUEST(SendExternalAccessTokenRequest, OneWay) {
    std::string accessToken;
    std::string redirectUri;
};

// Creates an account on an anonymous session; a BooleanResult.
OMBREL_REQUEST(CreateAccountRequest, TwoWay, BooleanResult) {
    std::string mail;
    std::string password;
    std::string firstName;
    std::string lastName;
    std::string nickName;
    std::string country;
    std::string city;
    std::string company;
    std::string jobTitle;
    std::string locale;
    std::string timezone;
};

// Whether an e-mail address is free for a new account; a BooleanResult.
OMBREL_REQUEST(CheckMailAvailabilityRequest, TwoWay, BooleanResult) {
    std::string mail;
};

// Sends the account-activation mail again.
OMBREL_REQUEST(ResendActivationMailRequest, OneWay) {
    std::string mail;
};

// Resets the password of the account with this e-mail address.
OMBREL_REQUEST(ResetPasswordRequest, OneWay) {
    std::string mail;
};

// Changes the password; both fields are digests.
OMBREL_REQUEST(UpdatePasswordRequest, OneWay) {
    std::string oldPassword;
    std::string wantedPassword;
};

// The referral programme's counters; a ReferralProgramResult.
OMBREL_REQUEST(LoadReferralProgramRequest, TwoWay, ReferralProgramResult){};

// Enters the background session of a push device token, with a badge value.
OMBREL_REQUEST(EnterBackgroundSessionRequest, OneWay) {
    std::string deviceToken;
    std::int32_t badgeValue = 0;
};

// Leaves the background session of a push device token.
OMBREL_REQUEST(ExitBackgroundSessionRequest, OneWay) {
    std::string deviceToken;
};

// Refreshes the background session of a push device token, on the background session.
OMBREL_REQUEST(RefreshBackgroundSessionRequest, OneWay) {
    std::string deviceToken;
};
