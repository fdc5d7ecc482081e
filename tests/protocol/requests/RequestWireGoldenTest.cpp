// The wire examples of the request payloads and of their envelope.
#include "envelope/ClientCommon.pb.h"
#include "requests/Request.pb.h"
#include "tests/protocol/envelope/WireGolden.h"

#include <gtest/gtest.h>

namespace {

using wiregolden::countingBytes;
using wiregolden::decoded;
using wiregolden::golden;
using wiregolden::GoldenCase;
using wiregolden::hexFromBytes;
using wiregolden::rewritten;

const std::string kConference = countingBytes(0x00);
const std::string kUser = countingBytes(0x10);
const std::string kPeer = countingBytes(0x20);
const std::string kConferenceHex = hexFromBytes(kConference);
const std::string kUserHex = hexFromBytes(kUser);
const std::string kPeerHex = hexFromBytes(kPeer);
// A single GUID as field 1, the whole of several contact requests.
const std::string kContactHex = "0A 10 " + kConferenceHex;

// The description "offer"/"v=0" and the candidate "audio"/0/"c", 12 bytes each.
const std::string kDescriptionHex = "0A 05 6F 66 66 65 72 12 03 76 3D 30";
const std::string kCandidateHex = "0A 05 61 75 64 69 6F 10 00 1A 01 63";

std::shared_ptr<const OMConferenceSessionDescription> offerDescription() {
    return OMConferenceSessionDescription::builder().setType("offer").setSdp("v=0").build();
}

std::shared_ptr<const OMConferenceSessionCandidate> audioCandidate() {
    return OMConferenceSessionCandidate::builder()
        .setSdpMid("audio")
        .setSdpMlineIndex(0)
        .setSdp("c")
        .build();
}

std::shared_ptr<const OMJoinConferenceRequest_Offer> joinOffer() {
    return OMJoinConferenceRequest_Offer::builder()
        .setSessionDescription(offerDescription())
        .addAllSessionCandidates(std::vector{audioCandidate()})
        .build();
}

std::shared_ptr<const OMCreateConferenceOffersRequest_Offer> peerOffer() {
    return OMCreateConferenceOffersRequest_Offer::builder()
        .setToPeerId(kConference)
        .setSessionDescription(offerDescription())
        .addAllSessionCandidates(std::vector{audioCandidate()})
        .build();
}

// An OMRequest carrying `payload` under `extension`, with `messageId` when given.
template <typename Payload>
std::shared_ptr<const OMRequest> inRequest(const OMExtension<OMRequest, Payload>& extension,
                                           std::shared_ptr<const Payload> payload,
                                           std::optional<int32_t> messageId) {
    auto request = OMRequest::builder();
    if (messageId) {
        request.setMessageId(*messageId);
    }
    return request.setExtension(extension, payload).build();
}

template <typename Payload>
GoldenCase contactRequest(std::string name) {
    return golden<Payload>(std::move(name), kContactHex,
                           [] { return Payload::builder().setContactId(kConference).build(); });
}

template <typename Payload>
GoldenCase socialNetworkCodeRequest(std::string name) {
    return golden<Payload>(std::move(name), "0A 02 46 42",
                           [] { return Payload::builder().setSocialNetworkCode("FB").build(); });
}

std::vector<GoldenCase> accountAndActivityCases() {
    const std::string digestOld = countingBytes(0x40, 20);
    const std::string digestNew = countingBytes(0x60, 20);
    return {
        golden<OMChangePasswordRequest>(
            "ChangePasswordCarriesBothDigests",
            "0A 14 " + hexFromBytes(digestOld) + " 12 14 " + hexFromBytes(digestNew),
            [=] {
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
                              return inRequest(OMRequestRoot::loadReferralProgramRequest(),
                                               OMLoadReferralProgramRequest::builder().build(),
                                               std::nullopt);
                          }),
        golden<OMRequest>("LoadActivitiesInRequest", "C2 AF 05 00",
                          [] {
                              return inRequest(OMRequestRoot::loadActivitiesRequest(),
                                               OMLoadActivitiesRequest::builder().build(),
                                               std::nullopt);
                          }),
        golden<OMRequest>("BadgeCounterOfAllInRequest", "CA AF 05 02 08 00",
                          [] {
                              return inRequest(OMRequestRoot::getBadgeCounterRequest(),
                                               OMGetBadgeCounterRequest::builder()
                                                   .addBadgeCounterTypes(OM_BADGE_COUNTER_TYPE_ALL)
                                                   .build(),
                                               std::nullopt);
                          }),
        golden<OMGetBadgeCounterRequest>("BadgeCounterTypesAreNotPacked", "08 01 08 03",
                                         [] {
                                             return OMGetBadgeCounterRequest::builder()
                                                 .addAllBadgeCounterTypes(std::vector<int32_t>{
                                                     OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES,
                                                     OM_BADGE_COUNTER_TYPE_CONFERENCE_INVITATIONS})
                                                 .build();
                                         }),
        rewritten<OMGetBadgeCounterRequest>("BadgeCounterTypeNineIsDroppedFromTheList",
                                            "08 02 08 09 08 05", "08 02 08 05 08 09",
                                            [](const OMGetBadgeCounterRequest& m) {
                                                ASSERT_EQ(m.badgeCounterTypesList().size(), 2);
                                                EXPECT_EQ(m.badgeCounterTypesAtIndex(0), 2);
                                                EXPECT_EQ(m.badgeCounterTypesAtIndex(1), 5);
                                            }),
        golden<OMClearActivitiesRequest>(
            "ClearActivitiesAtOneSecond", "08 E8 07",
            [] { return OMClearActivitiesRequest::builder().setTimestamp(1000).build(); }),
    };
}

std::vector<GoldenCase> contactAndSocialNetworkCases() {
    return {
        contactRequest<OMAcceptContactSubscriptionRequest>("AcceptContact"),
        contactRequest<OMDeclineContactSubscriptionRequest>("DeclineContact"),
        contactRequest<OMRemoveContactSubscriptionRequest>("RemoveContact"),
        contactRequest<OMContactSubscriptionRequest>("SubscribeContact"),
        golden<OMRequest>("LoadContactsInRequestWithMessageId", "08 05 9A EE 05 00",
                          [] {
                              return inRequest(OMRequestRoot::loadContactsRequest(),
                                               OMLoadContactsRequest::builder().build(), 5);
                          }),
        golden<OMChangeContactGroupRequest>(
            "ChangeContactGroup", kContactHex + " 12 14 0A 10 " + kUserHex + " 10 03",
            [] {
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
                return OMChangeContactGroupRequest::builder()
                    .addContactId(kConference)
                    .setGroupId(
                        OMGroupId::builder().setId(kUser).setType(OM_GROUP_TYPE_DEFAULT).build())
                    .build();
            }),
        golden<OMSendChatMessageRequest>("ChatMessageWithEmptyEventId",
                                         "0A 02 68 69 12 10 " + kConferenceHex + " 1A 00",
                                         [] {
                                             return OMSendChatMessageRequest::builder()
                                                 .setMessage("hi")
                                                 .setMeetingId(kConference)
                                                 .setMeetingEventId("")
                                                 .build();
                                         }),
        golden<OMSendMailInvitationsRequest>(
            "MailInvitationWithEmptyText", "0A 09 0A 01 31 12 01 41 1A 01 78 12 00",
            [] {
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
                                              return OMGetLinkedAccountRequest::builder()
                                                  .setSocialNetworkCode("FB")
                                                  .addSocialNetworkAccountIds("1")
                                                  .addSocialNetworkAccountIds("2")
                                                  .build();
                                          }),
        golden<OMSendSocialNetworkInvitationsRequest>(
            "SocialNetworkInvitation", "0A 02 46 42 10 E8 07 1A 09 0A 01 31 12 01 41 1A 01 42",
            [] {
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
                return OMSetSocialNetworkAccessTokenRequest::builder()
                    .setSocialNetworkAccessToken("")
                    .setSocialNetworkCode("FB")
                    .build();
            }),
    };
}

std::vector<GoldenCase> conferenceCases() {
    return {
        golden<OMCreateConferenceRequest>(
            "CreateConferenceForMeeting", "12 10 " + kConferenceHex,
            [] { return OMCreateConferenceRequest::builder().setMeetingId(kConference).build(); }),
        golden<OMCreateMeetNowConferenceRequest>(
            "MeetNowWithMailsOnly", "12 03 61 40 62 12 01 63 1A 00 22 10 " + kConferenceHex,
            [] {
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
                                                  return OMJoinConferenceRequest_Offer::builder()
                                                      .setSessionDescription(offerDescription())
                                                      .build();
                                              }),
        golden<OMJoinConferenceRequest>("JoinWithAllFiveFields",
                                        "0A 10 " + kConferenceHex + " 12 01 74 1A 10 " + kUserHex +
                                            " 20 04 2A 1C 0A 0C " + kDescriptionHex + " 12 0C " +
                                            kCandidateHex,
                                        [] {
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
                                               EXPECT_FALSE(m.hasDeviceType());
                                               EXPECT_EQ(m.deviceType(), OM_DEVICE_TYPE_WINDOWS);
                                               EXPECT_TRUE(m.hasOffer());
                                           }),
        golden<OMLeaveConferenceRequest>("LeaveWithoutToken",
                                         "0A 10 " + kConferenceHex + " 1A 10 " + kUserHex,
                                         [] {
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
                                          return OMLeaveWhisperRequest::builder()
                                              .setConferenceId(kConference)
                                              .setSecurityToken("t")
                                              .setUserId(kUser)
                                              .build();
                                      }),
        golden<OMCreateDemoConferenceRequest>("CreateDemo", "08 04",
                                              [] {
                                                  return OMCreateDemoConferenceRequest::builder()
                                                      .setDeviceType(OM_DEVICE_TYPE_MAC)
                                                      .build();
                                              }),
        decoded<OMCreateDemoConferenceRequest>("CreateDemoDeviceTypeSixIsKeptUnknown", "08 06",
                                               [](const OMCreateDemoConferenceRequest& m) {
                                                   EXPECT_FALSE(m.hasDeviceType());
                                                   EXPECT_EQ(m.deviceType(), 0);
                                               }),
        golden<OMJoinDemoConferenceRequest>(
            "JoinDemoKeys",
            "0A 10 " + kConferenceHex + " 12 10 " + kUserHex + " 18 04 22 0E 0A 0C " +
                kDescriptionHex,
            [] {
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
                                                 return OMLeaveDemoConferenceRequest::builder()
                                                     .setConferenceId(kConference)
                                                     .setUserId(kUser)
                                                     .build();
                                             }),
        golden<OMCreateDemoConferenceOffersRequest>(
            "DemoOffersKeys",
            "0A 10 " + kConferenceHex + " 12 10 " + kUserHex + " 1A 12 0A 10 " + kPeerHex,
            [] {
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
                std::vector<std::shared_ptr<const OMConferenceSessionCandidate>> candidates;
                for (const char* sdp : {"a", "b", "c"}) {
                    candidates.push_back(
                        OMConferenceSessionCandidate::builder().setSdp(sdp).build());
                }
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
                EXPECT_FALSE(m.hasSessionDescription());
                EXPECT_EQ(m.sessionDescription().type(), "");
                EXPECT_EQ(m.sessionDescription().sdp(), "");
            }),
        golden<OMCreateConferenceOffersV2Request>(
            "OffersV2KeepsOfferOrder", "22 12 0A 10 " + kUserHex + " 22 12 0A 10 " + kPeerHex,
            [] {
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
                return inRequest(
                    OMRequestRoot::createConferenceFromMeetRequest(),
                    OMCreateConferenceFromMeetRequest::builder().setMeetId("abc").build(), 1);
            }),
        golden<OMRequest>("CancelScheduledConferenceInRequest", "08 07 BA AE 06 00",
                          [] {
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
                                                      EXPECT_TRUE(m.hasTargetQualityIndicator());
                                                      EXPECT_EQ(m.targetQualityIndicator(),
                                                                OM_QUALITY_INDICATOR_5);
                                                  }),
        decoded<OMUpdateConferenceQualityRequest>("TargetQualitySixIsKeptUnknown", "20 06",
                                                  [](const OMUpdateConferenceQualityRequest& m) {
                                                      EXPECT_FALSE(m.hasTargetQualityIndicator());
                                                      EXPECT_EQ(m.targetQualityIndicator(),
                                                                OM_QUALITY_INDICATOR_0);
                                                  }),
        golden<OMDecreaseConferenceQualityRequest>(
            "CurrentQualityZeroIsWritten", "20 00",
            [] {
                return OMDecreaseConferenceQualityRequest::builder()
                    .setCurrentQualityIndicator(OM_QUALITY_INDICATOR_0)
                    .build();
            }),
    };
}

std::vector<GoldenCase> eventAndGroupCases() {
    return {
        golden<OMRequest>("LoadContactEventsInRequest", "08 01 82 EB 06 00",
                          [] {
                              return inRequest(OMRequestRoot::loadContactEventsRequest(),
                                               OMLoadContactEventsRequest::builder().build(), 1);
                          }),
        golden<OMLoadEventsRequest>("LoadEventsFromTheStart", "08 14 12 00 18 00",
                                    [] {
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
                                                return OMLoadMeetingDetailsRequest::builder()
                                                    .setNbMeetingEvents(42)
                                                    .setMeetingId(kConference)
                                                    .setLastEventTimestamp(0)
                                                    .build();
                                            }),
        golden<OMClearEventsRequest>("ClearScheduledConferenceEvents", "08 E7 07 10 05",
                                     [] {
                                         return OMClearEventsRequest::builder()
                                             .setTimestamp(999)
                                             .addBadgeCounterTypes(
                                                 OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES)
                                             .build();
                                     }),
        golden<OMClearEventsRequest>(
            "ClearEventsTypesAreNotPacked", "10 01 10 05",
            [] {
                return OMClearEventsRequest::builder()
                    .addBadgeCounterTypes(OM_BADGE_COUNTER_TYPE_LIVE_CONFERENCES)
                    .addBadgeCounterTypes(OM_BADGE_COUNTER_TYPE_SCHEDULED_CONFERENCES)
                    .build();
            }),
        rewritten<OMClearEventsRequest>("ClearEventsTypeSixIsDroppedFromTheList",
                                        "10 01 10 06 10 05", "10 01 10 05 10 06",
                                        [](const OMClearEventsRequest& m) {
                                            ASSERT_EQ(m.badgeCounterTypesList().size(), 2);
                                            EXPECT_EQ(m.badgeCounterTypesAtIndex(0), 1);
                                            EXPECT_EQ(m.badgeCounterTypesAtIndex(1), 5);
                                        }),
        golden<OMCreateMeetingRequest>("CreateMeetingWithTwoContacts",
                                       "0A 10 " + kUserHex + " 0A 10 " + kPeerHex + " 18 01",
                                       [] {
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

std::vector<GoldenCase> sessionProfileAndSearchCases() {
    return {
        decoded<OMLoginRequest>("LoginDeviceTypeFiveIsKeptUnknown", "18 05",
                                [](const OMLoginRequest& m) {
                                    EXPECT_FALSE(m.hasDeviceType());
                                    EXPECT_EQ(m.deviceType(), OMLoginRequest::DEVICE_TYPE_WINDOWS);
                                }),
        decoded<OMLoginWithTokenRequest>("TokenLoginDeviceTypeFiveIsValid", "10 05",
                                         [](const OMLoginWithTokenRequest& m) {
                                             EXPECT_EQ(m.deviceType(), OM_DEVICE_TYPE_UNLABELLED);
                                         }),
        decoded<OMExternalLoginRequest>("ExternalLoginDeviceTypeFiveIsValid", "10 05",
                                        [](const OMExternalLoginRequest& m) {
                                            EXPECT_EQ(m.deviceType(), OM_DEVICE_TYPE_UNLABELLED);
                                        }),
        golden<OMRequest>("CheckVersionInRequest", "08 01 8A E8 07 00",
                          [] {
                              return inRequest(OMRequestRoot::checkVersionRequest(),
                                               OMCheckVersionRequest::builder().build(), 1);
                          }),
        golden<OMRequest>("LoadOwnProfileInRequest", "D2 A6 08 00",
                          [] {
                              return inRequest(OMRequestRoot::loadOwnProfileRequest(),
                                               OMLoadOwnProfileRequest::builder().build(),
                                               std::nullopt);
                          }),
        golden<OMUpdatePresenceRequest>("PresenceAwayAfterTimestamp", "08 E8 07 10 03",
                                        [] {
                                            return OMUpdatePresenceRequest::builder()
                                                .setPresenceStatus(OM_PRESENCE_STATUS_AWAY)
                                                .setTimestamp(1000)
                                                .build();
                                        }),
        golden<OMLoadProfileRequest>(
            "LoadProfilesOfThreeContacts",
            "0A 10 " + kConferenceHex + " 0A 10 " + kUserHex + " 0A 10 " + kPeerHex,
            [] {
                return OMLoadProfileRequest::builder()
                    .addAllContactIds(std::vector{kConference, kUser, kPeer})
                    .build();
            }),
        golden<OMUpdateContactProfileRequest>(
            "ContactProfileIdBeforeProfile",
            "0A 10 " + kConferenceHex + " 12 0D 12 01 6E 3A 00 42 00 4A 01 63 52 01 6A",
            [] {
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
                                            return OMSearchContactsRequest::builder()
                                                .setPageId(0)
                                                .setPageLength(5)
                                                .setFullname("abc")
                                                .build();
                                        }),
        golden<OMSearchPstnPhoneNumberRequest>("DialInTopLevel", "0A 00 10 00",
                                               [] {
                                                   return OMSearchPstnPhoneNumberRequest::builder()
                                                       .setNodeId("")
                                                       .setNodeLevel(0)
                                                       .build();
                                               }),
        golden<OMSearchPstnPhoneNumberRequest>("DialInChildren",
                                               "0A 10 " + kConferenceHex + " 10 01",
                                               [] {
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
                                                  EXPECT_FALSE(m.hasExternalNetwork());
                                                  EXPECT_EQ(m.externalNetwork(), 0);
                                              }),
        golden<OMAddressBookContactSyncRequest>(
            "AddressBookWithoutPersons", "0A 00",
            [] { return OMAddressBookContactSyncRequest::builder().setCountryCode("").build(); }),
        golden<OMSendExternalAccessTokenRequest>(
            "AccessTokenWithoutRedirect", "0A 00 12 03 74 6F 6B",
            [] {
                return OMSendExternalAccessTokenRequest::builder()
                    .setAccessToken("tok")
                    .setRedirectUri("")
                    .build();
            }),
    };
}

std::vector<GoldenCase> cases() {
    std::vector<GoldenCase> all;
    for (auto family : {accountAndActivityCases, contactAndSocialNetworkCases, conferenceCases,
                        negotiationCases, eventAndGroupCases, sessionProfileAndSearchCases}) {
        for (auto& c : family()) {
            all.push_back(std::move(c));
        }
    }
    return all;
}

class RequestWireGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(RequestWireGolden, EncodesToTheBytesAndDecodesBack) {
    wiregolden::expectGolden(GetParam(), OMRequestRoot::extensionRegistry());
}

INSTANTIATE_TEST_SUITE_P(Examples, RequestWireGolden, testing::ValuesIn(cases()),
                         wiregolden::caseName);

}  // namespace
