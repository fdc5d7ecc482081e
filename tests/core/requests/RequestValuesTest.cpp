// The request vocabulary: every class with its type, handler name and kind, the
// few initialisers of their own, the locale fields and the log text.
#include "core/requests/AccountRequests.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/MeetingAndActivityRequests.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/RequestCatalog.h"
#include "core/requests/RequestLocale.h"
#include "core/requests/SocialNetworkRequests.h"
#include "toolkit/KTCrypto.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Checks the request classes against a table written by hand, then their starting values, log text
// and locale helpers. vocabulary() gives the expected names and kind of each class; one case
// compares every row with a fresh instance and with the catalog's entry, and another checks that
// table and catalog hold the same names. Adding or removing a class therefore means changing the
// catalog, the table and the totals together. The log-text case searches descriptions for known
// secrets, and the locale cases change process-wide settings that their fixture puts back.
struct ClassRow {
    std::string_view className;  // the C++ class's own name, by the preprocessor
    // In these rows the type is the class name without its Request ending, and the handler name is
    // the type with Handler added: LoginRequest gives Login and LoginHandler. They are still
    // written out in full, so a mistake in how the code derives them can't repeat itself in the
    // expected values.
    std::string_view type;
    std::string_view handlerName;  // empty: no handler exists
    RequestKind kind;
    // Builds an instance without going through the catalog, which gives the first case something
    // independent to hold the catalog's own make against.
    std::shared_ptr<KTBaseRequest> (*make)();
};

// Returns the base pointer so that every instantiation has the same signature and fits the table's
// function pointer. The class must be constructible without arguments.
template <typename Request>
std::shared_ptr<KTBaseRequest> make() {
    return std::make_shared<Request>();
}

// clang-format off
#define ROW(Name, Type, Handler, Kind) ClassRow{#Name, Type, Handler, RequestKind::Kind, &make<Name>}
// clang-format on

