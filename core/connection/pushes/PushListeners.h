/*
 * Defines one listener class for each row of a single list macro, which PushListeners.cpp expands
 * again for the class names and the container registrations. An X row becomes a PushExtractor
 * bound to one extension of OMPushUp, and a NONE row becomes a class that finds nothing. When a
 * push arrives, the inherited handlePush() calls the class's tryExtract() and hands a non-null
 * result to the publisher. Adding a kind of push therefore takes one new row, and the place of
 * that row decides when its listener is called relative to the others.
 */
#pragma once

#include "core/connection/pushes/PushExtractorBase.h"
#include "platform/di/Container.h"
#include "pushes/PushUp.om.h"

#include <string>
#include <vector>

// The push listeners, one per kind of server push that the managers handle, each
// named after its push with "Listener" in place of "PushUp". Every one is a shared
// instance of the container, found by its class name. This list is their calling
// order too: the listener array is made from it.
//
// X(listener class, payload class, accessor of OMPushUpRoot)
// NONE(listener class): listed in its place but bound to no push
#define OMBREL_PUSH_LISTENERS(X, NONE)                                                           \
    X(OwnAvatarUpdatedListener, OMOwnAvatarUpdatedPushUp, ownAvatarUpdatedPushUp)                \
    X(AvatarUpdatedListener, OMAvatarUpdatedPushUp, avatarUpdatedPushUp)                         \
    X(ConferenceDestroyedListener, OMConferenceDestroyedPushUp, conferenceDestroyedPushUp)       \
    X(ContactSubscriptionAcceptedListener, OMContactSubscriptionAcceptedPushUp,                  \
      contactSubscriptionAcceptedPushUp)                                                         \
    X(ContactSubscriptionReceivedListener, OMContactSubscriptionReceivedPushUp,                  \
      contactSubscriptionReceivedPushUp)                                                         \
    X(ErrorListener, OMErrorPushUp, errorPushUp)                                                 \
    X(InvitationReceivedListener, OMInvitationReceivedPushUp, invitationReceivedPushUp)          \
    X(OwnConferenceCreatedListener, OMOwnConferenceCreatedPushUp, ownConferenceCreatedPushUp)    \
    X(OwnContactGroupChangedListener, OMOwnContactGroupChangedPushUp,                            \
      ownContactGroupChangedPushUp)                                                              \
    X(OwnContactRemovedListener, OMOwnContactRemovedPushUp, ownContactRemovedPushUp)             \
    X(OwnContactSubscribedListener, OMOwnContactSubscribedPushUp, ownContactSubscribedPushUp)    \
    X(OwnContactSubscriptionAcceptedListener, OMOwnContactSubscriptionAcceptedPushUp,            \
      ownContactSubscriptionAcceptedPushUp)                                                      \
    X(OwnContactSubscriptionDeclinedListener, OMOwnContactSubscriptionDeclinedPushUp,            \
      ownContactSubscriptionDeclinedPushUp)                                                      \
    X(OwnGroupAddedListener, OMOwnGroupAddedPushUp, ownGroupAddedPushUp)                         \
    X(OwnGroupModifiedListener, OMOwnGroupModifiedPushUp, ownGroupModifiedPushUp)                \
    X(OwnGroupRemovedListener, OMOwnGroupRemovedPushUp, ownGroupRemovedPushUp)                   \
    X(OwnUserInvitedListener, OMOwnUserInvitedPushUp, ownUserInvitedPushUp)                      \
    X(OwnPresenceUpdatedListener, OMOwnPresenceUpdatedPushUp, ownPresenceUpdatedPushUp)          \
    X(PresenceUpdatedListener, OMPresenceUpdatedPushUp, presenceUpdatedPushUp)                   \
    X(ProfileUpdatedListener, OMProfileUpdatedPushUp, profileUpdatedPushUp)                      \
    X(OwnProfileUpdatedListener, OMOwnProfileUpdatedPushUp, ownProfileUpdatedPushUp)             \
    X(UserInvitedListener, OMUserInvitedPushUp, userInvitedPushUp)                               \
    NONE(UserJoinedListener)                                                                     \
    X(UserRegisteredListener, OMUserRegisteredPushUp, userRegisteredPushUp)                      \
    X(UserStatusUpdatedListener, OMUserStatusUpdatedPushUp, userStatusUpdatedPushUp)             \
    X(UserSwitchedListener, OMUserSwitchedPushUp, userSwitchedPushUp)                            \
    X(OwnConferenceDeclinedListener, OMOwnConferenceDeclinedPushUp, ownConferenceDeclinedPushUp) \
    X(OwnConferenceJoinedListener, OMOwnConferenceJoinedPushUp, ownConferenceJoinedPushUp)       \
    X(WhisperAcceptedListener, OMWhisperAcceptedPushUp, whisperAcceptedPushUp)                   \
    X(WhisperDeclinedListener, OMWhisperDeclinedPushUp, whisperDeclinedPushUp)                   \
    X(WhisperInvitationReceivedListener, OMWhisperInvitationReceivedPushUp,                      \
      whisperInvitationReceivedPushUp)                                                           \
    X(WhisperLeftListener, OMWhisperLeftPushUp, whisperLeftPushUp)                               \
    X(ChatMessageReceivedListener, OMChatMessageReceivedPushUp, chatMessageReceivedPushUp)       \
    X(OwnEventsClearedListener, OMOwnEventsClearedPushUp, ownEventsClearedPushUp)                \
    X(OwnActivitiesClearedListener, OMOwnActivitiesClearedPushUp, ownActivitiesClearedPushUp)    \
    X(ExternalAuthenticationRequiredListener, OMExternalAuthenticationRequiredPushUp,            \
      externalAuthenticationRequiredPushUp)                                                      \
    X(ContactsAddedListener, OMContactsAddedPushUp, contactsAddedPushUp)                         \
    X(ContactsMatchedListener, OMContactsMatchedPushUp, contactsMatchedPushUp)                   \
    X(OwnExternalInvitationsSentListener, OMOwnExternalInvitationsSentPushUp,                    \
      ownExternalInvitationsSentPushUp)                                                          \
    X(ExternalContactRegisteredListener, OMExternalContactRegisteredPushUp,                      \
      externalContactRegisteredPushUp)                                                           \
    X(ContactsSyncInProgressListener, OMContactsSyncInProgressPushUp,                            \
      contactsSyncInProgressPushUp)                                                              \
    X(ScheduledConferenceActivityAddedListener, OMScheduledConferenceActivityAddedPushUp,        \
      scheduledConferenceActivityAddedPushUp)                                                    \
    X(ScheduledConferenceActivityDeletedListener, OMScheduledConferenceActivityDeletedPushUp,    \
      scheduledConferenceActivityDeletedPushUp)                                                  \
    X(ScheduledConferenceActivityUpdatedListener, OMScheduledConferenceActivityUpdatedPushUp,    \
      scheduledConferenceActivityUpdatedPushUp)                                                  \
    X(ContactsSuggestionListener, OMContactsSuggestionPushUp, contactsSuggestionPushUp)          \
    X(ConferenceAnswerCreatedListener, OMConferenceAnswerCreatedPushUp,                          \
      conferenceAnswerCreatedPushUp)                                                             \
    X(ConferenceOfferCreatedListener, OMConferenceOfferCreatedPushUp,                            \
      conferenceOfferCreatedPushUp)                                                              \
    X(ConferenceOfferRequestedListener, OMConferenceOfferRequestedPushUp,                        \
      conferenceOfferRequestedPushUp)                                                            \
    X(OwnUserSwitchedListener, OMOwnUserSwitchedPushUp, ownUserSwitchedPushUp)                   \
    X(ConferenceCodecQualityRequestedListener, OMConferenceCodecQualityRequestedPushUp,          \
      conferenceCodecQualityRequestedPushUp)                                                     \
    X(ConferenceUserQualityChangedListener, OMConferenceUserQualityChangedPushUp,                \
      conferenceUserQualityChangedPushUp)                                                        \
    X(DemoConferenceAnswerCreatedListener, OMDemoConferenceAnswerCreatedPushUp,                  \
      demoConferenceAnswerCreatedPushUp)                                                         \
    X(DemoUserStatusUpdatedListener, OMDemoUserStatusUpdatedPushUp, demoUserStatusUpdatedPushUp) \
    X(FavoritesUpdatedListener, OMFavoritesUpdatedPushUp, favoritesUpdatedPushUp)                \
    X(EventAddedListener, OMEventAddedPushUp, eventAddedPushUp)                                  \
    X(EventDeletedListener, OMEventDeletedPushUp, eventDeletedPushUp)                            \
    X(EventUpdatedListener, OMEventUpdatedPushUp, eventUpdatedPushUp)                            \
    X(MeetingAddedOrUpdatedListener, OMMeetingAddedOrUpdatedPushUp, meetingAddedOrUpdatedPushUp) \
    X(MeetingEventAddedOrUpdatedListener, OMMeetingEventAddedOrUpdatedPushUp,                    \
      meetingEventAddedOrUpdatedPushUp)                                                          \
    X(MeetingReadTimestampUpdatedListener, OMMeetingReadTimestampUpdatedPushUp,                  \
      meetingReadTimestampUpdatedPushUp)                                                         \
    X(BadgeCounterUpdatedListener, OMBadgeCounterUpdatedPushUp, badgeCounterUpdatedPushUp)

