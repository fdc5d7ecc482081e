#include "core/handlers/ConferenceStartHandlers.h"
#include "core/handlers/DemoConferenceHandlers.h"
#include "core/handlers/HandlerRegistration.h"
#include "core/handlers/InvitationHandlers.h"
#include "core/handlers/JoinConferenceHandler.h"
#include "core/handlers/LeaveAndSwitchHandlers.h"
#include "core/handlers/MailShareAndDialInHandlers.h"
#include "core/handlers/MeetingHandlers.h"
#include "core/handlers/PeerOfferHandlers.h"
#include "core/handlers/WhisperHandlers.h"

void registerConferenceHandlerClasses(platform::di::Container& container) {
    // Meetings, their chat and the scheduled conferences.
    container.registerClasses<CreateMeetingHandler, LoadMeetingsHandler, LoadMeetingDetailsHandler,
                              ReadMeetingHandler, SendMessageHandler, CreateScheduledHandler,
                              CancelScheduledConferenceHandler>();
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