// The vocabulary as the client's contract with its handlers and screens states it.
const std::vector<ClassRow>& vocabulary() {
    // Built once, at the first call, and kept until the program ends, so the returned reference
    // stays valid. The string views in the rows point at literals, including the class name that
    // the macro turns into text, and so need no storage of their own.
    static const std::vector<ClassRow> rows = {
        // Log-in, account and session
        ROW(LoginRequest, "Login", "LoginHandler", TwoWay),
        ROW(LoginWithTokenRequest, "LoginWithToken", "LoginWithTokenHandler", TwoWay),
        ROW(ExternalLoginRequest, "ExternalLogin", "ExternalLoginHandler", TwoWay),
        ROW(ReconnectRequest, "Reconnect", "ReconnectHandler", TwoWay),
        ROW(CheckProtocolVersionRequest, "CheckProtocolVersion", "CheckProtocolVersionHandler",
            TwoWay),
        ROW(LogoutRequest, "Logout", "LogoutHandler", OneWay),
        ROW(SendExternalAccessTokenRequest, "SendExternalAccessToken",
            "SendExternalAccessTokenHandler", OneWay),
        ROW(CreateAccountRequest, "CreateAccount", "CreateAccountHandler", TwoWay),
        ROW(CheckMailAvailabilityRequest, "CheckMailAvailability", "CheckMailAvailabilityHandler",
            TwoWay),
        ROW(ResendActivationMailRequest, "ResendActivationMail", "ResendActivationMailHandler",
            OneWay),
        ROW(ResetPasswordRequest, "ResetPassword", "ResetPasswordHandler", OneWay),
        ROW(UpdatePasswordRequest, "UpdatePassword", "UpdatePasswordHandler", OneWay),
        ROW(LoadReferralProgramRequest, "LoadReferralProgram", "LoadReferralProgramHandler",
            TwoWay),
        ROW(EnterBackgroundSessionRequest, "EnterBackgroundSession",
            "EnterBackgroundSessionHandler", OneWay),
        ROW(ExitBackgroundSessionRequest, "ExitBackgroundSession", "ExitBackgroundSessionHandler",
            OneWay),
        ROW(RefreshBackgroundSessionRequest, "RefreshBackgroundSession",
            "RefreshBackgroundSessionHandler", OneWay),
        // Profiles, presence, avatars, e-mail addresses and phone numbers
        ROW(LoadOwnProfileRequest, "LoadOwnProfile", "LoadOwnProfileHandler", TwoWay),
        ROW(LoadProfileRequest, "LoadProfile", "LoadProfileHandler", TwoWay),
        ROW(LoadProfilesRequest, "LoadProfiles", "LoadProfilesHandler", TwoWay),
        ROW(UpdateProfileRequest, "UpdateProfile", "UpdateProfileHandler", OneWay),
        ROW(UpdateContactProfileRequest, "UpdateContactProfile", "UpdateContactProfileHandler",
            OneWay),
        ROW(UpdatePresenceRequest, "UpdatePresence", "UpdatePresenceHandler", OneWay),
        ROW(UpdateAvatarRequest, "UpdateAvatar", "UpdateAvatarHandler", TwoWay),
        ROW(LoadAvatarRequest, "LoadAvatar", "LoadAvatarHandler", TwoWay),
        ROW(AddEmailRequest, "AddEmail", "AddEmailHandler", OneWay),
        ROW(RemoveEmailRequest, "RemoveEmail", "RemoveEmailHandler", OneWay),
        ROW(SetEmailAsDefaultRequest, "SetEmailAsDefault", "SetEmailAsDefaultHandler", OneWay),
        ROW(ResendValidationEmailRequest, "ResendValidationEmail", "ResendValidationEmailHandler",
            OneWay),
        ROW(AddPhoneRequest, "AddPhone", "AddPhoneHandler", TwoWay),
        ROW(RemovePhoneRequest, "RemovePhone", "RemovePhoneHandler", OneWay),
        ROW(SetPhoneAsDefaultRequest, "SetPhoneAsDefault", "SetPhoneAsDefaultHandler", OneWay),
        ROW(ValidatePhoneRequest, "ValidatePhone", "ValidatePhoneHandler", OneWay),
        ROW(ResendValidationSmsRequest, "ResendValidationSms", "ResendValidationSmsHandler",
            OneWay),
        // Groups and contacts
        ROW(LoadGroupsRequest, "LoadGroups", "LoadGroupsHandler", TwoWay),
        ROW(AddGroupRequest, "AddGroup", "AddGroupHandler", TwoWay),
        ROW(UpdateGroupNameRequest, "UpdateGroupName", "UpdateGroupNameHandler", OneWay),
        ROW(RemoveGroupRequest, "RemoveGroup", "RemoveGroupHandler", OneWay),
        ROW(ChangeContactGroupRequest, "ChangeContactGroup", "ChangeContactGroupHandler", OneWay),
        ROW(LoadContactsRequest, "LoadContacts", "LoadContactsHandler", TwoWay),
        ROW(LoadContactEventsRequest, "LoadContactEvents", "LoadContactEventsHandler", TwoWay),
        ROW(LoadFavoritesRequest, "LoadFavorites", "LoadFavoritesHandler", TwoWay),
        ROW(AddContactRequest, "AddContact", "AddContactHandler", TwoWay),
        ROW(AcceptContactRequest, "AcceptContact", "AcceptContactHandler", TwoWay),
        ROW(DeclineContactRequest, "DeclineContact", "DeclineContactHandler", OneWay),
        ROW(CancelInvitationRequest, "CancelInvitation", "CancelInvitationHandler", OneWay),
        ROW(RemoveContactRequest, "RemoveContact", "RemoveContactHandler", OneWay),
        ROW(RemoveExternalContactSubscriptionRequest, "RemoveExternalContactSubscription",
            "RemoveExternalContactSubscriptionHandler", OneWay),
        ROW(SearchContactByMailRequest, "SearchContactByMail", "SearchContactByMailHandler",
            TwoWay),
        ROW(SearchContactsRequest, "SearchContacts", "SearchContactsHandler", TwoWay),
        ROW(AddressBookContactSyncRequest, "AddressBookContactSync",
            "AddressBookContactSyncHandler", TwoWay),
        ROW(ExternalContactSyncRequest, "ExternalContactSync", "ExternalContactSyncHandler",
            TwoWay),
        ROW(SendMailInvitationsRequest, "SendMailInvitations", "SendMailInvitationsHandler",
            TwoWay),
        ROW(SendSmsInvitationsRequest, "SendSmsInvitations", "SendSmsInvitationsHandler", TwoWay),
        ROW(ExternalNetworkShareRequest, "ExternalNetworkShare", "ExternalNetworkShareHandler",
            OneWay),
        ROW(SetSocialNetworkAccessTokenRequest, "SetSocialNetworkAccessToken",
            "SetSocialNetworkAccessTokenHandler", OneWay),
        // Conferences, invitations and whispers
        ROW(CreateConferenceRequest, "CreateConference", "CreateConferenceHandler", TwoWay),
        ROW(CreateMeetNowRequest, "CreateMeetNow", "CreateMeetNowHandler", TwoWay),
        ROW(CreateConferenceFromMeetRequest, "CreateConferenceFromMeet",
            "CreateConferenceFromMeetHandler", TwoWay),
        ROW(CreateScheduledRequest, "CreateScheduled", "CreateScheduledHandler", OneWay),
        ROW(CancelScheduledConferenceRequest, "CancelScheduledConference",
            "CancelScheduledConferenceHandler", OneWay),
        ROW(JoinConferenceRequest, "JoinConference", "JoinConferenceHandler", TwoWay),
        ROW(AcceptInvitationRequest, "AcceptInvitation", "AcceptInvitationHandler", TwoWay),
        ROW(LaterInvitationRequest, "LaterInvitation", "LaterInvitationHandler", OneWay),
        ROW(DeclineInvitationRequest, "DeclineInvitation", "DeclineInvitationHandler", OneWay),
        ROW(SwitchToConferenceRequest, "SwitchToConference", "SwitchToConferenceHandler", TwoWay),
        ROW(LeaveActiveConferenceRequest, "LeaveActiveConference", "LeaveActiveConferenceHandler",
            OneWay),
        ROW(LeaveConferenceRequest, "LeaveConference", "LeaveConferenceHandler", OneWay),
        ROW(InviteUserRequest, "InviteUser", "InviteUserHandler", OneWay),
        ROW(CreateConferenceOffersRequest, "CreateConferenceOffers",
            "CreateConferenceOffersHandler", OneWay),
        ROW(CreateConferenceAnswerRequest, "CreateConferenceAnswer",
            "CreateConferenceAnswerHandler", OneWay),
        ROW(SearchPstnPhoneNumberRequest, "SearchPstnPhoneNumber", "SearchPstnPhoneNumberHandler",
            TwoWay),
        ROW(CreateDemoConferenceRequest, "CreateDemoConference", "CreateDemoConferenceHandler",
            TwoWay),
        ROW(JoinDemoConferenceRequest, "JoinDemoConference", "JoinDemoConferenceHandler", TwoWay),
        ROW(LeaveDemoConferenceRequest, "LeaveDemoConference", "LeaveDemoConferenceHandler",
            OneWay),
        ROW(CreateDemoConferenceOffersRequest, "CreateDemoConferenceOffers",
            "CreateDemoConferenceOffersHandler", OneWay),
        ROW(ReconnectConferenceRequest, "ReconnectConference", "ReconnectConferenceHandler",
            TwoWay),
        ROW(RejoinConferenceRequest, "RejoinConference", "RejoinConferenceHandler", TwoWay),
        ROW(InviteWhisperRequest, "InviteWhisper", "InviteWhisperHandler", OneWay),
        ROW(AcceptWhisperRequest, "AcceptWhisper", "AcceptWhisperHandler", OneWay),
        ROW(DeclineWhisperRequest, "DeclineWhisper", "DeclineWhisperHandler", OneWay),
        ROW(LeaveWhisperRequest, "LeaveWhisper", "LeaveWhisperHandler", OneWay),
        // Meetings, activities, events and badges
        ROW(LoadMeetingsRequest, "LoadMeetings", "LoadMeetingsHandler", TwoWay),
        ROW(LoadMeetingDetailsRequest, "LoadMeetingDetails", "LoadMeetingDetailsHandler", TwoWay),
        ROW(CreateMeetingRequest, "CreateMeeting", "CreateMeetingHandler", TwoWay),
        ROW(ReadMeetingRequest, "ReadMeeting", "ReadMeetingHandler", OneWay),
        ROW(SendMessageRequest, "SendMessage", "SendMessageHandler", OneWay),
        ROW(LoadActivitiesRequest, "LoadActivities", "LoadActivitiesHandler", TwoWay),
        ROW(ClearActivitiesRequest, "ClearActivities", "ClearActivitiesHandler", OneWay),
        ROW(LoadEventsRequest, "LoadEvents", "LoadEventsHandler", TwoWay),
        ROW(ClearEventsRequest, "ClearEvents", "ClearEventsHandler", OneWay),
        ROW(LoadBadgesRequest, "LoadBadges", "LoadBadgesHandler", TwoWay),
        // Social networks: no handler bears their names
        ROW(GetAssociatedOmbrelAccountsRequest, "GetAssociatedOmbrelAccounts", "", TwoWay),
        ROW(GetLinkedSocialNetworkAccountRequest, "GetLinkedSocialNetworkAccount", "", TwoWay),
        ROW(GetSocialNetworkAccessTokenRequest, "GetSocialNetworkAccessToken", "", TwoWay),
        ROW(LinkSocialNetworkAccountRequest, "LinkSocialNetworkAccount", "", OneWay),
        ROW(LoadSocialNetworkInvitationsRequest, "LoadSocialNetworkInvitations", "", TwoWay),
        ROW(RemoveSocialNetworkLinkRequest, "RemoveSocialNetworkLink", "", OneWay),
        ROW(SendSocialNetworkInvitationsRequest, "SendSocialNetworkInvitations", "", OneWay),
    };
    return rows;
}

