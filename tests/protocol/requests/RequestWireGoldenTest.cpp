// The wire examples of the request payloads and of their envelope: accounts and activity, contacts
// and social networks, conferences.
#include "tests/protocol/requests/RequestWireGolden.h"

#include <gtest/gtest.h>

namespace requestgolden {
namespace {

// The expected hex is protobuf wire text: a tag byte is the field number times 8 plus the wire
// type, so 0A is field 1 with a length and 12 is field 2 with a length. Each case pairs such text
// with a builder that must produce it. The lambdas that use the digests capture by value, so they
// stay valid after this function's locals are gone.
std::vector<GoldenCase> accountAndActivityCases() {
    // Twenty bytes, which is the length 14 in hex that follows the digest tags below. Changing the
    // count here means changing those length bytes too.
    const std::string digestOld = countingBytes(0x40, 20);
    // Starts at 0x60, past the last byte of the old digest (0x40 to 0x53), so the two share no
    // byte and a swap of the fields shows up in the comparison.
    const std::string digestNew = countingBytes(0x60, 20);
    return {
        golden<OMChangePasswordRequest>(
            "ChangePasswordCarriesBothDigests",
            "0A 14 " + hexFromBytes(digestOld) + " 12 14 " + hexFromBytes(digestNew),
            [=] {
                // The new password is set first, yet the old one comes first in the bytes: field 1
                // is the old digest and field 2 the new one. Output follows field numbers, not the
                // order of the setter calls.
                return OMChangePasswordRequest::builder()
                    .setPassword(digestNew)
                    .setOldPassword(digestOld)
                    .build();
            }),
        golden<OMRegisterUserRequest>("RegisterUserWithEmptyOptionalTexts",
                                      "0A 01 61 12 14 " + hexFromBytes(digestOld) +
                                          " 1A 01 66 22 01 6C 2A 01 6E 32 00 3A 00 42 00 4A 00"
                                          " 62 05 55 54 43 2B 31 6A 05 65 6E 5F 55 53 70 04",
                                      [=] {
                                          // A text set to empty still counts as set, so country,
                                          // city, company and job title appear as 32 00, 3A 00, 42
                                          // 00 and 4A 00. Leaving out one of these setters would
                                          // drop its two bytes. Locale is set before timezone, but
                                          // timezone is written first because it is field 12 (62)
                                          // and locale is field 13 (6A). The final 70 04 is the
                                          // device type in field 14.
                                          return OMRegisterUserRequest::builder()
                                              .setMail("a")
                                              .setPassword(digestOld)
                                              .setFirstname("f")
                                              .setLastname("l")
                                              .setNickname("n")
                                              .setCountry("")
                                              .setCity("")
                                              .setCompany("")
                                              .setJobTitle("")
                                              .setLocale("en_US")
                                              .setTimezone("UTC+1")
                                              .setDeviceType(OM_DEVICE_TYPE_MAC)
                                              .build();
                                      }),
        golden<OMRequest>("LoadReferralProgramInRequest", "FA F1 04 00",
                          [] {
                              // The tag FA F1 04 decodes as 122 + 113 * 128 + 4 * 16384 = 80122,
                              // which is field 10015 with wire type 2. The payload has no content,
                              // but its tag and the length 00 must still be written, since they
                              // alone tell which request this is. With nullopt there is no message
                              // id in front.
                              return inRequest(OMRequestRoot::loadReferralProgramRequest(),
                                               OMLoadReferralProgramRequest::builder().build(),
                                               std::nullopt);
                          }),
        golden<OMRequest>("LoadActivitiesInRequest", "C2 AF 05 00",
                          [] {
                              // C2 AF 05 is 88002, so the payload sits in field 11000, again with
                              // length 00 and no message id.
                              return inRequest(OMRequestRoot::loadActivitiesRequest(),
                                               OMLoadActivitiesRequest::builder().build(),
                                               std::nullopt);
                          }),
        golden<OMRequest>("BadgeCounterOfAllInRequest", "CA AF 05 02 08 00",
                          [] {
                              // The value ALL is 0 and is still written, as 08 00, because list
                              // elements are not skipped for being zero. Those two bytes are the
                              // payload length 02 after the tag CA AF 05, which is field 11001.
                              return inRequest(OMRequestRoot::getBadgeCounterRequest(),
                                               OMGetBadgeCounterRequest::builder()
                                                   .addBadgeCounterTypes(OM_BADGE_COUNTER_TYPE_ALL)
                                                   .build(),
                                               std::nullopt);
                          }),
        golden<OMGetBadgeCounterRequest>("BadgeCounterTypesAreNotPacked", "08 01 08 03",
                                         [] {
                                             // Each element repeats the tag 08. A packed list
                                             // would be 0A 02 01 03 instead, so this example pins
                                             // the unpacked form.
                                             return OMGetBadgeCounterRequest::builder()
                                                 .addAllBadgeCounterTypes(std::vector<int32_t>{
                                                     OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES,
                                                     OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS})
                                                 .build();
                                         }),
        rewritten<OMGetBadgeCounterRequest>("BadgeCounterTypeNineIsDroppedFromTheList",
                                            "08 02 08 09 08 05", "08 02 08 05 08 09",
                                            [](const OMGetBadgeCounterRequest& m) {
                                                // The parser keeps a number outside the enum as an
                                                // unknown field instead of a list element. From 2,
                                                // 9, 5 the list becomes 2, 5, and encoding writes
                                                // the known elements first and the 9 after them,
                                                // which is why the expected bytes differ from the
                                                // input. The size is asserted first so that the
                                                // index reads below stay within the list.
                                                ASSERT_EQ(m.badgeCounterTypesList().size(), 2);
                                                EXPECT_EQ(m.badgeCounterTypesAtIndex(0), 2);
                                                // The element after the dropped 9 moves up, so 5 is
                                                // found at index 1 and not at its wire position 2.
                                                EXPECT_EQ(m.badgeCounterTypesAtIndex(1), 5);
                                            }),
        golden<OMClearActivitiesRequest>(
            "ClearActivitiesAtOneSecond", "08 E8 07",
            [] { return OMClearActivitiesRequest::builder().setTimestamp(1000).build(); }),
    };
}

// The first four cases share one helper and differ only in the message type and the case name, and
// the social network requests that carry nothing but a code share another. The cases written out
// in full cover nested messages, empty texts and repeated fields.
std::vector<GoldenCase> contactAndSocialNetworkCases() {
    return {
        contactRequest<OMAcceptContactSubscriptionRequest>("AcceptContact"),
        contactRequest<OMDeclineContactSubscriptionRequest>("DeclineContact"),
        contactRequest<OMRemoveContactSubscriptionRequest>("RemoveContact"),
        contactRequest<OMContactSubscriptionRequest>("SubscribeContact"),
        golden<OMRequest>("LoadContactsInRequestWithMessageId", "08 05 9A EE 05 00",
                          [] {
                              // Here the envelope has a message id, written as 08 05 ahead of the
                              // payload because field 1 is lower than the payload's field. 9A EE
                              // 05 is 96026, which is field 12003, and the empty payload again
                              // leaves just the length 00.
                              return inRequest(OMRequestRoot::loadContactsRequest(),
                                               OMLoadContactsRequest::builder().build(), 5);
                          }),
        golden<OMChangeContactGroupRequest>(
            "ChangeContactGroup", kContactHex + " 12 14 0A 10 " + kUserHex + " 10 03",
            [] {
                // The group is a nested message in field 2. Its length 14 in hex is 20 bytes: 2
                // for the tag and length of the id, 16 for the id itself and 2 for the type, 10
                // 03.
                return OMChangeContactGroupRequest::builder()
                    .addContactId(kConference)
                    .setGroupId(OMGroupId::builder()
                                    .setId(kUser)
                                    .setType(OM_GROUP_TYPE_INVITATIONS_SENT_BY_EMAIL)
                                    .build())
                    .build();
            }),
        golden<OMChangeContactGroupRequest>(
            "ChangeContactToDefaultGroupWritesTypeZero",
            kContactHex + " 12 14 0A 10 " + kUserHex + " 10 00",
            [] {
                // The default group type is 0 and must still be written as 10 00 because it was
                // set explicitly. The nested length therefore stays at 20 bytes, the same as with
                // type 3. An encoder that skipped zeros would give 18.
                return OMChangeContactGroupRequest::builder()
                    .addContactId(kConference)
                    .setGroupId(
                        OMGroupId::builder().setId(kUser).setType(OM_GROUP_TYPE_DEFAULT).build())
                    .build();
            }),
        golden<OMSendChatMessageRequest>("ChatMessageWithEmptyEventId",
                                         "0A 02 68 69 12 10 " + kConferenceHex + " 1A 00",
                                         [] {
                                             // The empty event id is sent as 1A 00. A receiver can
                                             // thus tell an id that was set to empty from one that
                                             // was not set.
                                             return OMSendChatMessageRequest::builder()
                                                 .setMessage("hi")
                                                 .setMeetingId(kConference)
                                                 .setMeetingEventId("")
                                                 .build();
                                         }),
        golden<OMSendMailInvitationsRequest>(
            "MailInvitationWithEmptyText", "0A 09 0A 01 31 12 01 41 1A 01 78 12 00",
            [] {
                // The tag 12 occurs on two levels. Inside the invitation, which spans 9 bytes
                // (three texts of 3 bytes each), it is the nickname; after those 9 bytes it is the
                // outer message text, empty but present.
                return OMSendMailInvitationsRequest::builder()
                    .addInvitations(OMInvitationEmailInfo::builder()
                                        .setId("1")
                                        .setNickName("A")
                                        .setEmail("x")
                                        .build())
                    .setMessage("")
                    .build();
            }),
        golden<OMRemoveExternalContactSubscriptionRequest>(
            "RemoveExternalContact", kContactHex + " 12 01 41",
            [] {
                // The guid is a single value, while the contact id of the group change is a list,
                // yet both give kContactHex for kConference. A list with one element has the same
                // bytes as a single field with the same number.
                return OMRemoveExternalContactSubscriptionRequest::builder()
                    .setGuid(kConference)
                    .setNickname("A")
                    .build();
            }),
        socialNetworkCodeRequest<OMGetSocialNetworkLinkRequest>("SocialNetworkLinkOfFB"),
        socialNetworkCodeRequest<OMLoadSocialNetworkInvitationsRequest>(
            "SocialNetworkInvitationsOfFB"),
        socialNetworkCodeRequest<OMRemoveSocialNetworkLinkRequest>("RemoveSocialNetworkLinkOfFB"),
        socialNetworkCodeRequest<OMGetSocialNetworkAccessTokenRequest>(
            "SocialNetworkAccessTokenOfFB"),
        golden<OMGetLinkedAccountRequest>("LinkedAccountsInListOrder",
                                          "0A 02 46 42 12 01 31 12 01 32",
                                          [] {
                                              // The account ids keep the order in which they were
                                              // added, and each one carries its own tag: 12 01 31,
                                              // then 12 01 32.
                                              return OMGetLinkedAccountRequest::builder()
                                                  .setSocialNetworkCode("FB")
                                                  .addSocialNetworkAccountIds("1")
                                                  .addSocialNetworkAccountIds("2")
                                                  .build();
                                          }),
        golden<OMSendSocialNetworkInvitationsRequest>(
            "SocialNetworkInvitation", "0A 02 46 42 10 E8 07 1A 09 0A 01 31 12 01 41 1A 01 42",
            [] {
                // The timestamp 1000 becomes the varint E8 07: 104 + 7 * 128. The invitation
                // follows as field 3 with 9 bytes, three for each of its one-letter texts.
                return OMSendSocialNetworkInvitationsRequest::builder()
                    .setSocialNetworkCode("FB")
                    .setTimestamp(1000)
                    .addInvitations(OMSocialNetworkInvitation::builder()
                                        .setUserId("1")
                                        .setFirstName("A")
                                        .setLastName("B")
                                        .build())
                    .build();
            }),
        golden<OMSetSocialNetworkAccessTokenRequest>(
            "EmptyAccessTokenIsWritten", "0A 02 46 42 12 00",
            [] {
                // The token is set before the code but written after it, as field 2. Its empty
                // value leaves 12 00, so clearing a token on the wire differs from not mentioning
                // it.
                return OMSetSocialNetworkAccessTokenRequest::builder()
                    .setSocialNetworkAccessToken("")
                    .setSocialNetworkCode("FB")
                    .build();
            }),
    };
}

// Ids take 16 bytes here, hence the length 10 in hex before each of them. Times and durations are
// varints in milliseconds: fifteen minutes is 900000, written A0 F7 36, which is 32 + 119 * 128 +
// 54 * 16384.
std::vector<GoldenCase> conferenceCases() {
    return {
        golden<OMCreateConferenceRequest>(
            "CreateConferenceForMeeting", "12 10 " + kConferenceHex,
            [] { return OMCreateConferenceRequest::builder().setMeetingId(kConference).build(); }),
        golden<OMCreateMeetNowConferenceRequest>(
            "MeetNowWithMailsOnly", "12 03 61 40 62 12 01 63 1A 00 22 10 " + kConferenceHex,
            [] {
                // The output begins at field 2 because nothing sets field 1. The two mails stay in
                // list order with lengths 3 and 1, and the empty user message is kept as 1A 00.
                return OMCreateMeetNowConferenceRequest::builder()
                    .addAllGuestMails(std::vector<std::string>{"a@b", "c"})
                    .setUserMessage("")
                    .setMeetingId(kConference)
                    .build();
            }),
        golden<OMScheduleConferenceRequest>(
            "ScheduleWithoutRecurrence",
            "0A 10 " + kUserHex +
                " 12 01 6D 1A 01 54 22 00 28 80 A5 E4 A5 AA 29 30 80 F4 EE 06 42 00 4A 00 52 10 " +
                kConferenceHex,
            [] {
                // The guest id is field 1 and the mail field 2, although the mail is added first.
                // The start time takes six varint bytes, 80 A5 E4 A5 AA 29, and does not fit in 32
                // bits, so the field and its setter must be 64 bits wide. The duration is
                // 14400000, four hours in milliseconds, written 80 F4 EE 06. The empty meet id and
                // recurrence rule are set, so they appear as 42 00 and 4A 00.
                return OMScheduleConferenceRequest::builder()
                    .addGuestMails("m")
                    .addGuestIds(kUser)
                    .setConferenceTitle("T")
                    .setConferenceDescription("")
                    .setStartAtTimestamp(1'420'102'800'000)  // 2015-01-01 09:00 UTC
                    .setDuration(240 * 60'000)
                    .setMeetId("")
                    .setRecurrenceRule("")
                    .setMeetingId(kConference)
                    .build();
            }),
        golden<OMScheduleConferenceRequest>(
            "ScheduleForFifteenMinutes", "30 A0 F7 36",
            [] { return OMScheduleConferenceRequest::builder().setDuration(15 * 60'000).build(); }),
        golden<OMJoinConferenceRequest_Offer>(
            "JoinOfferWithOneCandidate", "0A 0C " + kDescriptionHex + " 12 0C " + kCandidateHex,
            [] { return joinOffer(); }),
        golden<OMJoinConferenceRequest_Offer>("JoinOfferWithoutCandidates",
                                              "0A 0C " + kDescriptionHex,
                                              [] {
                                                  // An empty list has no trace on the wire: there is
                                                  // no tag 12 with length 00, unlike an empty text
                                                  // that was set. What remains is the description with
                                                  // its 12 bytes.
                                                  return OMJoinConferenceRequest_Offer::builder()
                                                      .setSessionDescription(offerDescription())
                                                      .build();
                                              }),
        golden<OMJoinConferenceRequest>("JoinWithAllFiveFields",
                                        "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex +
                                            " 20 04 2A 1C 0A 0C " + kDescriptionHex + " 12 0C " +
                                            kCandidateHex,
                                        [] {
                                            // The offer's length 1C in hex is 28: the description
                                            // and the candidate take 12 bytes each, plus 2 bytes
                                            // each for tag and length. A change to either shared
                                            // sample changes this length as well as its own.
                                            return OMJoinConferenceRequest::builder()
                                                .setConferenceId(kConference)
                                                .setSecurityToken("t")
                                                .setUserId(kUser)
                                                .setDeviceType(OM_DEVICE_TYPE_MAC)
                                                .setOffer(joinOffer())
                                                .build();
                                        }),
        rewritten<OMJoinConferenceRequest>("JoinDeviceTypeNineIsWrittenLast", "20 09 2A 00",
                                           "2A 00 20 09",
                                           [](const OMJoinConferenceRequest& m) {
                                               // A single enum field treats an unlisted number as
                                               // the list does: 9 goes to the unknown fields, and
                                               // the field counts as not set. On encoding it
                                               // follows the known offer, so 20 09 moves behind 2A
                                               // 00.
                                               EXPECT_FALSE(m.hasDeviceType());
                                               // The getter falls back to its default when the
                                               // field is not set, so its value alone cannot show
                                               // that a device type was received. Callers need
                                               // hasDeviceType for that.
                                               EXPECT_EQ(m.deviceType(), OM_DEVICE_TYPE_WINDOWS);
                                               // An offer of length 0 is still present, because
                                               // presence comes from the tag and not from the
                                               // content.
                                               EXPECT_TRUE(m.hasOffer());
                                           }),
        golden<OMLeaveConferenceRequest>("LeaveWithoutToken",
                                         "0A 10 " + kConferenceHex + " 1A 10 " + kUserHex,
                                         [] {
                                             // Clearing undoes the earlier set completely: the
                                             // bytes go from field 1 straight to field 3. Setting
                                             // the token to an empty text would have left 12 00
                                             // between them.
                                             return OMLeaveConferenceRequest::builder()
                                                 .setConferenceId(kConference)
                                                 .setSecurityToken("t")
                                                 .clearSecurityToken()
                                                 .setUserId(kUser)
                                                 .build();
                                         }),
        golden<OMLeaveConferenceRequest>("LeaveWithToken",
                                         "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex,
                                         [] {
                                             // The setters run in reverse field order, and the
                                             // bytes still come out as fields 1, 2 and 3.
                                             return OMLeaveConferenceRequest::builder()
                                                 .setUserId(kUser)
                                                 .setSecurityToken("t")
                                                 .setConferenceId(kConference)
                                                 .build();
                                         }),
        golden<OMInviteUserRequest>(
            "InviteKeepsGuestOrder",
            "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex + " 1A 10 " + kPeerHex,
            [] {
                // Both guests share the tag 1A, so only their position tells them apart. The
                // encoder must keep the list order and not sort the ids.
                return OMInviteUserRequest::builder()
                    .setConferenceId(kConference)
                    .setSecurityToken("t")
                    .addAllGuestUsers(std::vector{kUser, kPeer})
                    .build();
            }),
        golden<OMAcceptWhisperRequest>(
            "AcceptWhisper",
            "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex + " 22 10 " + kPeerHex,
            [] {
                // Field 3 is the user who accepts and field 4 the one who sent the whisper. Both
                // are 16-byte ids, so swapping them would still decode and only the byte
                // comparison would notice.
                return OMAcceptWhisperRequest::builder()
                    .setConferenceId(kConference)
                    .setSecurityToken("t")
                    .setUserId(kUser)
                    .setSenderId(kPeer)
                    .build();
            }),
        golden<OMDeclineWhisperRequest>(
            "DeclineWhisperHasTheSameFields",
            "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex + " 22 10 " + kPeerHex,
            [] {
                // These bytes equal those of AcceptWhisper. The payload alone does not tell the
                // two requests apart, so the envelope's field number has to.
                return OMDeclineWhisperRequest::builder()
                    .setConferenceId(kConference)
                    .setSecurityToken("t")
                    .setUserId(kUser)
                    .setSenderId(kPeer)
                    .build();
            }),
        golden<OMInviteWhisperRequest>(
            "InviteWhisper",
            "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex + " 22 10 " + kPeerHex,
            [] {
                // Field 4 holds the guest here, where the accept and decline requests hold the
                // sender. The setters run backwards to show once more that the order of calls does
                // not matter.
                return OMInviteWhisperRequest::builder()
                    .setGuestId(kPeer)
                    .setUserId(kUser)
                    .setSecurityToken("t")
                    .setConferenceId(kConference)
                    .build();
            }),
        golden<OMLeaveWhisperRequest>("LeaveWhisperNamesNoPartner",
                                      "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex,
                                      [] {
                                          // Three fields are enough here: the bytes end after the
                                          // user id and have no field 4 for a partner.
                                          return OMLeaveWhisperRequest::builder()
                                              .setConferenceId(kConference)
                                              .setSecurityToken("t")
                                              .setUserId(kUser)
                                              .build();
                                      }),
        golden<OMCreateDemoConferenceRequest>("CreateDemo", "08 04",
                                              [] {
                                                  // The device type is field 1 in this message, so MAC
                                                  // gives 08 04, while the join request writes the
                                                  // same value as 20 04.
                                                  return OMCreateDemoConferenceRequest::builder()
                                                      .setDeviceType(OM_DEVICE_TYPE_MAC)
                                                      .build();
                                              }),
        decoded<OMCreateDemoConferenceRequest>("CreateDemoDeviceTypeSixIsKeptUnknown", "08 06",
                                               [](const OMCreateDemoConferenceRequest& m) {
                                                   // The number 6 is not in the enum either. It must
                                                   // not be taken for a device type, so the presence
                                                   // flag stays false and the getter returns the
                                                   // default 0.
                                                   EXPECT_FALSE(m.hasDeviceType());
                                                   EXPECT_EQ(m.deviceType(), 0);
                                               }),
        golden<OMJoinDemoConferenceRequest>(
            "JoinDemoKeys",
            "0A 10 " + kConferenceHex + " 12 10 " + kUserHex + " 18 04 22 0E 0A 0C " +
                kDescriptionHex,
            [] {
                // The demo message has no security token, so its later fields have lower numbers
                // than in the normal join: user id 2 instead of 3, device type 3 instead of 4,
                // offer 4 instead of 5. The offer's length 0E is 14, made of 2 bytes of tag and
                // length and the 12-byte description.
                return OMJoinDemoConferenceRequest::builder()
                    .setConferenceId(kConference)
                    .setUserId(kUser)
                    .setDeviceType(OM_DEVICE_TYPE_MAC)
                    .setOffer(OMJoinDemoConferenceRequest_Offer::builder()
                                  .setSessionDescription(offerDescription())
                                  .build())
                    .build();
            }),
        golden<OMLeaveDemoConferenceRequest>("LeaveDemoKeys",
                                             "0A 10 " + kConferenceHex + " 12 10 " + kUserHex,
                                             [] {
                                                 // The user id is field 2 here but field 3 in the
                                                 // normal leave request, so the bytes of one cannot
                                                 // stand in for the other.
                                                 return OMLeaveDemoConferenceRequest::builder()
                                                     .setConferenceId(kConference)
                                                     .setUserId(kUser)
                                                     .build();
                                             }),
        golden<OMCreateDemoConferenceOffersRequest>(
            "DemoOffersKeys",
            "0A 10 " + kConferenceHex + " 12 10 " + kUserHex + " 1A 12 0A 10 " + kPeerHex,
            [] {
                // Each offer is a nested message of 18 bytes (12 in hex): tag and length take 2,
                // the peer id 16.
                return OMCreateDemoConferenceOffersRequest::builder()
                    .setConferenceId(kConference)
                    .setUserId(kUser)
                    .addOffers(OMCreateDemoConferenceOffersRequest_Offer::builder()
                                   .setToPeerId(kPeer)
                                   .build())
                    .build();
            }),
    };
}

}  // namespace

// Runs once for each case of the three lists. The request root's registry is needed for the
// envelope cases: without it, a payload such as field 10015 would decode as an unknown field and
// not as a typed extension.
TEST_P(RequestWireGolden, EncodesToTheBytesAndDecodesBack) {
    wiregolden::expectGolden(GetParam(), OMRequestRoot::extensionRegistry());
}

// A new list of cases runs only when its function is named here. The case names become part of the
// test names, so they must be unique across all lists and contain only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Examples, RequestWireGolden,
                         testing::ValuesIn(casesOf(accountAndActivityCases,
                                                   contactAndSocialNetworkCases, conferenceCases)),
                         wiregolden::caseName);

}  // namespace requestgolden
