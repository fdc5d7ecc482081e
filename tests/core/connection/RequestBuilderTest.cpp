// Every request the builder makes, against the known bytes of its payload.
#include "core/connection/requests/RequestBuilder.h"
#include "core/connection/requests/TimerServicing.h"
#include "requests/Request.om.h"
#include "tests/protocol/envelope/WireGolden.h"
#include "toolkit/KTCrypto.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using wiregolden::hexFromBytes;
using Request = RequestBuilder::Request;

// 16 wire bytes counting up from `first`.
std::string guid(unsigned char first) {
    std::string bytes;
    for (int i = 0; i < 16; ++i) {
        // guid(0xA0) gives the bytes A0 to AF. The sum is an int, so it is cast back to a single
        // byte.
        bytes.push_back(static_cast<char>(first + i));
    }
    return bytes;
}

// The three ranges do not overlap, so a request that swaps two ids gives different bytes and fails
// its comparison.
const std::string kA = guid(0xA0);
const std::string kB = guid(0xB0);
const std::string kC = guid(0xC0);

// A length-delimited field: its tag byte, the length and the bytes.
std::string field(const std::string& tagHex, const std::string& bytes) {
    // Writes the length as a single byte, which is a correct protobuf varint only up to 127 bytes;
    // a longer value would need a second length byte. field("0A", kA) gives "0A 10 A0 A1" and so
    // on up to "AF".
    std::string length = hexFromBytes(std::string(1, static_cast<char>(bytes.size())));
    // Handled apart because joining an empty hex text would leave a space at the end, and the
    // comparison is made on exact strings.
    return bytes.empty() ? tagHex + " 00" : tagHex + " " + length + " " + hexFromBytes(bytes);
}

// The one payload of `request`: its extension number and its encoding.
struct Payload {
    // Stays 0 when the request carries no extension, which matches no expected number.
    int extension = 0;
    std::string hex;
};

Payload payloadOf(const OMRequest& request) {
    std::vector<const google::protobuf::FieldDescriptor*> fields;
    // Lists only the fields that are set, ordinary ones and extensions alike, so the message id
    // turns up here too and is passed over by the is_extension check below.
    request.GetReflection()->ListFields(request, &fields);
    Payload payload;
    int extensions = 0;
    for (const auto* descriptor : fields) {
        if (descriptor->is_extension()) {
            ++extensions;
            payload.extension = descriptor->number();
            // Encodes the payload alone, without the tag and length it has inside the request, so
            // the changing message id never gets into the compared bytes.
            payload.hex = hexFromBytes(
                request.GetReflection()->GetMessage(request, descriptor).SerializeAsString());
        }
    }
    // With several extensions the last one would be returned, so the count is checked here. It is
    // an EXPECT because the fatal ASSERT form cannot be used in a function that returns a value.
    EXPECT_EQ(extensions, 1);
    return payload;
}

