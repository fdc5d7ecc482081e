// The wire examples of the envelopes, the shared types and the error messages.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"
#include "tests/protocol/envelope/WireGolden.h"

#include <gtest/gtest.h>

namespace {

using wiregolden::countingBytes;
using wiregolden::decoded;
using wiregolden::golden;
using wiregolden::GoldenCase;
using wiregolden::hexFromBytes;
using wiregolden::rewritten;

// Pins the wire bytes of envelopes, shared types and error messages with small hand-checked
// examples. Golden cases pair a builder with its bytes, decoded cases start from bytes alone, and
// rewritten cases give the bytes read and the different bytes expected back. Many also carry a
// check on the decoded message, mostly for presence and default values. The table feeds one
// parameterized test, which hands each case to the shared golden helper. Both identifiers must be
// 16 bytes long, since the examples put the length byte 10 in front of them.
const std::string kGuidA = countingBytes(0x00);
const std::string kGuidB = countingBytes(0x10);

std::vector<GoldenCase> envelopeCases() {
    return {
        // Envelopes
        golden<OMClientMessageDown>(
            "ClientMessageDownHoldsOnlyTheRequest", "0A 02 08 01",
            [] {
                // Tag 0A is field 1 with a length, here 2, and the nested 08 01 is the message id,
                // field 1 with value 1.
                return OMClientMessageDown::builder()
                    .setRequest(OMRequest::builder().setMessageId(1).build())
                    .build();
            },
            [](const OMClientMessageDown& m) {
                // Parts that were not set must add no bytes and must still read as absent after
                // decoding.
                EXPECT_FALSE(m.hasPushDown());
                EXPECT_FALSE(m.hasProtocolVersion());
            }),
        decoded<OMResponse>("ResponseWithoutMessageIdReadsZero", "",
                            [](const OMResponse& m) {
                                // An empty body is a valid message. Presence is tracked apart from
                                // the value, so the getter gives 0 while the has method tells that
                                // nothing was sent.
                                EXPECT_FALSE(m.hasMessageId());
                                EXPECT_EQ(m.messageId(), 0);
                            }),

        // Profiles
        golden<OMPhone>(
            "PhoneWithE164AndValidated", "12 03 2B 33 33 18 01",
            [] { return OMPhone::builder().setValidated(true).setE164PhoneNumber("+33").build(); }),
        golden<OMProfile>("ProfileListsAfterScalarsWithTwoByteTag",
                          "1A 01 66 7A 03 0A 01 61 7A 03 0A 01 62 82 01 03 12 01 31",
                          [] {
                              // Output follows field numbers, not the order of the setters: first
                              // name is field 3, emails are field 15 and phones field 16. Field 16
                              // is the first whose tag needs two bytes, since 16 * 8 + 2 = 130 is
                              // written as 82 01. Phones are added first here and still come last.
                              return OMProfile::builder()
                                  .addPhones(OMPhone::builder().setE164PhoneNumber("1").build())
                                  .addEmails(OMEmail::builder().setEmail("a").build())
                                  .addEmails(OMEmail::builder().setEmail("b").build())
                                  .setFirstname("f")
                                  .build();
                          }),
        golden<OMProfile>("OwnProfileUpdateWritesEmptyStatus", "32 00",
                          [] { return OMProfile::builder().setStatus("").build(); }),
        rewritten<OMContactProfile>("ContactProfileInvalidPresenceGoesLast",
                                    "0A 10 " + hexFromBytes(kGuidA) + " 12 01 61 18 05 22 00",
                                    "0A 10 " + hexFromBytes(kGuidA) + " 12 01 61 22 00 18 05",
                                    [](const OMContactProfile& m) {
                                        // Presence 5 lies above the valid 0 to 4, so 18 05 is kept
                                        // as an unknown field. Unknown fields are written after
                                        // the known ones, which moves it behind 22 00 on encoding.
                                        EXPECT_FALSE(m.hasPresenceStatus());
                                        EXPECT_EQ(m.presenceStatus(), OM_PRESENCE_STATUS_OFFLINE);
                                        // 22 00 is a nested message of length zero. It counts as
                                        // present even though it holds nothing.
                                        EXPECT_TRUE(m.hasProfile());
                                    }),
        decoded<OMShortProfile>("ShortProfileTypeZeroIsKeptUnknown", "30 00",
                                [](const OMShortProfile& m) {
                                    // Zero is not a valid number here, as the type runs from 1 to
                                    // 3. An explicit 0 is thus not stored in the field, and the
                                    // getter falls back to the first declared value.
                                    EXPECT_FALSE(m.hasShortProfileType());
                                    EXPECT_EQ(m.shortProfileType(), OM_SHORT_PROFILE_TYPE_1);
                                }),
        decoded<OMShortProfile>("ShortProfileTypeFourIsKeptUnknown", "30 04",
                                [](const OMShortProfile& m) {
                                    // The same rule at the upper end: 4 is one past the last valid
                                    // number.
                                    EXPECT_FALSE(m.hasShortProfileType());
                                    EXPECT_EQ(m.shortProfileType(), OM_SHORT_PROFILE_TYPE_1);
                                }),
        golden<OMShortProfile>(
            "EmptyShortProfileReadsTypeOne", "", [] { return OMShortProfile::builder().build(); },
            [](const OMShortProfile& m) {
                // The default of this enumeration is not zero, so a reader that assumes 0 for an
                // absent type would be wrong.
                EXPECT_EQ(m.shortProfileType(), OM_SHORT_PROFILE_TYPE_1);
                // A default that is merely read is not a set field and must not reach the wire.
                EXPECT_EQ(m.serializedSize(), 0);
            }),

        // Groups and badge counters
        golden<OMBadgeCounter>("BadgeCounterTypeAndNumber", "08 01 10 03",
                               [] {
                                   // The setters run in reverse to show that type, field 1, still
                                   // precedes number, field 2. The next example sets the number to
                                   // 0 and expects 10 00, because a set field is written even when
                                   // it equals its default.
                                   return OMBadgeCounter::builder()
                                       .setNumber(3)
                                       .setBadgeCounterType(OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES)
                                       .build();
                               }),
        golden<OMBadgeCounter>("BadgeCounterNumberZeroIsWritten", "10 00",
                               [] { return OMBadgeCounter::builder().setNumber(0).build(); }),
        rewritten<OMBadgeCounter>("BadgeCounterTypeSixIsKeptUnknown", "08 06 10 02", "10 02 08 06",
                                  [](const OMBadgeCounter& m) {
                                      // Type 6 is one past the valid 0 to 5. The bytes 08 06
                                      // survive but move behind 10 02, so the encoding differs
                                      // from the input while no data is lost.
                                      EXPECT_FALSE(m.hasBadgeCounterType());
                                      EXPECT_EQ(m.badgeCounterType(), OM_BADGE_COUNTER_TYPE_ALL);
                                      // A refused enumeration number does not stop the decoding;
                                      // the field after it is still read.
                                      EXPECT_EQ(m.number(), 2);
                                  }),
        decoded<OMGroupId>("GroupTypeSevenIsKeptUnknown", "10 07",
                           [](const OMGroupId& m) {
                               // Group types end at 6, so 7 leaves the field unset and the getter
                               // gives the default group.
                               EXPECT_FALSE(m.hasType());
                               EXPECT_EQ(m.type(), OM_GROUP_TYPE_DEFAULT);
                           }),
        golden<OMGroupId>(
            "DefaultGroupWritesTypeZero", "0A 10 " + hexFromBytes(kGuidA) + " 10 00",
            [] {
                // Setting the default type explicitly makes it present, so 10 00 is written.
                // Dropping it would make this identifier differ in bytes from the expected one.
                return OMGroupId::builder().setType(OM_GROUP_TYPE_DEFAULT).setId(kGuidA).build();
            }),
        decoded<OMGroup>("GroupWithoutIdReadsDefaultId", "12 01 67",
                         [](const OMGroup& m) {
                             // The payload holds only field 2, the bytes 12 01 67.
                             EXPECT_FALSE(m.hasGroupId());
                             // The getter of an absent message gives a default instance, so
                             // chained reads work without a presence check. Only the has method
                             // separates this from an identifier that was sent empty.
                             EXPECT_EQ(m.groupId().id(), "");
                             EXPECT_EQ(m.groupId().type(), OM_GROUP_TYPE_DEFAULT);
                         }),

        // Invitations
        golden<OMInvitation>(
            "InvitationCountdownOfMay2014", "10 80 E0 82 B4 DF 28",
            [] { return OMInvitation::builder().setCountdownTimestamp(1'400'000'000'000).build(); },
            [](const OMInvitation& m) {
                // The countdown 1'400'000'000'000 does not fit in 32 bits. As a varint it takes
                // six bytes of seven bits each, lowest group first: 80 E0 82 B4 DF 28.
                EXPECT_FALSE(m.hasUser());
                // Defaults hold through an absent nested message too: the type reads 1, not 0.
                EXPECT_EQ(m.user().shortProfileType(), OM_SHORT_PROFILE_TYPE_1);
            }),
        golden<OMInvitationEmailInfo>("EmailInvitationWithEmptyName", "0A 01 31 12 00 1A 01 78",
                                      [] {
                                          // The empty nickname was set, so it appears as 12 00, a
                                          // tag with length zero, between the id and the email.
                                          return OMInvitationEmailInfo::builder()
                                              .setEmail("x")
                                              .setNickName("")
                                              .setId("1")
                                              .build();
                                      }),

        // Conference information and nodes
        golden<OMConferenceInfo>("ScheduledConferenceWithTitle", "08 02 22 01 54",
                                 [] {
                                     // 08 02 is the scheduled type and 22 01 54 is field 4 with
                                     // the one-letter title.
                                     return OMConferenceInfo::builder()
                                         .setConferenceTitle("T")
                                         .setConferenceType(OM_CONFERENCE_TYPE_SCHEDULED)
                                         .build();
                                 }),
        golden<OMConferenceInfo>(
            "ScheduledConferenceWithSelectedNode", "08 02 4A 07 12 01 41 28 01 38 01",
            [] {
                // The node is field 9, tag 4A, with length 7: three bytes for the value "A" and
                // two each for the level and the leaf flag. The length prefix must count the
                // nested bytes exactly.
                return OMConferenceInfo::builder()
                    .setConferenceType(OM_CONFERENCE_TYPE_SCHEDULED)
                    .addSelectedNodes(
                        OMNode::builder().setNodeLevel(1).setIsLeaf(true).setNodeValue("A").build())
                    .build();
            }),
        rewritten<OMConferenceInfo>("ConferenceTypeSevenIsWrittenLast", "08 07 22 01 54",
                                    "22 01 54 08 07",
                                    [](const OMConferenceInfo& m) {
                                        // Valid conference types run from 1 to 4. The 7 is held
                                        // among the unknown fields, so 08 07 comes after the title
                                        // when written, though its field number is lower.
                                        EXPECT_FALSE(m.hasConferenceType());
                                        EXPECT_EQ(m.conferenceType(), OM_CONFERENCE_TYPE_1);
                                    }),

        // Session descriptions and candidates
        golden<OMConferenceSessionDescription>("OfferDescription",
                                               "0A 05 6F 66 66 65 72 12 03 76 3D 30",
                                               [] {
                                                   // The kind of description travels as text, not as an
                                                   // enumeration number, so the exact spelling is part
                                                   // of the wire format.
                                                   return OMConferenceSessionDescription::builder()
                                                       .setType("offer")
                                                       .setSdp("v=0")
                                                       .build();
                                               }),
        golden<OMConferenceSessionDescription>("AnswerDescription",
                                               "0A 06 61 6E 73 77 65 72 12 03 76 3D 30",
                                               [] {
                                                   // Here the setters run the other way round and the
                                                   // type still comes first. Its length byte is 06 for
                                                   // "answer", against 05 for "offer".
                                                   return OMConferenceSessionDescription::builder()
                                                       .setSdp("v=0")
                                                       .setType("answer")
                                                       .build();
                                               }),
        golden<OMConferenceSessionCandidate>("CandidateWithIndexZero",
                                             "0A 05 61 75 64 69 6F 10 00 1A 01 63",
                                             [] {
                                                 // Index 0 is a real value, distinct from no index,
                                                 // so 10 00 must be written. The next example uses
                                                 // -1, which takes ten bytes because a negative int32
                                                 // is sign-extended to 64 bits before it is cut into
                                                 // groups of seven.
                                                 return OMConferenceSessionCandidate::builder()
                                                     .setSdp("c")
                                                     .setSdpMid("audio")
                                                     .setSdpMlineIndex(0)
                                                     .build();
                                             }),
        golden<OMConferenceSessionCandidate>(
            "CandidateWithIndexMinusOne", "10 FF FF FF FF FF FF FF FF FF 01",
            [] { return OMConferenceSessionCandidate::builder().setSdpMlineIndex(-1).build(); },
            [](const OMConferenceSessionCandidate& m) { EXPECT_EQ(m.sdpMlineIndex(), -1); }),

        // Scheduled conferences, events and meetings
        decoded<OMScheduledMeetParticipant>("ParticipantStatusFiveIsKeptUnknown", "18 05",
                                            [](const OMScheduledMeetParticipant& m) {
                                                // Statuses run from 0 to 4, so 5 is refused. The
                                                // next example does the same below the range, with
                                                // -1 in its ten-byte form.
                                                EXPECT_FALSE(m.hasStatus());
                                                EXPECT_EQ(m.status(), 0);
                                            }),
        decoded<OMScheduledMeetParticipant>(
            "ParticipantStatusMinusOneIsKeptUnknown", "18 FF FF FF FF FF FF FF FF FF 01",
            [](const OMScheduledMeetParticipant& m) { EXPECT_FALSE(m.hasStatus()); }),
        decoded<OMEvent>("EventTypeTwelveReadsOne", "10 0C",
                         [](const OMEvent& m) {
                             // 0C is 12, one past the last event type, 11. The getter then gives
                             // the first declared type, so check presence before acting on it.
                             EXPECT_FALSE(m.hasType());
                             EXPECT_EQ(m.type(), OM_EVENT_TYPE_CONTACT_REQUEST_RECEIVED);
                         }),
        decoded<OMMeetingEvent>("MeetingEventTypeHundredReadsOne", "20 64",
                                [](const OMMeetingEvent& m) {
                                    // 64 is 100, inside the gap between 21 and 101. Testing only
                                    // the lowest and highest number would wrongly accept it.
                                    EXPECT_FALSE(m.hasMeetingType());
                                    EXPECT_EQ(m.meetingType(), OM_MEETING_EVENT_TYPE_LIVE_CALL);
                                }),
        decoded<OMMeetingEvent>("MeetingEventTypeHundredAndOneIsValid", "20 65",
                                [](const OMMeetingEvent& m) {
                                    // 65 is 101, the lone valid number after that gap, so it must
                                    // be decoded into the field.
                                    EXPECT_EQ(m.meetingType(),
                                              OM_MEETING_EVENT_TYPE_SCHEDULED_CONFERENCE);
                                }),

        // Parameters and favourites
        golden<OMParam>("ParamMsgHi", "0A 03 6D 73 67 12 02 68 69",
                        [] { return OMParam::builder().setValue("hi").setKey("msg").build(); }),
        golden<OMFavorite>("FavoriteWithTwoIds",
                           "08 02 1A 10 " + hexFromBytes(kGuidA) + " 1A 10 " + hexFromBytes(kGuidB),
                           [] {
                               // Each element of the repeated field gets its own tag and length,
                               // 1A 10, and the identifiers keep the order in which they were
                               // added.
                               return OMFavorite::builder()
                                   .setType(OM_FAVORITE_TYPE_2)
                                   .addIds(kGuidA)
                                   .addIds(kGuidB)
                                   .build();
                           }),
        decoded<OMFavorite>("FavoriteTypeThreeReadsOne", "08 03",
                            [](const OMFavorite& m) {
                                // Only 1 and 2 are valid, so 3 reads as the first type while the
                                // field stays absent.
                                EXPECT_FALSE(m.hasType());
                                EXPECT_EQ(m.type(), OM_FAVORITE_TYPE_1);
                            }),

        // Error messages
        golden<OMLoginFailedError>("LoginFailedAlreadyLogged", "08 04",
                                   [] {
                                       // The second byte, 04, is the number of this cause;
                                       // renumbering the enumeration would break the example.
                                       return OMLoginFailedError::builder()
                                           .setCause(OMLoginFailedError::CAUSE_ALREADY_LOGGED)
                                           .build();
                                   }),
        decoded<OMLoginFailedError>("LoginFailedWithoutCauseReadsBadLogin", "",
                                    [](const OMLoginFailedError& m) {
                                        // A missing cause is reported as a bad login or password,
                                        // because that is the first declared value. Callers that
                                        // must tell the two apart need hasCause().
                                        EXPECT_EQ(m.cause(),
                                                  OMLoginFailedError::CAUSE_BAD_LOGIN_OR_PASSWORD);
                                    }),
        decoded<OMLoginFailedError>("LoginFailedCauseTenIsKeptUnknown", "08 0A",
                                    [](const OMLoginFailedError& m) {
                                        // 0A is the number 10 here, one above the last cause, 9.
                                        EXPECT_FALSE(m.hasCause());
                                        EXPECT_EQ(m.cause(), 1);
                                    }),
        decoded<OMLoginFailedError>("LoginFailedCauseZeroIsKeptUnknown", "08 00",
                                    [](const OMLoginFailedError& m) {
                                        // Causes start at 1, so a sent 0 is refused like any other
                                        // foreign number. It reads just as an absent cause does,
                                        // but its bytes are kept.
                                        EXPECT_FALSE(m.hasCause());
                                        EXPECT_EQ(m.cause(), 1);
                                    }),
        decoded<OMNotAuthorizedError>("NotAuthorizedCauseSevenIsKeptUnknown", "10 07",
                                      [](const OMNotAuthorizedError& m) {
                                          // The cause is field 2 in this message, tag 10, whereas
                                          // the login error has it in field 1. Valid causes are 1
                                          // to 6.
                                          EXPECT_FALSE(m.hasCause());
                                          EXPECT_EQ(m.cause(), 1);
                                      }),
        decoded<OMParsingError>("ParsingCauseSevenIsKeptUnknown", "10 07",
                                [](const OMParsingError& m) {
                                    // The limit is again 6, with the cause in field 2, so 7 is the
                                    // first number refused.
                                    EXPECT_FALSE(m.hasCause());
                                    EXPECT_EQ(m.cause(), 1);
                                }),
        decoded<OMInvalidEmailError>("InvalidEmailCauseFiveIsKeptUnknown", "10 05",
                                     [](const OMInvalidEmailError& m) {
                                         // Valid causes end at 4 here, so 5 is already unknown
                                         // although the two errors above would accept it.
                                         EXPECT_FALSE(m.hasCause());
                                         EXPECT_EQ(m.cause(), 1);
                                     }),
        golden<OMInternalServerError>("InternalServerErrorWithoutExceptions", "",
                                      [] { return OMInternalServerError::builder().build(); }),
        golden<OMInternalServerError>(
            "InternalServerErrorKeepsExceptionOrder", "0A 03 0A 01 61 0A 03 0A 01 62",
            [] {
                // Each exception is a nested message of three bytes, 0A 01 61 and 0A 01 62, behind
                // its own 0A 03. Their order is part of the data and must follow the calls.
                return OMInternalServerError::builder()
                    .addException(OMException::builder().setMessage("a").build())
                    .addException(OMException::builder().setMessage("b").build())
                    .build();
            }),
        golden<OMException>("ExceptionWithStackTrace", "0A 01 6D 12 01 61 12 01 62",
                            [] {
                                // The message is field 1 and so leads the output though it is set
                                // last; the trace lines follow as repeated field 2, in the order
                                // added.
                                return OMException::builder()
                                    .addStackTrace("a")
                                    .addStackTrace("b")
                                    .setMessage("m")
                                    .build();
                            }),
    };
}

class EnvelopeWireGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(EnvelopeWireGolden, EncodesToTheBytesAndDecodesBack) {
    // With an empty registry no field can be resolved as an extension.
    wiregolden::expectGolden(GetParam(), OMExtensionRegistry::empty());
}

// The names given in the table end up in the test names, so a new example needs one that is not
// yet used.
INSTANTIATE_TEST_SUITE_P(Examples, EnvelopeWireGolden, testing::ValuesIn(envelopeCases()),
                         wiregolden::caseName);

}  // namespace
