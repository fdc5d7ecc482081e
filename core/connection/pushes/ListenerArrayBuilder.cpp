#include "core/connection/pushes/ListenerArrayBuilder.h"

#include "core/connection/pushes/PushListeners.h"

#include <stdexcept>

const std::vector<std::string>& ListenerArrayBuilder::getListenerClassesNames() {
    static const std::vector<std::string> names{
        "OwnAvatarUpdatedListener",
        "AvatarUpdatedListener",
        "ConferenceDestroyedListener",
        "ContactSubscriptionAcceptedListener",
        "ContactSubscriptionReceivedListener",
        "ErrorListener",
        "InvitationReceivedListener",
        "OwnConferenceCreatedListener",
        "OwnContactGroupChangedListener",
        "OwnContactRemovedListener",
        "OwnContactSubscribedListener",
        "OwnContactSubscriptionAcceptedListener",
        "OwnContactSubscriptionDeclinedListener",
        "OwnGroupAddedListener",
        "OwnGroupModifiedListener",
        "OwnGroupRemovedListener",
        "OwnUserInvitedListener",
        "OwnPresenceUpdatedListener",
        "PresenceUpdatedListener",
        "ProfileUpdatedListener",
        "OwnProfileUpdatedListener",
        "UserInvitedListener",
        "UserJoinedListener",
        "UserRegisteredListener",
        "UserStatusUpdatedListener",
        "UserSwitchedListener",
        "OwnConferenceDeclinedListener",
        "OwnConferenceJoinedListener",
        "WhisperAcceptedListener",
        "WhisperDeclinedListener",
        "WhisperInvitationReceivedListener",
        "WhisperLeftListener",
        "ChatMessageReceivedListener",
        "OwnEventsClearedListener",
        "OwnActivitiesClearedListener",
        "ExternalAuthenticationRequiredListener",
        "ContactsAddedListener",
        "ContactsMatchedListener",
        "OwnExternalInvitationsSentListener",
        "ExternalContactRegisteredListener",
        "ContactsSyncInProgressListener",
        "ScheduledConferenceActivityAddedListener",
        "ScheduledConferenceActivityDeletedListener",
        "ScheduledConferenceActivityUpdatedListener",
        "ContactsSuggestionListener",
        "ConferenceAnswerCreatedListener",
        "ConferenceOfferCreatedListener",
        "ConferenceOfferRequestedListener",
        "OwnUserSwitchedListener",
        "ConferenceCodecQualityRequestedListener",
        "ConferenceUserQualityChangedListener",
        "DemoConferenceAnswerCreatedListener",
        "DemoUserStatusUpdatedListener",
        "FavoritesUpdatedListener",
        "EventAddedListener",
        "EventDeletedListener",
        "EventUpdatedListener",
        "MeetingAddedOrUpdatedListener",
        "MeetingEventAddedOrUpdatedListener",
        "MeetingReadTimestampUpdatedListener",
        "BadgeCounterUpdatedListener",
    };
    return names;
}

void ListenerArrayBuilder::awakeFromContainer() {
    std::shared_ptr<platform::di::Container> container =
        platform::di::Container::defaultContainer();
    registerPushListenerClasses(*container);
    listeners_.clear();
    for (const std::string& name : getListenerClassesNames()) {
        auto object = container->objectNamed<PushExtractorBase>(name);
        if (!object) {
            throw std::logic_error("ClassNotFoundException: Class " + name + " not found");
        }
        listeners_.push_back(std::move(object));
    }
}