struct BuilderCase {
    std::string name;
    // A function instead of a finished request, so the builder runs inside the test that checks it
    // and not while the cases are being listed.
    std::function<Request()> build;
    int extension;
    // Bytes in upper-case hex separated by single spaces, as hexFromBytes writes them.
    std::string hex;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const BuilderCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the place of the server clock with a fixed answer, so the presence stamp has known bytes,
// and remembers the local time it was asked to convert.
class FixedServerClock : public TimerServicing {
  public:
    std::int64_t add(double serverMilliseconds) override {
        return static_cast<std::int64_t>(serverMilliseconds);
    }
    std::int64_t serverTime(std::int64_t localMilliseconds) override {
        seen = localMilliseconds;
        // 1000 needs two varint bytes: 1000 = 7 * 128 + 104, so the low seven bits with the
        // continuation bit give E8 and the rest gives 07. That is the "08 E8 07" of the presence
        // case.
        return 1000;
    }
    // Holds the argument of the latest serverTime call only; 0 means that there was none.
    std::int64_t seen = 0;
};

// One-letter texts keep the encoding short: 6 bytes here, which is the length byte 06 before
// kDescriptionHex in the conference cases.
std::shared_ptr<const OMConferenceSessionDescription> description() {
    return OMConferenceSessionDescription::builder().setType("o").setSdp("v").build();
}

std::shared_ptr<const OMConferenceSessionCandidate> candidate() {
    return OMConferenceSessionCandidate::builder()
        .setSdpMid("a")
        .setSdpMlineIndex(0)
        .setSdp("c")
        .build();
}

// OMConferenceSessionDescription {type "o", sdp "v"} and the candidate {"a", 0, "c"}.
const std::string kDescriptionHex = "0A 01 6F 12 01 76";
// The "10 00" in the middle is the line index: it was set explicitly, so it is written although
// its value is 0. The whole is 8 bytes, hence the "12 08" and "32 08" before it further down.
const std::string kCandidateHex = "0A 01 61 10 00 1A 01 63";

// Computed instead of written out, so the cases check where the digest is placed in a request and
// not how it is calculated.
const std::string kDigest = KTCrypto::encodedDataWithString("pw");

// Distinct letters show which argument lands in which field, and that is not always the order of
// the call. In Login the arguments end in "l", "z", but "z" (7A) is written under tag 32 and "l"
// (6C) after it under tag 3A. Exchanging two text arguments would still compile, and only these
// bytes would reveal it.
std::vector<BuilderCase> sessionAndAccountCases() {
    // A tag byte is the field number times 8 plus the wire type: 0A is field 1 with a length, 12
    // is field 2 with a length, 18 is field 3 as a varint. The "18 04" in Login is a value the
    // builder adds by itself, as no argument supplies it.
    return {
        {"Login", [] { return RequestBuilder::login("a", kDigest, "t", "d", "l", "z"); }, 16000,
         "0A 01 61 " + field("12", kDigest) + " 18 04 22 01 74 2A 01 64 32 01 7A 3A 01 6C"},
        {"LoginWithEmptyTexts", [] { return RequestBuilder::login("", kDigest, "", "", "", ""); },
         16000, "0A 00 " + field("12", kDigest) + " 18 04 22 00 2A 00 32 00 3A 00"},
        {"LoginWithToken",
         [] { return RequestBuilder::loginWithSessionToken(kA, "t", "d", "l", "z"); }, 16006,
         field("0A", kA) + " 10 04 1A 01 74 22 01 64 2A 01 7A 32 01 6C"},
        {"ExternalLogin",
         [] { return RequestBuilder::externalLoginOnNetwork(2, "t", "d", "l", "z"); }, 16005,
         "08 02 10 04 1A 01 74 22 01 64 2A 01 7A 32 01 6C"},
        {"UpdatePresenceOnTheServersClock",
         [] {
             // A local clock is enough, because the stamp is taken while updatePresence runs and
             // the finished request is then compared by its bytes.
             FixedServerClock clock;
             return RequestBuilder::updatePresence(1, clock);
         },
         17004, "08 E8 07 10 01"},
        {"CheckProtocolVersion", [] { return RequestBuilder::checkProtocolVersion(); }, 16001, ""},
        {"RefreshBackgroundSession",
         [] { return RequestBuilder::refreshBackgroundSessionForToken("k"); }, 16004, "0A 01 6B"},
        {"EnterBackgroundSession",
         [] { return RequestBuilder::enterBackgroundSessionForToken("k", 3); }, 16002,
         "0A 01 6B 10 03"},
        {"ExitBackgroundSession", [] { return RequestBuilder::exitBackgroundSessionForToken("k"); },
         16003, "0A 01 6B"},
        {"SendExternalAccessToken",
         [] { return RequestBuilder::sendExternalAccessToken("t", "r"); }, 18504,
         "0A 01 72 12 01 74"},
        {"CreateAccount",
         [] {
             // The last two arguments are written in reverse: "UTC" comes first under tag 62,
             // field 12, and "en" follows under 6A, field 13. The closing "70 04" is field 14,
             // filled in by the builder. The four texts before them appear as 32, 3A, 42 and 4A,
             // each with length 00, so they are sent and not left out.
             return RequestBuilder::createAccount("m", kDigest, "f", "l", "n", "", "", "", "", "en",
                                                  "UTC");
         },
         10012,
         "0A 01 6D " + field("12", kDigest) +
             " 1A 01 66 22 01 6C 2A 01 6E 32 00 3A 00 42 00 4A 00 62 03 55 54 43 6A 02 65 6E 70 "
             "04"},
        {"CheckMail", [] { return RequestBuilder::checkMail("m"); }, 10011, "0A 01 6D"},
        {"ChangePassword", [] { return RequestBuilder::changePassword(kDigest, ""); }, 10010,
         field("0A", kDigest) + " 12 00"},
        {"ResetPassword", [] { return RequestBuilder::resetPassword("m"); }, 10013, "0A 01 6D"},
        {"ResendActivationMail", [] { return RequestBuilder::resendActivationMail("m"); }, 10014,
         "0A 01 6D"},
        {"LoadReferralProgram", [] { return RequestBuilder::loadReferralProgram(); }, 10015, ""},
    };
}

// In UpdateProfile the fields sit in a nested message, whose length 1A is 26: eight one-letter
// texts of 3 bytes each and one empty text of 2. The fourth argument "s" goes to field 6, after
// the fifth, which is field 5. UpdateContactProfile nests five such texts under the contact's id,
// hence its length 0F.
std::vector<BuilderCase> profileCases() {
    return {
        {"LoadOwnProfile", [] { return RequestBuilder::loadOwnProfile(); }, 17002, ""},
        {"LoadProfile", [] { return RequestBuilder::loadProfile(kA); }, 17000, field("0A", kA)},
        {"LoadProfilesKeepsTheOrder",
         [] {
             // The ids are passed out of order on purpose: they are written as C, A, B, so a
             // builder that sorted them or went through an ordered set would fail.
             return RequestBuilder::loadProfiles({kC, kA, kB});
         },
         17000, field("0A", kC) + " " + field("0A", kA) + " " + field("0A", kB)},
        {"LoadProfilesOfNone", [] { return RequestBuilder::loadProfiles({}); }, 17000, ""},
        {"UpdateProfile",
         [] { return RequestBuilder::updateProfile("n", "f", "l", "s", "", "c", "t", "o", "j"); },
         17005,
         "0A 1A 12 01 6E 1A 01 66 22 01 6C 2A 00 32 01 73 3A 01 63 42 01 74 4A 01 6F 52 01 6A"},
        {"UpdateContactProfile",
         [] { return RequestBuilder::updateContactProfileForId(kA, "n", "c", "t", "o", "j"); },
         17006, field("0A", kA) + " 12 0F 12 01 6E 3A 01 63 42 01 74 4A 01 6F 52 01 6A"},
        {"LoadAvatar", [] { return RequestBuilder::loadAvatar(kA); }, 17001, field("0A", kA)},
        {"UpdateAvatar", [] { return RequestBuilder::updateAvatar("jpg"); }, 17003,
         "0A 03 6A 70 67"},
        {"AddPhone", [] { return RequestBuilder::addPhone("1", "33"); }, 17009,
         "0A 01 31 12 02 33 33"},
        {"RemovePhone", [] { return RequestBuilder::removePhone("1"); }, 17010, "0A 01 31"},
        {"ValidatePhone", [] { return RequestBuilder::validatePhone("1", "9"); }, 17011,
         "0A 01 31 12 01 39"},
        {"ResendValidationSms", [] { return RequestBuilder::resendValidationSms("1"); }, 17015,
         "0A 01 31"},
        {"SetPhoneAsDefault", [] { return RequestBuilder::setPhoneAsDefault("1"); }, 17013,
         "0A 01 31"},
        {"AddEmail", [] { return RequestBuilder::addEmail("e"); }, 17007, "0A 01 65"},
        {"RemoveEmail", [] { return RequestBuilder::removeEmail("e"); }, 17008, "0A 01 65"},
        {"ResendValidationEmail", [] { return RequestBuilder::resendValidationEmail("e"); }, 17014,
         "0A 01 65"},
        {"SetEmailAsDefault", [] { return RequestBuilder::setEmailAsDefault("e"); }, 17012,
         "0A 01 65"},
    };
}

// The contact and the two invitations are built once, before the list, and the lambdas that use
// them capture with [=]. Each lambda then holds its own pointer to the piece, which it needs
// because these locals are gone by the time the test runs it.
std::vector<BuilderCase> contactCases() {
    // Encoded in 17 bytes, the length 11 in AddressBookContactSync. The phone "p" comes first as
    // field 1, then each email as its own field 2, then the name and "7", although the emails are
    // the first argument.
    auto contact = RequestBuilder::addressBookContactWithEmails({"e1", "e2"}, "n", "7", {"p"});
    // The email is the first argument but the last field: the 9 bytes are "7", "n" and then "e".
    // The SMS invitation has the same layout with the phone in the last place.
    auto mail = RequestBuilder::emailInvitationWithEmail("e", "7", "n");
    auto sms = RequestBuilder::smsInvitationWithPhone("p", "7", "n");
    // SearchContacts passes 0x100000002 to show the narrowing to 32 bits: the upper half is lost
    // and 2 is written as "08 02". In ChangeContactGroup the nested length 14 is 20 bytes, 18 for
    // the id with its tag and length and 2 for "10 03".
    return {
        {"LoadContacts", [] { return RequestBuilder::loadContacts(); }, 12003, ""},
        {"LoadGroups", [] { return RequestBuilder::loadGroups(); }, 15000, ""},
        {"LoadContactEvents", [] { return RequestBuilder::loadContactEvents(); }, 14000, ""},
        {"LoadFavorites", [] { return RequestBuilder::loadFavorites(); }, 14004, ""},
        {"SearchByMail", [] { return RequestBuilder::searchByMail("m"); }, 18000, "0A 01 6D"},
        {"SearchContactsKeepsLow32Bits",
         [] { return RequestBuilder::searchContacts("x", 0x100000002LL, 0); }, 18001,
         "08 02 10 00 1A 01 78"},
        {"SubscribeContact", [] { return RequestBuilder::subscribeContact(kA); }, 12006,
         field("0A", kA)},
        {"DeclineContact", [] { return RequestBuilder::declineContact(kA); }, 12002,
         field("0A", kA)},
        {"RemoveContact", [] { return RequestBuilder::removeContact(kA); }, 12004, field("0A", kA)},
        {"AcceptContact", [] { return RequestBuilder::acceptContact(kA); }, 12000, field("0A", kA)},
        {"AddGroup", [] { return RequestBuilder::addGroup("g"); }, 15001, "0A 01 67"},
        {"RemoveGroup", [] { return RequestBuilder::removeGroup(kA); }, 15003, field("0A", kA)},
        {"ModifyGroup", [] { return RequestBuilder::modifyGroup(kA, "g"); }, 15002,
         field("0A", kA) + " 12 01 67"},
        {"ChangeContactGroupHoldsOneContact",
         [] { return RequestBuilder::changeContactGroup(kA, kB, 3); }, 12001,
         field("0A", kA) + " 12 14 " + field("0A", kB) + " 10 03"},
        {"RemoveExternalContactSubscription",
         [] { return RequestBuilder::removeExternalContactSubscriptionWithContactId(kA, "n"); },
         12018, field("0A", kA) + " 12 01 6E"},
        {"SetSocialNetworkAccessToken",
         [] { return RequestBuilder::setSocialNetworkAccountAccessTokenRequest("FB", "t"); }, 12014,
         "0A 02 46 42 12 01 74"},
        {"ExternalContactSync", [] { return RequestBuilder::externalContactSync(3); }, 18501,
         "08 03"},
        {"ExternalNetworkShare", [] { return RequestBuilder::externalNetworkShare(2); }, 18503,
         "08 02"},
        {"AddressBookContactSync",
         [=] { return RequestBuilder::addressBookContactSync({contact}, "FR"); }, 18502,
         "0A 02 46 52 12 11 0A 01 70 12 02 65 31 12 02 65 32 1A 01 6E 22 01 37"},
        {"SendMailInvitations",
         [=] { return RequestBuilder::sendMailInvitationsWithEmails({mail}, ""); }, 12016,
         "0A 09 0A 01 37 12 01 6E 1A 01 65 12 00"},
        {"SendSmsInvitations",
         [=] { return RequestBuilder::sendSmsInvitationWithPhones({sms}, "33"); }, 12017,
         "0A 09 0A 01 37 12 01 6E 1A 01 70 12 02 33 33"},
    };
}

// The time values are varints. 1234.9 loses its fraction and becomes 1234 = 9 * 128 + 82, written
// as D2 09; rounding would give 1235 and D3 09. The "08 14" and "08 2A" at the start of the event
// and meeting loads are numbers that the builder supplies, not arguments.
std::vector<BuilderCase> activityAndMeetingCases() {
    return {
        {"LoadActivities", [] { return RequestBuilder::loadActivities(); }, 11000, ""},
        {"ClearActivities", [] { return RequestBuilder::clearActivities(1000); }, 11002,
         "08 E8 07"},
        {"GetBadgeCounter",
         [] {
             // Each badge type is written with its own tag, "08 01 08 03", so the field is not
             // packed; the packed form would be one tag, a length and then both values.
             return RequestBuilder::getBadgeCounter({1, 3});
         },
         11001, "08 01 08 03"},
        {"ClearEventsWithOneBadgeType", [] { return RequestBuilder::clearEvents(1000, 4); }, 14001,
         "08 E8 07 10 04"},
        {"LoadEventsTruncatesTheTimestamp",
         [] { return RequestBuilder::loadEventsAfterEventId("", 1234.9); }, 14002,
         "08 14 12 00 18 D2 09"},
        {"ReadEvents",
         [] {
             // A repeated id field, written as one tagged entry for each event in the order given.
             return RequestBuilder::readEvents({kA, kB});
         },
         14003, field("0A", kA) + " " + field("0A", kB)},
        {"SendMessageWithEmptyEventId", [] { return RequestBuilder::sendMessage("hi", kA); }, 12007,
         "0A 02 68 69 " + field("12", kA) + " 1A 00"},
        {"LoadMeetingsFirstPage", [] { return RequestBuilder::loadMeetings(); }, 14005,
         "08 2A 12 00 18 00"},
        {"LoadMeetingDetails", [] { return RequestBuilder::loadDetailsForMeeting(kA); }, 14006,
         "08 2A " + field("12", kA) + " 18 00"},
        {"CreateMeeting",
         [] { return RequestBuilder::createMeetingWithContacts({kA}, {"m"}, true); }, 14007,
         field("0A", kA) + " 12 01 6D 18 01"},
        {"ReadMeeting", [] { return RequestBuilder::readMeetingWithId(kA, 5); }, 14009,
         field("0A", kA) + " 10 05"},
    };
}

// Shared pieces are built first and captured by value, as in the contact cases, and the hex parts
// that recur are composed once from the same constants.
std::vector<BuilderCase> conferenceCases() {
    // The ordinary and the demo join take different message types with the same layout, so two
    // offers have to be built while one expected text, offerHex, serves both.
    auto joinOffer = OMJoinConferenceRequest_Offer::builder()
                         .setSessionDescription(description())
                         .addSessionCandidates(candidate())
                         .build();
    auto demoOffer = OMJoinDemoConferenceRequest_Offer::builder()
                         .setSessionDescription(description())
                         .addSessionCandidates(candidate())
                         .build();
    // Has a description but no candidates, so nothing is written for them. Its 26 bytes, the
    // length 1A in CreateOffers, are 18 for the peer id and 8 for the description.
    auto peerOffer = OMCreateConferenceOffersRequest_Offer::builder()
                         .setToPeerId(kC)
                         .setSessionDescription(description())
                         .build();
    // Holds only the peer id, so its encoding is 18 bytes, the length 12 in CreateDemoOffers.
    auto demoPeerOffer =
        OMCreateDemoConferenceOffersRequest_Offer::builder().setToPeerId(kC).build();
    // Comes to 18 bytes, 2 + 6 for the description and 2 + 8 for the candidate, which is why the
    // cases put a length of 12 (hex) before it.
    const std::string offerHex = "0A 06 " + kDescriptionHex + " 12 08 " + kCandidateHex;
    // The opening that many conference requests share: kA under tag 0A, "s" under 12 and kB under
    // 1A. Changing it changes the expectation of every case that starts with it.
    const std::string triple = field("0A", kA) + " 12 01 73 " + field("1A", kB);
    // JoinConference without an offer still ends in "2A 00", so a null offer is sent as an empty
    // message and not left out. The "20 04" before it comes from the builder. CreateConference
    // writes its id under tag 12, so field 1 stays unset there.
    return {
        {"CreateConference", [] { return RequestBuilder::createConferenceForMeetingId(kA); }, 13000,
         field("12", kA)},
        {"MeetNow", [] { return RequestBuilder::meetNowWithGuestsWithIds({kA}, {"m"}, kB, "hi"); },
         13012, field("0A", kA) + " 12 01 6D 1A 02 68 69 " + field("22", kB)},
        {"CreateConferenceFromMeet", [] { return RequestBuilder::createConferenceFromMeetId("x"); },
         13030, "0A 01 78"},
        {"CancelScheduledConference",
         [] { return RequestBuilder::cancelScheduledConferenceWithMeetId("x"); }, 13031,
         "0A 01 78"},
        {"ScheduleConferenceKeepsLow32BitsOfTheDuration",
         [] {
             // The duration 0x100000005 keeps its low 32 bits and is written as "30 05", after the
             // 7 as "28 07". The empty email list gives no bytes, so the text jumps from tag 0A to
             // 1A, and "r" comes after the text that follows it in the call.
             return RequestBuilder::scheduleConferenceWithContacts({kA}, {}, "t", "d",
                                                                   0x100000005LL, "r", 7, "", kB);
         },
         13013,
         field("0A", kA) + " 1A 01 74 22 01 64 28 07 30 05 42 00 4A 01 72 " + field("52", kB)},
        {"JoinConference", [=] { return RequestBuilder::joinConference(kA, "s", kB, joinOffer); },
         13001, triple + " 20 04 2A 12 " + offerHex},
        {"JoinConferenceWithoutOfferWritesAnEmptyOne",
         [] { return RequestBuilder::joinConference(kA, "s", kB, nullptr); }, 13001,
         triple + " 20 04 2A 00"},
        {"InviteUsers",
         [] {
             // Both invited ids repeat tag 1A, the tag under which `triple` has its single kB.
             return RequestBuilder::inviteUsers(kA, "s", {kB, kC});
         },
         13005, field("0A", kA) + " 12 01 73 " + field("1A", kB) + " " + field("1A", kC)},
        {"LeaveConference", [] { return RequestBuilder::leaveConference(kA, "s", kB); }, 13002,
         triple},
        {"LaterInvitation", [] { return RequestBuilder::laterInvitation(kA, "s", kB); }, 13004,
         triple},
        {"DeclineInvitation", [] { return RequestBuilder::declineInvitation(kA, "s", kB); }, 13003,
         triple},
        {"CreateOffers",
         [=] { return RequestBuilder::createOffersForConference(kA, "s", kB, {peerOffer}); }, 13040,
         triple + " 22 1A " + field("0A", kC) + " 12 06 " + kDescriptionHex},
        {"CreateAnswer",
         [] {
             // The description and the candidate are made inside the lambda, so this case captures
             // nothing.
             return RequestBuilder::createAnswerForConference(kA, "s", kB, kC, description(),
                                                              {candidate()});
         },
         13041,
         triple + " " + field("22", kC) + " 2A 06 " + kDescriptionHex + " 32 08 " + kCandidateHex},
        {"InviteWhisper", [] { return RequestBuilder::inviteWhisper(kA, "s", kB, kC); }, 13006,
         triple + " " + field("22", kC)},
        {"AcceptWhisper", [] { return RequestBuilder::acceptWhisper(kA, "s", kB, kC); }, 13007,
         triple + " " + field("22", kC)},
        {"DeclineWhisper", [] { return RequestBuilder::declineWhisper(kA, "s", kB, kC); }, 13008,
         triple + " " + field("22", kC)},
        {"LeaveWhisper", [] { return RequestBuilder::leaveWhisper(kA, "s", kB); }, 13009, triple},
        {"CreateDemoConference", [] { return RequestBuilder::createDemoConference(); }, 13020,
         "08 04"},
        {"JoinDemoConference",
         [=] { return RequestBuilder::joinDemoConference(kA, kB, demoOffer); }, 13021,
         field("0A", kA) + " " + field("12", kB) + " 18 04 22 12 " + offerHex},
        {"LeaveDemoConference", [] { return RequestBuilder::leaveDemoConferenceWithId(kA, kB); },
         13022, field("0A", kA) + " " + field("12", kB)},
        {"CreateDemoOffers",
         [=] { return RequestBuilder::createOffersForDemoConference(kA, kB, {demoPeerOffer}); },
         13023, field("0A", kA) + " " + field("12", kB) + " 1A 12 " + field("0A", kC)},
        {"SearchPstnPhoneNumber",
         [] { return RequestBuilder::searchPstnPhoneNumberWithNodeId("", 2); }, 18002,
         "0A 00 10 02"},
    };
}

// Each case in allCases becomes a test of its own, so one wrong encoding does not hide the others.
class RequestBuilderTest : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(RequestBuilderTest, BuildsTheKnownPayloadUnderItsExtensionWithAMessageId) {
    const BuilderCase& c = GetParam();
    Request request = c.build();
    // Fatal on purpose, as the request is dereferenced right after.
    ASSERT_TRUE(request);
    // Only its presence is checked, because the id is different for every request and has no fixed
    // value to compare with.
    EXPECT_TRUE(request->hasMessageId());
    Payload payload = payloadOf(*request);
    EXPECT_EQ(payload.extension, c.extension);
    EXPECT_EQ(payload.hex, c.hex);
}

// Names must be unique across all five groups, not just within one, because they end up in a
// single suite.
std::vector<BuilderCase> allCases() {
    std::vector<BuilderCase> cases;
    for (auto group : {sessionAndAccountCases(), profileCases(), contactCases(),
                       activityAndMeetingCases(), conferenceCases()}) {
        cases.insert(cases.end(), group.begin(), group.end());
    }
    return cases;
}

// The last argument names each test after its case instead of a running number. GoogleTest accepts
// only letters, digits and underscores here, so a case name must contain no spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Requests, RequestBuilderTest, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return info.param.name; });

TEST(RequestBuilderPieces, AddressBookContactLeavesTheServersGuidUnset) {
    auto contact = RequestBuilder::addressBookContactWithEmails({}, "", "", {});
    // Only fields 3 and 4 appear, each with length 00: single texts are written even when empty,
    // lists without elements leave no trace, and any other field that had been set would add bytes
    // here.
    EXPECT_EQ(hexFromBytes(contact->SerializeAsString()), "1A 00 22 00");
}

TEST(RequestBuilderMessageIds, EveryCallTakesAFreshIdAcrossThreads) {
    constexpr int kPerThread = 200;
    // One vector per thread, all created before the threads start, so each thread appends to its
    // own without a lock and the captured references stay valid.
    std::vector<std::vector<std::int32_t>> ids(4);
    std::vector<std::thread> threads;
    for (auto& own : ids) {
        threads.emplace_back([&own] {
            for (int i = 0; i < kPerThread; ++i) {
                // The request itself is dropped at once; only its id is kept for the comparison.
                own.push_back(RequestBuilder::loadContacts()->messageId());
            }
        });
    }
    // The ids may be read only after the joins, when no thread is still appending.
    for (auto& thread : threads) {
        thread.join();
    }
    std::set<std::int32_t> distinct;
    for (const auto& own : ids) {
        distinct.insert(own.begin(), own.end());
    }
    // A set drops duplicates, so one id given out twice makes it smaller than 4 * 200 = 800. The
    // order of the ids is not tested.
    EXPECT_EQ(distinct.size(), ids.size() * kPerThread);
}

// The stamp is the server's time: the local time of the toolkit's clock (whole
// seconds, in milliseconds) moved onto the server's clock.
TEST(RequestBuilderPresence, StampsTheLocalTimeMovedOntoTheServersClock) {
    FixedServerClock clock;
    // Rounded down to whole seconds like the clock under test. With the raw time, say 5.7 s, the
    // builder's 5000 ms would be less than 5700 and the check below would fail.
    const std::int64_t before = std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count() *
                                1000;
    // The request is not needed: what counts is the local time that the clock was handed, kept in
    // `seen`.
    RequestBuilder::updatePresence(0, clock);
    EXPECT_GE(clock.seen, before);
    // The one-hour margin tolerates a slow run and still catches a wrong unit, as microseconds
    // would be a thousand times larger. A value in seconds already fails the lower bound above.
    EXPECT_LT(clock.seen, before + 3600 * 1000) << "milliseconds, not seconds or microseconds";
    EXPECT_EQ(clock.seen % 1000, 0) << "whole seconds";
}

}  // namespace
