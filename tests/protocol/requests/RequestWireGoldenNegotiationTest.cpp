// The wire examples of the request payloads and of their envelope: negotiation, events and groups,
// sessions, profiles and search.
#include "tests/protocol/requests/RequestWireGolden.h"

#include <gtest/gtest.h>

namespace requestgolden {
namespace {

// Supplies wire examples for request payloads, each pairing bytes written in hex with a lambda
// that builds the message or checks the decoded one. Three functions return the examples by theme;
// casesOf calls them in turn and joins their lists for a single instantiation of
// RequestWireGolden. Most examples turn on a rule of the encoding: fields go out in number order
// whatever the order of the setters, a field that was set is written even when it holds its
// default, and enum values outside the schema stay out of the typed field.
std::vector<GoldenCase> negotiationCases() {
    return {
        golden<OMCreateConferenceOffersRequest_Offer>(
            "PeerOffer",
            "0A 10 " + kConferenceHex + " 12 0C " + kDescriptionHex + " 1A 0C " + kCandidateHex,
            [] { return peerOffer(); }),
        golden<OMCreateConferenceOffersRequest>(
            "OffersRequestHoldsTheOfferAsFieldFour",
            "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex + " 22 2E 0A 10 " +
                kConferenceHex + " 12 0C " + kDescriptionHex + " 1A 0C " + kCandidateHex,
            [] {
                // The offer travels under tag 22, field 4 with wire type 2. Its length 2E is 46
                // bytes: 18 for the peer id with its tag and length, and 14 each for the
                // description and the candidate, which are 12 bytes plus tag and length.
                return OMCreateConferenceOffersRequest::builder()
                    .setConferenceId(kConference)
                    .setSecurityToken("t")
                    .setUserId(kUser)
                    .addAllOffers(std::vector{peerOffer()})
                    .build();
            }),
        golden<OMCreateConferenceOffersRequest_Offer>(
            "PeerOfferWithoutCandidates", "0A 10 " + kConferenceHex + " 12 0C " + kDescriptionHex,
            [] {
                // An empty repeated field leaves no trace on the wire, so the bytes end after the
                // description and no 1A tag follows.
                return OMCreateConferenceOffersRequest_Offer::builder()
                    .setToPeerId(kConference)
                    .setSessionDescription(offerDescription())
                    .build();
            }),
        golden<OMCreateConferenceAnswerRequest>(
            "AnswerKeepsCandidateOrder",
            "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex + " 22 10 " + kPeerHex +
                " 2A 0C " + kDescriptionHex + " 32 03 1A 01 61 32 03 1A 01 62 32 03 1A 01 63",
            [] {
                // Each candidate sets only its sdp, field 3, so it encodes to three bytes such as
                // 1A 01 61. The missing media fields show that unset fields are left out, and the
                // distinct letters make a change of order visible.
                std::vector<std::shared_ptr<const OMConferenceSessionCandidate>> candidates;
                for (const char* sdp : {"a", "b", "c"}) {
                    candidates.push_back(
                        OMConferenceSessionCandidate::builder().setSdp(sdp).build());
                }
                // The scalar fields come first as tags 0A, 12, 1A and 22, then the description as
                // 2A. Every candidate repeats the tag 32, field 6, with its own length 03, in the
                // order of the vector.
                return OMCreateConferenceAnswerRequest::builder()
                    .setConferenceId(kConference)
                    .setSecurityToken("t")
                    .setUserId(kUser)
                    .setToPeerId(kPeer)
                    .setSessionDescription(offerDescription())
                    .addAllSessionCandidates(candidates)
                    .build();
            }),
        golden<OMCreateConferenceAnswerRequest>(
            "AnswerWithoutDescriptionReadsTheDefault", "22 10 " + kPeerHex,
            [] { return OMCreateConferenceAnswerRequest::builder().setToPeerId(kPeer).build(); },
            [](const OMCreateConferenceAnswerRequest& m) {
                // Only the peer id is on the wire. The getter of an absent submessage still gives
                // a readable default message with empty strings, so has is the only way to tell
                // absent from empty.
                EXPECT_FALSE(m.hasSessionDescription());
                EXPECT_EQ(m.sessionDescription().type(), "");
                EXPECT_EQ(m.sessionDescription().sdp(), "");
            }),
        golden<OMCreateConferenceOffersV2Request>(
            "OffersV2KeepsOfferOrder", "22 12 0A 10 " + kUserHex + " 22 12 0A 10 " + kPeerHex,
            [] {
                // Each offer holds just a peer id: 12 is its length of 18 bytes, made of 0A, 10
                // and the 16 bytes of the id. Offers are added one by one here, and the user's
                // must stay ahead of the peer's.
                return OMCreateConferenceOffersV2Request::builder()
                    .addOffers(OMCreateConferenceOffersV2Request_Offer::builder()
                                   .setToPeerId(kUser)
                                   .build())
                    .addOffers(OMCreateConferenceOffersV2Request_Offer::builder()
                                   .setToPeerId(kPeer)
                                   .build())
                    .build();
            }),
        golden<OMCreateConferenceFromMeetRequest>(
            "ConferenceFromMeet", "0A 03 61 62 63",
            [] { return OMCreateConferenceFromMeetRequest::builder().setMeetId("abc").build(); }),
        golden<OMRequest>(
            "ConferenceFromMeetInRequest", "08 01 B2 AE 06 05 0A 03 61 62 63",
            [] {
                // The extension number 13030 gives the tag 13030 * 8 + 2 = 104242, or B2 AE 06 as
                // a varint. The 05 after it is the length of the payload, which is the same five
                // bytes as in the example above. The leading 08 01 is the message id.
                return inRequest(
                    OMRequestRoot::createConferenceFromMeetRequest(),
                    OMCreateConferenceFromMeetRequest::builder().setMeetId("abc").build(), 1);
            }),
        golden<OMRequest>("CancelScheduledConferenceInRequest", "08 07 BA AE 06 00",
                          [] {
                              // Number 13031 gives the tag 104250, or BA AE 06. The payload has no
                              // fields, but the extension itself is set, so its tag is written
                              // with length 00; that is how a request without arguments is still
                              // told apart from no request.
                              return inRequest(
                                  OMRequestRoot::cancelScheduledConferenceRequest(),
                                  OMCancelScheduledConferenceRequest::builder().build(), 7);
                          }),
        golden<OMCancelScheduledConferenceRequest>(
            "EmptyMeetIdIsPresent", "0A 00",
            [] { return OMCancelScheduledConferenceRequest::builder().setMeetId("").build(); },
            [](const OMCancelScheduledConferenceRequest& m) { EXPECT_TRUE(m.hasMeetId()); }),
        decoded<OMUpdateConferenceQualityRequest>("TargetQualityFiveIsValid", "20 05",
                                                  [](const OMUpdateConferenceQualityRequest& m) {
                                                      // Tag 20 is field 4 as a varint. Five is a value of
                                                      // the enum, so the field counts as present; the next
                                                      // example goes one past it.
                                                      EXPECT_TRUE(m.hasTargetQualityIndicator());
                                                      EXPECT_EQ(m.targetQualityIndicator(),
                                                                OM_QUALITY_INDICATOR_5);
                                                  }),
        decoded<OMUpdateConferenceQualityRequest>("TargetQualitySixIsKeptUnknown", "20 06",
                                                  [](const OMUpdateConferenceQualityRequest& m) {
                                                      // Six is not in the enum, so the field reads as
                                                      // absent and the getter falls back to its default,
                                                      // OM_QUALITY_INDICATOR_0. Code that looks only at
                                                      // the getter cannot tell this from a real zero.
                                                      EXPECT_FALSE(m.hasTargetQualityIndicator());
                                                      EXPECT_EQ(m.targetQualityIndicator(),
                                                                OM_QUALITY_INDICATOR_0);
                                                  }),
        golden<OMDecreaseConferenceQualityRequest>(
            "CurrentQualityZeroIsWritten", "20 00",
            [] {
                // Zero is also the default, yet the setter was called, so 20 00 is written. What
                // decides is whether the field was set, not its value.
                return OMDecreaseConferenceQualityRequest::builder()
                    .setCurrentQualityIndicator(OM_QUALITY_INDICATOR_0)
                    .build();
            }),
    };
}

// Event, meeting and group payloads. Several of them start a list from the beginning, which is
// expressed by an empty id and a zero timestamp that are set explicitly and therefore appear as 12
// 00 and 18 00.
std::vector<GoldenCase> eventAndGroupCases() {
    return {
        golden<OMRequest>("LoadContactEventsInRequest", "08 01 82 EB 06 00",
                          [] {
                              // Number 14000 gives the tag 14000 * 8 + 2 = 112002, which is 82 EB
                              // 06 as a varint, followed by the length 00 of the empty payload.
                              return inRequest(OMRequestRoot::loadContactEventsRequest(),
                                               OMLoadContactEventsRequest::builder().build(), 1);
                          }),
        golden<OMLoadEventsRequest>("LoadEventsFromTheStart", "08 14 12 00 18 00",
                                    [] {
                                        // The count 20 is 14 in hex. Leaving out the last two
                                        // setters would end the message after 08 14, since an
                                        // unset field is not written.
                                        return OMLoadEventsRequest::builder()
                                            .setNbEvents(20)
                                            .setLastEventId("")
                                            .setLastTimestamp(0)
                                            .build();
                                    }),
        golden<OMLoadMeetingsRequest>("LoadMeetingsFromTheStart", "08 2A 12 00 18 00",
                                      [] {
                                          return OMLoadMeetingsRequest::builder()
                                              .setNbMeetings(42)
                                              .setLastMeetingId("")
                                              .setLastTimestamp(0)
                                              .build();
                                      }),
        golden<OMLoadMeetingDetailsRequest>("LoadMeetingDetails",
                                            "08 2A 12 10 " + kConferenceHex + " 18 00",
                                            [] {
                                                // Here the middle field is a real id: 12 10
                                                // announces its 16 bytes, and the zero timestamp
                                                // after it is still written as 18 00.
                                                return OMLoadMeetingDetailsRequest::builder()
                                                    .setNbMeetingEvents(42)
                                                    .setMeetingId(kConference)
                                                    .setLastEventTimestamp(0)
                                                    .build();
                                            }),
        golden<OMClearEventsRequest>("ClearScheduledConferenceEvents", "08 E7 07 10 05",
                                     [] {
                                         // 999 needs two varint bytes: its low seven bits are
                                         // 0x67, marked as E7, and 999 >> 7 is 7. The list with
                                         // one type follows as 10 05.
                                         return OMClearEventsRequest::builder()
                                             .setTimestamp(999)
                                             .addBadgeCounterTypes(
                                                 OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES)
                                             .build();
                                     }),
        golden<OMClearEventsRequest>(
            "ClearEventsTypesAreNotPacked", "10 01 10 05",
            [] {
                // Every element has its own tag 10. A packed list would instead be one field, 12
                // 02 01 05, so this pins the form that goes on the wire.
                return OMClearEventsRequest::builder()
                    .addBadgeCounterTypes(OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES)
                    .addBadgeCounterTypes(OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES)
                    .build();
            }),
        rewritten<OMClearEventsRequest>("ClearEventsTypeSixIsDroppedFromTheList",
                                        "10 01 10 06 10 05", "10 01 10 05 10 06",
                                        [](const OMClearEventsRequest& m) {
                                            // The list has to hold two elements before the checks
                                            // below index it. The 6 between them is not a value of
                                            // the enum, so it goes to the unknown fields, and
                                            // re-encoding puts it behind the known ones: 10 06
                                            // moves from the middle to the end.
                                            ASSERT_EQ(m.badgeCounterTypesList().size(), 2);
                                            EXPECT_EQ(m.badgeCounterTypesAtIndex(0), 1);
                                            EXPECT_EQ(m.badgeCounterTypesAtIndex(1), 5);
                                        }),
        golden<OMCreateMeetingRequest>("CreateMeetingWithTwoContacts",
                                       "0A 10 " + kUserHex + " 0A 10 " + kPeerHex + " 18 01",
                                       [] {
                                           // Each contact id repeats the tag 0A in the order it
                                           // was added. The flag is field 3, so true becomes 18
                                           // 01, and nothing stands for field 2.
                                           return OMCreateMeetingRequest::builder()
                                               .addContactIds(kUser)
                                               .addContactIds(kPeer)
                                               .setKeepHistory(true)
                                               .build();
                                       }),
        golden<OMCreateMeetingRequest>(
            "CreateMeetingWithoutHistory", "18 00",
            [] { return OMCreateMeetingRequest::builder().setKeepHistory(false).build(); }),
        decoded<OMGetMeetingRequest>(
            "GetMeetingKeepsFieldThreeUnknown", "18 01",
            [](const OMGetMeetingRequest& m) { EXPECT_EQ(m.unknown_fields().field_count(), 1); }),
        golden<OMRequest>("LoadGroupsInRequest", "08 01 C2 A9 07 00",
                          [] {
                              // Number 15000 gives the tag 15000 * 8 + 2 = 120002, or C2 A9 07 as
                              // a varint.
                              return inRequest(OMRequestRoot::loadGroupsRequest(),
                                               OMLoadGroupsRequest::builder().build(), 1);
                          }),
        golden<OMAddGroupRequest>(
            "AddGroupNamed", "0A 04 61 62 63 64",
            [] { return OMAddGroupRequest::builder().setGroupName("abcd").build(); }),
        golden<OMAddGroupRequest>(
            "AddGroupWithEmptyName", "0A 00",
            [] { return OMAddGroupRequest::builder().setGroupName("").build(); }),
        golden<OMAddGroupRequest>(
            "AddGroupNameCountsBytes", "0A 02 C3 A9",
            [] { return OMAddGroupRequest::builder().setGroupName("\xC3\xA9").build(); }),
        golden<OMModifyGroupRequest>("ModifyGroupIdBeforeName",
                                     "0A 10 " + kConferenceHex + " 12 01 6E",
                                     [] {
                                         // The name is set before the id on purpose of the check:
                                         // the id is field 1 and the name field 2, so the id must
                                         // still come first in the bytes.
                                         return OMModifyGroupRequest::builder()
                                             .setGroupName("n")
                                             .setGroupId(kConference)
                                             .build();
                                     }),
        golden<OMRemoveGroupRequest>(
            "RemoveGroup", "0A 10 " + kConferenceHex,
            [] { return OMRemoveGroupRequest::builder().setGroupId(kConference).build(); }),
    };
}

// Account, profile, search and contact sync payloads. The device type is read from three login
// requests with the same value 5, because they do not share one enum and so do not agree on which
// values are known.
std::vector<GoldenCase> sessionProfileAndSearchCases() {
    return {
        decoded<OMLoginRequest>("LoginDeviceTypeFiveIsKeptUnknown", "18 05",
                                [](const OMLoginRequest& m) {
                                    // This request has a device type enum of its own, in which 5
                                    // is not a value. The field therefore reads as absent and the
                                    // getter returns the default, DEVICE_TYPE_WINDOWS, which must
                                    // not be taken for what the sender wrote.
                                    EXPECT_FALSE(m.hasDeviceType());
                                    EXPECT_EQ(m.deviceType(), OMLoginRequest::DEVICE_TYPE_WINDOWS);
                                }),
        decoded<OMLoginWithTokenRequest>("TokenLoginDeviceTypeFiveIsValid", "10 05",
                                         [](const OMLoginWithTokenRequest& m) {
                                             // The same number is valid here, because this field
                                             // uses the shared enum, where 5 is
                                             // OM_DEVICE_TYPE_UNLABELLED. The field number differs
                                             // as well: tag 10 is field 2, where the login above
                                             // has 18 for field 3.
                                             EXPECT_EQ(m.deviceType(), OM_DEVICE_TYPE_UNLABELLED);
                                         }),
        decoded<OMExternalLoginRequest>("ExternalLoginDeviceTypeFiveIsValid", "10 05",
                                        [](const OMExternalLoginRequest& m) {
                                            EXPECT_EQ(m.deviceType(), OM_DEVICE_TYPE_UNLABELLED);
                                        }),
        golden<OMRequest>("CheckVersionInRequest", "08 01 8A E8 07 00",
                          [] {
                              // Number 16001 gives the tag 16001 * 8 + 2 = 128010, or 8A E8 07 as
                              // a varint.
                              return inRequest(OMRequestRoot::checkVersionRequest(),
                                               OMCheckVersionRequest::builder().build(), 1);
                          }),
        golden<OMRequest>("LoadOwnProfileInRequest", "D2 A6 08 00",
                          [] {
                              // With nullopt the helper never sets the message id, so the bytes
                              // begin directly with the extension's tag: 17002 * 8 + 2 = 136018,
                              // or D2 A6 08.
                              return inRequest(OMRequestRoot::loadOwnProfileRequest(),
                                               OMLoadOwnProfileRequest::builder().build(),
                                               std::nullopt);
                          }),
        golden<OMUpdatePresenceRequest>("PresenceAwayAfterTimestamp", "08 E8 07 10 03",
                                        [] {
                                            // The status is set first but is field 2, so the
                                            // timestamp leads. 1000 becomes E8 07: its low seven
                                            // bits are 0x68, marked as E8, and 1000 >> 7 is 7.
                                            return OMUpdatePresenceRequest::builder()
                                                .setPresenceStatus(OM_PRESENCE_STATUS_AWAY)
                                                .setTimestamp(1000)
                                                .build();
                                        }),
        golden<OMLoadProfileRequest>(
            "LoadProfilesOfThreeContacts",
            "0A 10 " + kConferenceHex + " 0A 10 " + kUserHex + " 0A 10 " + kPeerHex,
            [] {
                // The three ids are given as one vector, and each is still a field of its own with
                // tag 0A and length 10, 54 bytes in all, in the order of the vector.
                return OMLoadProfileRequest::builder()
                    .addAllContactIds(std::vector{kConference, kUser, kPeer})
                    .build();
            }),
        golden<OMUpdateContactProfileRequest>(
            "ContactProfileIdBeforeProfile",
            "0A 10 " + kConferenceHex + " 12 0D 12 01 6E 3A 00 42 00 4A 01 63 52 01 6A",
            [] {
                // Both the profile and the request are filled in reverse field order to show that
                // the bytes do not follow the setters. The profile's length 0D is 13: three bytes
                // each for nickname, company and job title, and two each for the city and country,
                // which are set but empty.
                return OMUpdateContactProfileRequest::builder()
                    .setProfile(OMProfile::builder()
                                    .setJobTitle("j")
                                    .setCompany("c")
                                    .setCity("")
                                    .setCountry("")
                                    .setNickname("n")
                                    .build())
                    .setContactId(kConference)
                    .build();
            }),
        golden<OMAddEmailRequest>("EmailSetEmpty", "0A 00",
                                  [] { return OMAddEmailRequest::builder().setEmail("").build(); }),
        golden<OMRemovePhoneRequest>(
            "RemovePhonePlusOne", "0A 02 2B 31",
            [] { return OMRemovePhoneRequest::builder().setE164PhoneNumber("+1").build(); }),
        golden<OMAddPhoneRequest>(
            "AddPhoneBothEmpty", "0A 00 12 00",
            [] {
                // Both strings are empty but were set, so each leaves its tag and a zero length. A
                // builder without these calls would give no bytes at all.
                return OMAddPhoneRequest::builder().setCountryCode("").setPhoneNumber("").build();
            }),
        golden<OMValidatePhoneRequest>("ValidatePhoneBothEmpty", "0A 00 12 00",
                                       [] {
                                           return OMValidatePhoneRequest::builder()
                                               .setValidationCode("")
                                               .setE164PhoneNumber("")
                                               .build();
                                       }),
        golden<OMSearchContactsRequest>("SearchFirstPageOfAbc", "08 00 10 05 1A 03 61 62 63",
                                        [] {
                                            // The first page has number 0, which is written as 08
                                            // 00 because it was set. The search text is field 3
                                            // and follows the page length with its three bytes.
                                            return OMSearchContactsRequest::builder()
                                                .setPageId(0)
                                                .setPageLength(5)
                                                .setFullname("abc")
                                                .build();
                                        }),
        golden<OMSearchPstnPhoneNumberRequest>("DialInTopLevel", "0A 00 10 00",
                                               [] {
                                                   // The top level is asked for with an empty node id
                                                   // and level 0, both present on the wire.
                                                   return OMSearchPstnPhoneNumberRequest::builder()
                                                       .setNodeId("")
                                                       .setNodeLevel(0)
                                                       .build();
                                               }),
        golden<OMSearchPstnPhoneNumberRequest>("DialInChildren",
                                               "0A 10 " + kConferenceHex + " 10 01",
                                               [] {
                                                   // The value 10 plays two parts in these bytes: right
                                                   // after 0A it is the length of the id, 16, and after
                                                   // the id it is the tag of field 2, here with level
                                                   // 1.
                                                   return OMSearchPstnPhoneNumberRequest::builder()
                                                       .setNodeId(kConference)
                                                       .setNodeLevel(1)
                                                       .build();
                                               }),
        golden<OMSearchContactByLoginRequest>(
            "SearchByLoginAbc", "0A 03 61 62 63",
            [] { return OMSearchContactByLoginRequest::builder().setLogin("abc").build(); }),
        golden<OMRequest>("BenchmarkInRequest", "08 01 82 F1 04 00",
                          [] {
                              // Number 10000 gives the tag 10000 * 8 + 2 = 80002, or 82 F1 04 as a
                              // varint, the lowest tag of the registered requests.
                              return inRequest(OMRequestRoot::benchmarkRequest(),
                                               OMBenchmarkRequest::builder().build(), 1);
                          }),
        golden<OMExternalContactSyncRequest>("ContactSyncOfFacebook", "08 02",
                                             [] {
                                                 return OMExternalContactSyncRequest::builder()
                                                     .setExternalNetwork(
                                                         OM_EXTERNAL_NETWORK_FACEBOOK)
                                                     .build();
                                             }),
        decoded<OMExternalContactSyncRequest>("ExternalNetworkEightIsKeptUnknown", "08 08",
                                              [](const OMExternalContactSyncRequest& m) {
                                                  // Eight lies outside the enum, so the field is
                                                  // absent for has and the getter gives 0, while the
                                                  // Facebook value 2 in the example above is accepted.
                                                  EXPECT_FALSE(m.hasExternalNetwork());
                                                  EXPECT_EQ(m.externalNetwork(), 0);
                                              }),
        golden<OMAddressBookContactSyncRequest>(
            "AddressBookWithoutPersons", "0A 00",
            [] { return OMAddressBookContactSyncRequest::builder().setCountryCode("").build(); }),
        golden<OMSendExternalAccessTokenRequest>(
            "AccessTokenWithoutRedirect", "0A 00 12 03 74 6F 6B",
            [] {
                // The empty redirect URI is set, so it is on the wire as 0A 00. It is field 1 and
                // precedes the token, although the token is set first.
                return OMSendExternalAccessTokenRequest::builder()
                    .setAccessToken("tok")
                    .setRedirectUri("")
                    .build();
            }),
    };
}

}  // namespace

// The test itself is defined beside the first half of the examples.
INSTANTIATE_TEST_SUITE_P(MoreExamples, RequestWireGolden,
                         testing::ValuesIn(casesOf(negotiationCases, eventAndGroupCases,
                                                   sessionProfileAndSearchCases)),
                         wiregolden::caseName);

}  // namespace requestgolden
