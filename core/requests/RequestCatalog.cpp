/*
 * Builds a compile-time table with one entry per listed request class and answers lookups in it.
 * An entry copies the constants of the class's declaration and points at a function that makes an
 * empty request, so code holding just a name can find the entry, call make and get a request to
 * dispatch. Types and handler names are not stored but derived from the class name at each call.
 * The table is constant with static storage, so the spans and pointers handed out stay valid and
 * reading them needs no lock.
 */
#include "core/requests/RequestCatalog.h"

#include "core/connection/requests/RequestHandlerFactory.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/SocialNetworkRequests.h"

#include <algorithm>
#include <array>

namespace {

// Each instantiation has the same signature, which lets one table hold a pointer for every class.
// The conversion to the base pointer hides the concrete type, yet the shared pointer still
// destroys the object as the class it was made as.
template <typename Request>
std::shared_ptr<KTBaseRequest> makeRequest() {
    return std::make_shared<Request>();
}

// The pack expands in argument order, so the table keeps the order of the list and its size
// follows from it. A class fits only if it has the three constants and can be made without
// arguments.
template <typename... Requests>
constexpr auto catalogOf() {
    return std::array<RequestClassInfo, sizeof...(Requests)>{RequestClassInfo{
        Requests::kClassName, Requests::kKind, Requests::kHasHandler, &makeRequest<Requests>}...};
}

// Nothing here rejects a class listed twice, and one left out still compiles but is found by
// neither function below.
constexpr auto kCatalog = catalogOf<
    // Log-in, account and session
    LoginRequest, LoginWithTokenRequest, ExternalLoginRequest, ReconnectRequest,
    CheckProtocolVersionRequest, LogoutRequest, SendExternalAccessTokenRequest,
    CreateAccountRequest, CheckMailAvailabilityRequest, ResendActivationMailRequest,
    ResetPasswordRequest, UpdatePasswordRequest, LoadReferralProgramRequest,
    EnterBackgroundSessionRequest, ExitBackgroundSessionRequest, RefreshBackgroundSessionRequest,
    // Profiles, presence, avatars, e-mail addresses and phone numbers
    LoadOwnProfileRequest, LoadProfileRequest, LoadProfilesRequest, UpdateProfileRequest,
    UpdateContactProfileRequest, UpdatePresenceRequest, UpdateAvatarRequest, LoadAvatarRequest,
    AddEmailRequest, RemoveEmailRequest, SetEmailAsDefaultRequest, ResendValidationEmailRequest,
    AddPhoneRequest, RemovePhoneRequest, SetPhoneAsDefaultRequest, ValidatePhoneRequest,
    ResendValidationSmsRequest,
    // Groups and contacts
    LoadGroupsRequest, AddGroupRequest, UpdateGroupNameRequest, RemoveGroupRequest,
    ChangeContactGroupRequest, LoadContactsRequest, LoadContactEventsRequest, LoadFavoritesRequest,
    AddContactRequest, AcceptContactRequest, DeclineContactRequest, CancelInvitationRequest,
    RemoveContactRequest, RemoveExternalContactSubscriptionRequest, SearchContactByMailRequest,
    SearchContactsRequest, AddressBookContactSyncRequest, ExternalContactSyncRequest,
    SendMailInvitationsRequest, SendSmsInvitationsRequest, ExternalNetworkShareRequest,
    SetSocialNetworkAccessTokenRequest,
    // Conferences, invitations and whispers
    CreateConferenceRequest, CreateMeetNowRequest, CreateConferenceFromMeetRequest,
    CreateScheduledRequest, CancelScheduledConferenceRequest, JoinConferenceRequest,
    AcceptInvitationRequest, LaterInvitationRequest, DeclineInvitationRequest,
    SwitchToConferenceRequest, LeaveActiveConferenceRequest, LeaveConferenceRequest,
    InviteUserRequest, CreateConferenceOffersRequest, CreateConferenceAnswerRequest,
    SearchPstnPhoneNumberRequest, CreateDemoConferenceRequest, JoinDemoConferenceRequest,
    LeaveDemoConferenceRequest, CreateDemoConferenceOffersRequest, ReconnectConferenceRequest,
    RejoinConferenceRequest, InviteWhisperRequest, AcceptWhisperRequest, DeclineWhisperRequest,
    LeaveWhisperRequest,
    // Meetings, activities, events and badges
    LoadMeetingsRequest, LoadMeetingDetailsRequest, CreateMeetingRequest, ReadMeetingRequest,
    SendMessageRequest, LoadActivitiesRequest, ClearActivitiesRequest, LoadEventsRequest,
    ClearEventsRequest, LoadBadgesRequest,
    // Social networks, without handlers
    GetAssociatedOmbrelAccountsRequest, GetLinkedSocialNetworkAccountRequest,
    GetSocialNetworkAccessTokenRequest, LinkSocialNetworkAccountRequest,
    LoadSocialNetworkInvitationsRequest, RemoveSocialNetworkLinkRequest,
    SendSocialNetworkInvitationsRequest>();

}  // namespace

std::string RequestClassInfo::type() const {
    return KTBaseRequest::typeForClassName(className);
}

// hasHandler is not consulted, so test that flag before taking the name as proof that a handler
// exists.
std::string RequestClassInfo::handlerName() const {
    return RequestHandlerFactory::handlerNameForRequestName(className);
}

std::span<const RequestClassInfo> allRequestClasses() {
    return kCatalog;
}

// Compares whole names, case included, from the front: "LoginRequest" is found, while "Login"
// gives null.
const RequestClassInfo* requestClassNamed(std::string_view className) {
    auto found = std::find_if(kCatalog.begin(), kCatalog.end(), [&](const RequestClassInfo& info) {
        return info.className == className;
    });
    return found != kCatalog.end() ? &*found : nullptr;
}