#undef ROW

// Reads the kind from the class hierarchy, not from what the request says about itself:
// RequestBase marks two-way requests and OneWayRequest marks one-way ones.
RequestKind kindOf(const KTBaseRequest& request) {
    bool twoWay = dynamic_cast<const RequestBase*>(&request) != nullptr;
    bool oneWay = dynamic_cast<const OneWayRequest*>(&request) != nullptr;
    // The two flags must differ, so a class deriving from both bases fails here, and so does one
    // deriving from neither. The check isn't fatal: the function still returns a kind, OneWay for
    // a class with neither base.
    EXPECT_NE(twoWay, oneWay) << request.className();
    return twoWay ? RequestKind::TwoWay : RequestKind::OneWay;
}

TEST(RequestVocabulary, EveryClassHasItsTypeHandlerNameAndKind) {
    for (const ClassRow& row : vocabulary()) {
        // Adds the class name to any failure in this pass, since all rows share the same check
        // lines.
        SCOPED_TRACE(std::string(row.className));
        std::shared_ptr<KTBaseRequest> request = row.make();
        EXPECT_EQ(request->className(), row.className);
        EXPECT_EQ(request->getType(), row.type);
        // The type is reached by two routes, from the request and from its identifier, and both
        // must agree with the table.
        EXPECT_EQ(request->requestIdentifier().requestType(), row.type);
        EXPECT_EQ(kindOf(*request), row.kind);

        const RequestClassInfo* info = requestClassNamed(row.className);
        // Fatal because info is dereferenced next. A class absent from the catalog thus ends the
        // whole case, and the rows after it go unchecked in that run.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type(), row.type);
        EXPECT_EQ(info->kind, row.kind);
        // An empty handler name in the table means that the catalog must say there is no handler.
        // The name itself is compared only where a handler exists.
        EXPECT_EQ(info->hasHandler, !row.handlerName.empty());
        if (info->hasHandler) {
            EXPECT_EQ(info->handlerName(), row.handlerName);
        }
        // Makes a request through the catalog as well; an entry whose factory builds some other
        // class would pass the checks on names but fail here.
        std::shared_ptr<KTBaseRequest> made = info->make();
        EXPECT_EQ(made->className(), row.className);
        EXPECT_EQ(kindOf(*made), row.kind);
    }
}

