#pragma once

#include "platform/error/Error.h"

#include <string>
#include <string_view>

// The error domains of the handlers themselves, each declared once here. The
// request failures that every handler passes on (no response, wrong payload, the
// server's error, a cancelled request, a missing handler) are the connection
// layer's (ConnectionErrors.h).

// The log-in's checks of the application and protocol versions.
inline constexpr std::string_view LoginVersionErrorDomain = "LoginVersionErrorDomain";
enum class LoginVersionError : int {
    NoSessionServer = 1024,    // the protocol-version check named no session server
    ApplicationTooOld = 1025,  // older than the minimal version of the version manifest
};

// The answer to the join of a conference is missing without any other error.
inline constexpr std::string_view JoinRequestDomain = "JoinRequestDomain";
inline constexpr int JoinAnswerMissing = 1026;
// The media engine made no offer for the master connection to the conference server.
inline constexpr int JoinNoMasterOffer = 1028;
// The server's answer to the master offer came without a candidate; the conference
// has been left.
inline constexpr int JoinAnswerWithoutCandidates = 1029;
// An invitation was accepted whose conference the client no longer holds (it ended,
// or the client was logged out since): nothing was left or joined.
inline constexpr int JoinConferenceNotHeld = 1030;

// The same for the join of the demonstration conference.
inline constexpr std::string_view JoinDemoRequestDomain = "JoinDemoRequestDomain";
inline constexpr int JoinDemoAnswerMissing = 1027;

inline platform::Error loginVersionError(LoginVersionError code, std::string description = {}) {
    return platform::Error(LoginVersionErrorDomain, code, std::move(description));
}

inline platform::Error joinAnswerMissingError() {
    return platform::Error(JoinRequestDomain, JoinAnswerMissing, "the join was not answered");
}

inline platform::Error joinNoMasterOfferError() {
    return platform::Error(JoinRequestDomain, JoinNoMasterOffer,
                           "no offer could be made for the conference server");
}

inline platform::Error joinAnswerWithoutCandidatesError() {
    return platform::Error(JoinRequestDomain, JoinAnswerWithoutCandidates,
                           "the conference server answered without a candidate");
}

inline platform::Error joinConferenceNotHeldError() {
    return platform::Error(JoinRequestDomain, JoinConferenceNotHeld,
                           "the invitation's conference is no longer held");
}

inline platform::Error joinDemoAnswerMissingError() {
    return platform::Error(JoinDemoRequestDomain, JoinDemoAnswerMissing,
                           "the demonstration join was not answered");
}