// A listener bound to no push: it never publishes anything. Made anew at each lookup.
class PushListenerOfNothing : public PushExtractorBase {
  public:
    // The override is needed even though there is nothing to find: handlePush() calls tryExtract()
    // for each push it is given, and the base version throws std::logic_error. The envelope is not
    // looked at, so a null one is accepted as well. The scope stays PushScope::Account, inherited
    // from PushExtractorBase, because there is no extension number to derive another one from.
    std::shared_ptr<const google::protobuf::Message> tryExtract(
        const std::shared_ptr<const OMPushUp>& /*push*/) const override {
        // Null is the answer that handlePush() takes as "not my push", so it returns without
        // reaching the publisher. An envelope that carries OMErrorPushUp, for example, gives null
        // here, while ErrorListener, whose row names that payload, gets the message out of the
        // same envelope.
        return nullptr;
    }
};

// The row for ErrorListener becomes `class ErrorListener final : public
// PushExtractor<OMErrorPushUp, &OMPushUpRoot::errorPushUp> {};`. The template fixes the accessor's
// return type to an extension of OMPushUp holding that payload, so a row that pairs a payload with
// another push's accessor does not compile. Passing the accessor function rather than the
// extension itself means that the extension is fetched when the listener runs. The scope follows
// from the same accessor, through its number, and so needs no column in the list.
#define OMBREL_DECLARE_PUSH_LISTENER(Listener, Payload, accessor) \
    class Listener final : public PushExtractor<Payload, &OMPushUpRoot::accessor> {};
