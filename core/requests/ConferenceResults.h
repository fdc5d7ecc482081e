#pragma once

// Results of conferences, the dial-in number and invitations into a conference.

#include "core/requests/ResultValue.h"

#include <memory>
#include <string>
#include <vector>

class Conference;
class ConferenceUser;
class PstnNode;

// The conference that was created, joined or switched to.
OMBREL_RESULT(ConferenceResult) {
    // "Conference result: " and the conference's id alone: a conference holds the
    // security token that its requests carry, which never reaches a log line.
    std::string description() const override;

    std::shared_ptr<Conference> conference;
};

// The children of a node of the dial-in number tree, and the name of their level.
OMBREL_RESULT(PstnPhoneNumberResult) {
    std::vector<std::shared_ptr<PstnNode>> nodesList;
    std::string nodeTitle;
};

// No path of the client makes one.
OMBREL_RESULT(UserInvitedResult) {
    // "UserInvitedResult " and the participant's text.
    std::string description() const override;

    std::shared_ptr<ConferenceUser> user;
};
