#pragma once

#include "core/connection/requests/TimerServicing.h"
#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <cstdint>
#include <memory>

class ConferenceUser;

// One person invited to a conference: the short profile and the invitation time,
// in milliseconds since 1970 on the local clock (0: no countdown).
class ContactInvitation {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<ContactInvitation>& in) {
        in.property("timerService", &ContactInvitation::timerService);
        in.factory("shortProfileFactory", &ContactInvitation::shortProfileFactory);
    }

    // Fills `entry` (a new one from the container) from the message: the profile,
    // and the time moved onto the local clock by the server-clock offset. A message
    // without a time gives the offset itself, a time in 1970: no countdown.
    static std::shared_ptr<ContactInvitation> fromProtocol(
        const OMInvitation& message, std::shared_ptr<ContactInvitation> entry);
    // The participant's profile and countdown time.
    static std::shared_ptr<ContactInvitation> fromConferenceUser(const ConferenceUser& user);

    std::shared_ptr<ShortProfile> user;
    std::int64_t countDownTimestamp = 0;

    std::shared_ptr<TimerServicing> timerService;
    platform::di::Factory<ShortProfile> shortProfileFactory;
};