// Takes the class name alone, since a NONE row has no payload or accessor to give.
// UserJoinedListener becomes `class UserJoinedListener final : public PushListenerOfNothing {};`.
// Unlike PushExtractor, that base declares no kContainerScope of its own. Moving the row from NONE
// to X, with its payload and accessor filled in, is all it takes to bind such a listener to a
// push.
#define OMBREL_DECLARE_SILENT_LISTENER(Listener) \
    class Listener final : public PushListenerOfNothing {};
// The two macro names are passed as X and NONE, so the preprocessor writes out the class
// definitions in list order. No semicolon follows, because each definition already ends with its
// own. The helper macros are undefined right after use to keep them out of the files that include
// this header, while OMBREL_PUSH_LISTENERS stays defined for PushListeners.cpp. Its rows are
// joined by backslashes into one logical line, so a // comment put inside the list would swallow
// the rows after it.
OMBREL_PUSH_LISTENERS(OMBREL_DECLARE_PUSH_LISTENER, OMBREL_DECLARE_SILENT_LISTENER)
#undef OMBREL_DECLARE_SILENT_LISTENER
#undef OMBREL_DECLARE_PUSH_LISTENER

// The names of the listener classes, in calling order.
const std::vector<std::string>& pushListenerClassNames();

// Makes every listener class known to `container` by name.
void registerPushListenerClasses(platform::di::Container& container);
