#include "core/model/Badge.h"

#include <algorithm>

std::shared_ptr<Badge> Badge::fromProtocol(const OMBadgeCounter& counter) {
    auto badge = std::make_shared<Badge>();
    badge->setType(typeFromProtocol(counter.badgeCounterType()));
    badge->setValue(counter.number());
    return badge;
}

std::int32_t Badge::typeFromProtocol(std::int32_t protocolType) {
    switch (protocolType) {
        case OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES:
            return kLiveConference;
        case OM_BADGE_COUNTER_TYPE_MISSED_CONFERENCES:
            return kMissedConference;
        case OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS:
            return kConferenceInvitation;
        case OM_BADGE_COUNTER_TYPE_MEETINGS:
            return kMeeting;
        case OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES:
            return kScheduledConference;
        default:
            return kAll;
    }
}

std::string Badge::typeToString(std::int32_t type) {
    switch (type) {
        case kLiveConference:
            return "badgetype_live_conf";
        case kMissedConference:
            return "badgetype_missed_conf";
        case kConferenceInvitation:
            return "badgetype_invitation_conf";
        case kScheduledConference:
            return "badgetype_scheduled";
        case kMeeting:
            return "badgetype_meeting";
        default:
            return "badgetype_ALL";
    }
}

void Badge::setValue(std::int32_t value) {
    beginUpdate();
    setProperty("value", value_, std::max(value, 0));
    commitUpdate();
}

KTIdentifierValue Badge::identifier() {
    std::call_once(identifierOnce_, [this] { setIdentifier(typeToString(type())); });
    return KTBusinessObject::identifier();
}