// The difference of seven is the group of social network rows with an empty handler name. The
// totals are fixed numbers, so they catch a class dropped from the catalog and the table at once,
// which comparing the two would miss.
TEST(RequestVocabulary, NinetyEightClassesOfWhichNinetyOneHaveAHandler) {
    std::size_t handled = 0;
    for (const RequestClassInfo& info : allRequestClasses()) {
        handled += info.hasHandler ? 1 : 0;
    }
    EXPECT_EQ(allRequestClasses().size(), 98U);
    EXPECT_EQ(handled, 91U);
}

TEST(RequestVocabulary, TheCatalogHoldsEachClassOnceAndNothingElse) {
    std::set<std::string_view> listed;
    for (const RequestClassInfo& info : allRequestClasses()) {
        // insert reports false in second when the name is already there, which is how a duplicate
        // shows up. The set alone would swallow it, and the comparison below would still pass.
        EXPECT_TRUE(listed.insert(info.className).second) << info.className << " twice";
    }
    std::set<std::string_view> expected;
    for (const ClassRow& row : vocabulary()) {
        expected.insert(row.className);
    }
    // Set equality works both ways: a class only in the catalog fails just as one only in the
    // table does, and the order of the entries plays no part.
    EXPECT_EQ(listed, expected);
    // An unknown name is answered with null, so callers have to test the pointer before using it.
    EXPECT_EQ(requestClassNamed("NoSuchRequest"), nullptr);
}

