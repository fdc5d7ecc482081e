#include "core/handlers/HandlerRegistration.h"

#include "core/handlers/ActivityHandlers.h"
#include "core/handlers/CheckMailAvailabilityHandler.h"
#include "core/handlers/CheckProtocolVersionHandler.h"
#include "core/handlers/ConferenceStartHandlers.h"
#include "core/handlers/ContactHandlers.h"
#include "core/handlers/ContactSearchHandlers.h"
#include "core/handlers/ContactSyncHandlers.h"
#include "core/handlers/ContactSyncSettings.h"
#include "core/handlers/CreateAccountHandler.h"
#include "core/handlers/DemoConferenceHandlers.h"
#include "core/handlers/EmailHandlers.h"
#include "core/handlers/EnterBackgroundSessionHandler.h"
#include "core/handlers/EventAndBadgeHandlers.h"
#include "core/handlers/ExitBackgroundSessionHandler.h"
#include "core/handlers/ExternalLoginHandler.h"
#include "core/handlers/GroupHandlers.h"
#include "core/handlers/InvitationHandlers.h"
#include "core/handlers/JoinConferenceHandler.h"
#include "core/handlers/LeaveAndSwitchHandlers.h"
#include "core/handlers/LoadReferralProgramHandler.h"
#include "core/handlers/LoginHandler.h"
#include "core/handlers/LoginSettings.h"
#include "core/handlers/LoginWithTokenHandler.h"
#include "core/handlers/LogoutHandler.h"
#include "core/handlers/MailShareAndDialInHandlers.h"
#include "core/handlers/MeetingHandlers.h"
#include "core/handlers/PeerOfferHandlers.h"
#include "core/handlers/PhoneHandlers.h"
#include "core/handlers/ProfileHandlerSettings.h"
#include "core/handlers/ProfileHandlers.h"
#include "core/handlers/ReconnectHandler.h"
#include "core/handlers/RefreshBackgroundSessionHandler.h"
#include "core/handlers/ResendActivationMailHandler.h"
#include "core/handlers/ResetPasswordHandler.h"
#include "core/handlers/SendExternalAccessTokenHandler.h"
#include "core/handlers/UpdatePasswordHandler.h"
#include "core/handlers/UpdatePresenceHandler.h"
#include "core/handlers/WhisperHandlers.h"

void registerHandlerClasses(platform::di::Container& container) {
    container.registerClasses<CheckMailAvailabilityHandler, UpdatePresenceHandler>();
    // The account operations and the background sessions.
    container.registerClasses<CreateAccountHandler, ResetPasswordHandler,
                              ResendActivationMailHandler, UpdatePasswordHandler,
                              EnterBackgroundSessionHandler, ExitBackgroundSessionHandler,
                              RefreshBackgroundSessionHandler, LoadReferralProgramHandler>();
    // Log-in, reconnection and log-out; the start-up (or a test) may register its own
    // settings before, and the first one holds.
    container.registerClasses<LoginHandler, LoginWithTokenHandler, ExternalLoginHandler,
                              CheckProtocolVersionHandler, ReconnectHandler,
                              SendExternalAccessTokenHandler, LogoutHandler>();
    container.registerClass<LoginSettings>(platform::di::Scope::Shared);
    // Profiles and avatars, the own e-mail addresses and phone numbers, groups.
    container.registerClasses<LoadProfileHandler, LoadProfilesHandler, LoadOwnProfileHandler,
                              UpdateProfileHandler, UpdateAvatarHandler, LoadAvatarHandler>();
    container.registerClasses<AddEmailHandler, RemoveEmailHandler, SetEmailAsDefaultHandler,
                              ResendValidationEmailHandler>();
    container.registerClasses<AddPhoneHandler, RemovePhoneHandler, SetPhoneAsDefaultHandler,
                              ValidatePhoneHandler, ResendValidationSmsHandler>();
    container.registerClasses<LoadGroupsHandler, AddGroupHandler, RemoveGroupHandler,
                              UpdateGroupNameHandler>();
    // Contacts and contact requests, the member search, contact events, favourites.
    container.registerClasses<LoadContactsHandler, AddContactHandler, RemoveContactHandler,
                              AcceptContactHandler, DeclineContactHandler, CancelInvitationHandler,
                              UpdateContactProfileHandler, ChangeContactGroupHandler>();
    container.registerClasses<SearchContactsHandler, SearchContactByMailHandler,
                              LoadContactEventsHandler, LoadFavoritesHandler>();
    // The conference history, the feed events and the unread counters.
    container.registerClasses<LoadActivitiesHandler, ClearActivitiesHandler>();
    container.registerClasses<LoadEventsHandler, ClearEventsHandler, LoadBadgesHandler>();
    // Meetings, their chat and the scheduled conferences.
    container.registerClasses<CreateMeetingHandler, LoadMeetingsHandler, LoadMeetingDetailsHandler,
                              ReadMeetingHandler, SendMessageHandler, CreateScheduledHandler,
                              CancelScheduledConferenceHandler>();
    container.registerClass<ProfileHandlerSettings>(platform::di::Scope::Shared);
    // The matches of the address book and of the social networks.
    container.registerClasses<AddressBookContactSyncHandler, ExternalContactSyncHandler,
                              RemoveExternalContactSubscriptionHandler>();
    container.registerClass<ContactSyncSettings>(platform::di::Scope::Shared);
    // Conference signalling: join, leave, switch, and the peers' offers and answers.
    container.registerClasses<JoinConferenceHandler, LeaveConferenceHandler,
                              LeaveActiveConferenceHandler, SwitchToConferenceHandler,
                              CreateConferenceOffersHandler, CreateConferenceAnswerHandler>();
    // The demonstration conference, which needs no account.
    container.registerClasses<CreateDemoConferenceHandler, JoinDemoConferenceHandler,
                              CreateDemoConferenceOffersHandler, LeaveDemoConferenceHandler>();
    // Starting conferences, their invitations and whispers; mail invitations, the
    // share and the dial-in numbers.
    container
        .registerClasses<CreateConferenceHandler, CreateMeetNowHandler,
                         CreateConferenceFromMeetHandler, AcceptInvitationHandler,
                         InviteUserHandler, DeclineInvitationHandler, LaterInvitationHandler>();
    container.registerClasses<InviteWhisperHandler, AcceptWhisperHandler, DeclineWhisperHandler,
                              LeaveWhisperHandler>();
    container.registerClasses<SendMailInvitationsHandler, ExternalNetworkShareHandler,
                              SearchPstnPhoneNumberHandler>();
}
