#include "core/model/ContactInvitation.h"

#include "core/model/ConferenceUser.h"

std::shared_ptr<ContactInvitation> ContactInvitation::fromProtocol(
    const OMInvitation& message, std::shared_ptr<ContactInvitation> entry) {
    if (!entry) {
        entry = std::make_shared<ContactInvitation>();
    }
    auto profile = entry->shortProfileFactory ? entry->shortProfileFactory()
                                              : std::make_shared<ShortProfile>();
    entry->user = ShortProfile::shortProfileFromProtocolShortProfile(message.user(), profile);
    const auto serverTime = static_cast<double>(message.countdownTimestamp());
    entry->countDownTimestamp = entry->timerService ? entry->timerService->add(serverTime)
                                                    : static_cast<std::int64_t>(serverTime);
    return entry;
}

std::shared_ptr<ContactInvitation> ContactInvitation::fromConferenceUser(
    const ConferenceUser& user) {
    auto entry = std::make_shared<ContactInvitation>();
    entry->user = user.profile();
    entry->countDownTimestamp = user.countDownTimestamp();
    return entry;
}