TEST(RequestVocabulary, RequestsOfOneClassShareTheTypeAndCountUp) {
    auto first = std::make_shared<LoadOwnProfileRequest>();
    auto second = std::make_shared<LoadOwnProfileRequest>();
    EXPECT_EQ(first->requestIdentifier().requestType(), "LoadOwnProfile");
    EXPECT_EQ(second->requestIdentifier().requestType(), "LoadOwnProfile");
    // Only the order is checked, not a step of one, so the case doesn't depend on how the ids are
    // handed out between two requests.
    EXPECT_LT(first->requestIdentifier().requestId(), second->requestIdentifier().requestId());
}

TEST(RequestInitialisers, LogoutUpdatesThePresenceOnlyWhenAsked) {
    // Without an argument the flag is off, the same as passing false; a caller who wants the
    // update has to ask for it.
    EXPECT_FALSE(LogoutRequest().needUpdate);
    EXPECT_TRUE(LogoutRequest(true).needUpdate);
    EXPECT_FALSE(LogoutRequest(false).needUpdate);
}

TEST(RequestInitialisers, LeaveConferenceTellsTheServerUnlessTurnedOff) {
    // Here the flag starts as true, so code that leaves the field alone gets the disconnect and
    // has to clear it to avoid that.
    EXPECT_TRUE(LeaveConferenceRequest().disconnectSession);
}

// Samples the sorts of field in use: text starts empty, an optional without a value, a number at
// zero, a pointer null, a flag false and a list without entries.
TEST(RequestInitialisers, EveryOtherFieldStartsEmpty) {
    LoginRequest login;
    EXPECT_TRUE(login.login.empty());
    EXPECT_TRUE(login.password.empty());
    EXPECT_TRUE(login.locale.empty());
    // Being an optional, the field can tell a missing token from any token value.
    EXPECT_FALSE(LoginWithTokenRequest().sessionToken.has_value());
    EXPECT_EQ(UpdatePresenceRequest().wantedPresence, 0);
    EXPECT_EQ(UpdateProfileRequest().profile, nullptr);
    EXPECT_TRUE(UpdateAvatarRequest().avatar().empty());
    EXPECT_FALSE(CreateMeetingRequest().keepHistory);
    EXPECT_TRUE(CreateConferenceOffersRequest().offers.empty());
}

}  // namespace

namespace {

// A request's log text shows none of the secrets it carries, in any of the forms
// in which they could be written.
struct SecretCase {
    // Used twice: to label failures, and as the class name that the log text must contain.
    const char* name;
    // All cases take the three secrets so that they fit one signature, and each puts only the kind
    // its request carries into the fields. The instance comes back as the base pointer, as
    // describeRequest is called on the base.
    std::function<std::shared_ptr<KTBaseRequest>(const std::string& digest, const KTGUID& token,
                                                 const std::string& text)>
        make;
};

// Writes two digits per byte, the high half first. The caller passes the digit set, which decides
// between lower and upper case: byte 0xAF becomes digits[10] and digits[15], so "af" with the
// lower-case set and "AF" with the other.
std::string hexOf(const std::string& bytes, const char* digits) {
    std::string hex;
    // Read as unsigned char because plain char may be signed; a byte from 0x80 up would then be
    // negative and the shift would give an index outside the digit set.
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0x0F];
    }
    return hex;
}

