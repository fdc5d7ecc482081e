#pragma once

// Results of log-in and of the referral programme.

#include "core/requests/ResultValue.h"
#include "toolkit/KTGUID.h"

#include <cstdint>
#include <optional>

// A log-in's answer. Its log text is the default one: `sessionID` is the session
// token and never reaches a log line.
OMBREL_RESULT(LoggedInResult) {
    std::optional<KTGUID> sessionID;
    std::optional<KTGUID> userID;
    bool firstLogin = false;
    std::int32_t network = 0;  // the authentication type: 0, 2, 3 or 8
};

// The referral programme's two counters.
OMBREL_RESULT(ReferralProgramResult) {
    std::int64_t sentInvitations = 0;
    std::int64_t qualifiedInvitations = 0;
};