TEST(RequestLogText, ShowsNoPasswordDigestSessionTokenOrAccessToken) {
    const std::string digest = KTCrypto::encodedDataWithString("correct horse battery staple");
    const KTGUID token = *KTGUID::guidRef("5EC2E7A0-7E4B-4C1D-9A6F-00C0FFEE0001");
    const std::string accessToken = "ya29.access-token-of-the-user";
    const std::vector<SecretCase> cases = {
        {"LoginRequest",
         [](auto& digest, auto&, auto&) {
             auto request = std::make_shared<LoginRequest>();
             // The login name isn't among the forms searched for, so the log text is free to show
             // it.
             request->login = "user@example.org";
             request->password = digest;
             return request;
         }},
        {"LoginWithTokenRequest",
         [](auto&, auto& token, auto&) {
             auto request = std::make_shared<LoginWithTokenRequest>();
             request->sessionToken = token;
             return request;
         }},
        {"ReconnectRequest",
         [](auto&, auto& token, auto&) {
             auto request = std::make_shared<ReconnectRequest>();
             request->sessionToken = token;
             return request;
         }},
        {"CreateAccountRequest",
         [](auto& digest, auto&, auto&) {
             auto request = std::make_shared<CreateAccountRequest>();
             request->password = digest;
             return request;
         }},
        {"UpdatePasswordRequest",
         [](auto& digest, auto&, auto&) {
             auto request = std::make_shared<UpdatePasswordRequest>();
             // Both fields get the same digest, so showing either the old or the new password is
             // enough to fail the case.
             request->oldPassword = digest;
             request->wantedPassword = digest;
             return request;
         }},
        {"SendExternalAccessTokenRequest",
         [](auto&, auto&, auto& text) {
             auto request = std::make_shared<SendExternalAccessTokenRequest>();
             request->accessToken = text;
             return request;
         }},
        {"SetSocialNetworkAccessTokenRequest",
         [](auto&, auto&, auto& text) {
             auto request = std::make_shared<SetSocialNetworkAccessTokenRequest>();
             request->accessToken = text;
             return request;
         }},
    };
    // A secret can leak in more than one spelling, so the digest is listed as it is and in both
    // hex cases, the token as text, as hex and as its wire bytes, and the access token as plain
    // text. No entry may be empty, since find reports an empty string as present in any text. A
    // new way of printing such values needs its form added here.
    const std::vector<std::string> secretForms = {
        digest,
        hexOf(digest, "0123456789abcdef"),
        hexOf(digest, "0123456789ABCDEF"),
        token.string(),
        hexOf(std::string(token.bytes().begin(), token.bytes().end()), "0123456789abcdef"),
        KTGUID::dataWithGUID(token),
        accessToken,
    };
    for (const SecretCase& secretCase : cases) {
        SCOPED_TRACE(secretCase.name);
        std::shared_ptr<KTBaseRequest> request = secretCase.make(digest, token, accessToken);
        std::string text = describeRequest(*request);
        // Requires the description to name its class. This also stops an empty description from
        // passing the search below simply because it holds nothing.
        EXPECT_NE(text.find(secretCase.name), std::string::npos) << text;
        // Every form is looked for in every request, including those that don't carry that secret,
        // so the table needs no link between a case and its forms.
        for (const std::string& secret : secretForms) {
            EXPECT_EQ(text.find(secret), std::string::npos) << text;
        }
    }
}

// Restores ICU's default locale and the TZ variable when a case ends.
class RequestLocaleTest : public ::testing::Test {
  protected:
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        // The default locale belongs to the whole process; left changed, it would carry over into
        // cases that run later.
        icu::Locale::setDefault(savedLocale_, status);
        // A variable that wasn't set before is removed, not set to an empty text, because an empty
        // TZ is a setting of its own and differs from having none.
        if (savedZone_) {
            setenv("TZ", savedZone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }

  private:
    // Member initialisers run when GoogleTest constructs the fixture, before the case's body, and
    // each case gets a new fixture. The saved values are therefore those from before the case
    // changed anything.
    icu::Locale savedLocale_ = icu::Locale::getDefault();
    // The text is copied because the pointer from getenv may stop being valid, or show other text,
    // once setenv has run. A null result becomes an empty optional, which TearDown takes as the
    // sign to unset the variable.
    std::optional<std::string> savedZone_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

// Two locales are set in turn within one case: a helper that kept its first answer would pass the
// first check and fail the second.
TEST_F(RequestLocaleTest, ReadsIcuDefaultLocaleAtEachCall) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    EXPECT_EQ(RequestLocale::currentLocaleIdentifier(), "en_US");
    icu::Locale::setDefault(icu::Locale("fr_FR"), status);
    EXPECT_EQ(RequestLocale::currentLocaleIdentifier(), "fr_FR");
}

// The variable is changed with setenv alone and no tzset follows, so the helper has to notice the
// new value by itself. The expected result is the zone's name just as TZ holds it, not an
// abbreviation or an offset.
TEST_F(RequestLocaleTest, ReadsTheHostTimeZoneAtEachCall) {
    setenv("TZ", "Europe/Paris", 1);
    EXPECT_EQ(RequestLocale::systemTimeZoneName(), "Europe/Paris");
    setenv("TZ", "America/New_York", 1);
    EXPECT_EQ(RequestLocale::systemTimeZoneName(), "America/New_York");
}

}  // namespace
