/*
 * Exercises conferences, demo conferences and their participants inside a client core, and checks
 * the stored participants, the reports sent to a delegate, the calls made on media and the
 * requests handed to handlers. The fixture puts recording handlers and recording media into the
 * container; the tests then call the model, drain the main queue or pump it until a condition
 * holds, and compare what was recorded with the expected order. The drain matters: reports are
 * posted, so a list read before it is still empty. Tests that start a media session stop it again
 * before they end.
 */
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/model/ActiveConferenceActivity.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceSettings.h"
#include "core/model/Contact.h"
#include "core/model/DemoConference.h"
#include "core/model/Invitation.h"
#include "core/model/UnknownConferenceUser.h"
#include "core/model/UserProfile.h"
#include "core/repositories/ConferenceRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "core/requests/ContactResults.h"
#include "core/requests/ProfileResults.h"
#include "platform/runloop/MainQueue.h"
#include "platform/runloop/SerialQueue.h"
#include "pushes/PushUp.om.h"
#include "responses/Response.om.h"
#include "tests/core/conference/ConferenceReports.h"
#include "tests/core/conference/RecordingHandlers.h"
#include "tests/core/support/CoreFixture.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::nowMs;
using ombrel::testing::RecordingHandlerFactory;
using ombrel::testing::RecordingMediaFactory;
using Names = std::vector<std::string>;
using Status = ConferenceUserStatus;

// A client core whose handlers of the conference requests record what they are
// given, whose conferences' media record their calls, and whose contacts are
// whatever the test puts in `contacts` before the first use.
class ConferenceModel : public ombrel::testing::CoreFixture {
  protected:
    // Both recording factories go into the container before the base set-up runs, so that whatever
    // the base resolves already finds them.
    void SetUp() override {
        handlers = RecordingHandlerFactory::install(container());
        media = RecordingMediaFactory::install(container());
        CoreFixture::SetUp();
        // The function reads `contacts` when the request is handled, not here, so a test can still
        // add people after the set-up. People added after the load are not in its result.
        handlers->record("LoadContactsHandler", [this](const RequestBase&) {
            auto loaded = std::make_shared<ContactsLoadedResult>();
            loaded->contacts = contacts;
            return loaded;
        });
        // From here on localId is the signed-in user, whom conferences keep out of their add calls
        // and whose id the own participant carries.
        object<UserSessionHolder>()->setUserId(localId);
    }

    std::shared_ptr<ShortProfile> profile(const KTGUID& id, const std::string& nickName) {
        auto made = object<ShortProfile>();
        made->setUserId(id);
        made->setNickName(nickName);
        return made;
    }
    // Without a profile the contact stands for somebody whose profile still has to be loaded.
    // Either way the contact has to be added before the contacts are first loaded.
    void addContact(const KTGUID& id, std::shared_ptr<Profile> contactProfile = nullptr) {
        auto contact = object<Contact>();
        contact->setUserId(id);
        contact->setProfile(std::move(contactProfile));
        contacts.push_back(contact);
    }
    // The random id gives each conference its own identifier. No media session is started here; a
    // test that looks at media calls has to call initCoreMediaWithUserId itself.
    std::shared_ptr<Conference> newConference() {
        auto conference = object<Conference>();
        conference->setConfId(KTGUID::random());
        return conference;
    }

    const KTGUID localId = KTGUID::random();
    std::vector<std::shared_ptr<Contact>> contacts;
    std::shared_ptr<RecordingHandlerFactory> handlers;
    std::shared_ptr<RecordingMediaFactory> media;
};

// Six calls give seven reports, because the change to status 4 raises both "user_left" and
// "userStateUpdated", in that order.
TEST_F(ConferenceModel, TheSevenNamedReportsReachTheWindowInOrderOnceTheCallsHaveReturned) {
    auto conference = newConference();
    auto reports = std::make_shared<ombrel::testing::ConferenceReports>();
    conference->addDelegate(reports);
    const KTGUID bob = KTGUID::random();
    // One entry per report: the status bob has at that moment, or -99 when he is not found. No
    // status used here has that value, so a missing participant cannot pass for one with a status.
    std::vector<std::int32_t> statusAtReport;
    reports->onReport = [&](const std::string&) {
        auto user = conference->userWithId(bob);
        statusAtReport.push_back(user ? user->status() : -99);
    };
    conference->initCoreMediaWithUserId(localId);

    conference->addPendingUser(profile(bob, "bob"), nowMs());
    // The constant leaves the device type alone, so the 5 checked below comes from the next call.
    // The last argument is the send quality, read back as 3.
    conference->addConferenceUser(bob, 1234, Conference::kKeepDeviceType, 3);
    conference->updateConferenceUserWithDeviceType(bob, 5);
    conference->updateConferenceUserWithStatus(bob, Status::kLeft);
    conference->raiseSwitch();
    conference->raiseNetworkError();
    EXPECT_TRUE(reports->names.empty()) << "a report arrived inside the raising call";

    mainQueue().drain();
    EXPECT_EQ(reports->names, (Names{"users", "users_Join", "deviceType", "user_left",
                                     "userStateUpdated", "switch", "networkError"}));
    EXPECT_TRUE(reports->allOnMainThread);
    // By the time the reports arrive the participant has its last status.
    EXPECT_EQ(statusAtReport, std::vector<std::int32_t>(7, Status::kLeft));
    auto bobInConference = conference->userWithId(bob);
    ASSERT_TRUE(bobInConference);
    EXPECT_EQ(bobInConference->deviceType(), 5);
    EXPECT_EQ(bobInConference->sendCodecQuality(), 3);
    // Fails only when both hold: a countdown timer and the ringing status. Bob was invited with
    // the current time, so he did start to ring before he joined and left.
    EXPECT_FALSE(bobInConference->hasCountDownTimer() &&
                 bobInConference->status() == Status::kRinging);
    // Joining places the new source at 0 0 and leaving removes it. takeCalls also empties the
    // record, so a later check starts from nothing.
    EXPECT_EQ(media.get()->last()->takeCalls(),
              (Names{"changePeerPosition " + bob.string() + " 0 0", "removePeer " + bob.string()}));

    // A status other than 4 reports the change alone; an unknown id nothing.
    reports->names.clear();
    statusAtReport.clear();
    conference->addConferenceUser(bob, 1234, 2, 3);
    mainQueue().drain();
    // Bob's second join has its own reports. They are drained and dropped here, so that the list
    // below holds nothing but the outcome of the three updates that follow.
    reports->names.clear();
    conference->updateConferenceUserWithStatus(bob, Status::kLater);
    conference->updateConferenceUserWithStatus(KTGUID::random(), Status::kLeft);
    conference->updateConferenceUserWithDeviceType(KTGUID::random(), 1);
    mainQueue().drain();
    EXPECT_EQ(reports->names, Names{"userStateUpdated"});
    // Ends the session begun by initCoreMediaWithUserId, so that no audio session is left started
    // when the test returns.
    conference->stopMediaSession();
}

TEST_F(ConferenceModel, AHandlersChangeIsPostedToTheMainThreadAndLandsBeforeItsCallback) {
    auto conference = newConference();
    auto reports = std::make_shared<ombrel::testing::ConferenceReports>();
    conference->addDelegate(reports);
    const KTGUID carol = KTGUID::random();
    bool seenOnTheHandlersThread = true;
    {
        // The sync call holds up the test's thread until the handler's work is done, so the main
        // queue cannot run the posted change in between. That makes the failed lookup inside the
        // task certain and not a matter of timing. The executor is gone before the queue is
        // drained.
        platform::SerialQueue executor("handler");
        executor.sync([&] {
            conference->addPendingUser(profile(carol, "carol"), 0);
            seenOnTheHandlersThread = conference->userWithId(carol) != nullptr;
        });
    }
    EXPECT_FALSE(seenOnTheHandlersThread);
    mainQueue().drain();
    auto user = conference->userWithId(carol);
    ASSERT_TRUE(user);
    // Invited without a time: no response at once, no timer, no countdown.
    EXPECT_EQ(user->status(), Status::kNoResponse);
    EXPECT_FALSE(user->hasCountDownTimer());
    EXPECT_EQ(user->countDownTimestamp(), 0);
    EXPECT_EQ(reports->names, Names{"users"});
    EXPECT_TRUE(reports->allOnMainThread);

    // The same person again keeps the first entry and reports nothing.
    conference->addPendingUser(profile(carol, "carol again"), nowMs());
    mainQueue().drain();
    EXPECT_EQ(conference->userWithId(carol), user);
    // With the current time a new entry would have started to ring at status 0. That it stays at 3
    // shows that the second call's time is dropped along with its profile.
    EXPECT_EQ(user->status(), Status::kNoResponse);
    EXPECT_EQ(reports->names, Names{"users"});
}

// Each way of adding or updating a participant is tried with the local id and has to leave no
// entry, no report and no media call.
TEST_F(ConferenceModel, TheLocalUserIsNeverAParticipant) {
    auto conference = newConference();
    auto reports = std::make_shared<ombrel::testing::ConferenceReports>();
    conference->addDelegate(reports);
    conference->initCoreMediaWithUserId(localId);
    auto demo = object<DemoConference>();
    // One delegate listens to both conferences, so the single empty list at the end speaks for
    // both.
    demo->addDelegate(reports);

    conference->addPendingUser(profile(localId, "me"), nowMs());
    conference->addConferenceUser(localId, 1, 2, 3);
    conference->addPendingUserId(localId, Status::kOnAir);
    conference->updateConferenceUserWithStatus(localId, Status::kLeft);
    demo->addDemoUserProfile(profile(localId, "me"));
    // The two create calls tell of the refusal by returning false. setAnswerForParticipant is
    // called without a result to look at, so its refusal shows in the empty list of media calls.
    EXPECT_FALSE(conference->createOfferForParticipant(localId));
    EXPECT_FALSE(
        conference->createAnswerForParticipant(localId, SdpDescription("offer", "v=0"), {}, 2, 3));
    conference->setAnswerForParticipant(SdpDescription("answer", "v=0"), localId, {}, 3);
    mainQueue().drain();

    EXPECT_TRUE(conference->users().empty());
    EXPECT_TRUE(demo->users().empty());
    EXPECT_TRUE(reports->names.empty());
    EXPECT_TRUE(conference->isCurrentUser(localId));
    EXPECT_FALSE(conference->isCurrentUser(KTGUID::random()));
    // Starting the session records no peer call by itself, so an empty list means that none of the
    // calls above reached the media.
    EXPECT_TRUE(media->last()->takeCalls().empty());
    conference->stopMediaSession();
}

TEST_F(ConferenceModel, AnswersPutParticipantsOnTheAirAndOnlyTheOfferPathSetsTheDeviceType) {
    const KTGUID dave = KTGUID::random();
    const KTGUID erin = KTGUID::random();
    auto conference = newConference();
    conference->initCoreMediaWithUserId(localId);
    ASSERT_TRUE(conference->audioSession()->isStarted());
    EXPECT_EQ(media->localUsers(), Names{localId.string()});
    // The connection to the server is filed under the local user's own id, with "master" as its
    // kind. This is why the local id comes first in the list of media calls below, although the
    // local user is no participant.
    ASSERT_TRUE(conference->createOfferForServerWithUserId(localId.string()));
    SdpDescription serverAnswer("answer", "v=0");
    serverAnswer.setSsrc(77);
    conference->setServerAnswer(serverAnswer, {});

    conference->addPendingUserId(dave, Status::kLater);
    mainQueue().drain();
    // The drain above makes sure that dave's entry is there before the pointer is used. The 3 set
    // here has to survive his answer, which carries no device type.
    conference->userWithId(dave)->setDeviceType(3);
    SdpDescription daveAnswer("answer", "v=0");
    daveAnswer.setSsrc(41);
    conference->setAnswerForParticipant(daveAnswer, dave, {}, 2);
    SdpDescription erinOffer("offer", "v=0");
    erinOffer.setSsrc(42);
    // Erin was never added as pending: answering her offer creates her entry. Device type 1 and
    // quality 4 are taken from the last two arguments.
    ASSERT_TRUE(conference->createAnswerForParticipant(erin, erinOffer, {}, 1, 4));
    mainQueue().drain();

    auto daveUser = conference->userWithId(dave);
    auto erinUser = conference->userWithId(erin);
    ASSERT_TRUE(daveUser && erinUser);
    EXPECT_EQ(daveUser->status(), Status::kOnAir);
    EXPECT_EQ(daveUser->deviceType(), 3);
    EXPECT_EQ(erinUser->status(), Status::kOnAir);
    EXPECT_EQ(erinUser->deviceType(), 1);
    EXPECT_EQ(erinUser->sendCodecQuality(), 4);
    // Neither is a contact: strangers, without a profile.
    EXPECT_EQ(erinUser->userType(), ConferenceUser::kUnknownUser);
    EXPECT_FALSE(erinUser->profile());
    const std::string l = localId.string();
    const std::string d = dave.string();
    const std::string e = erin.string();
    // For each participant the source is added first and then placed, with the number from its
    // description: 41 for dave, 42 for erin. The server's answer with 77 is followed by no
    // placing.
    EXPECT_EQ(
        media->last()->takeCalls(),
        (Names{"createOfferForPeer " + l + " master", "addPeerFromAnswer " + l + " 77 answer 0",
               "addPeerFromAnswer " + d + " 41 answer 0", "changePeerPosition " + d + " 0 0",
               "createAnswerForPeer " + e + " 42 offer 0", "changePeerPosition " + e + " 0 0"}));

    // A participant switched to another device loses its source and keeps its entry.
    conference->switchUser(dave);
    mainQueue().drain();
    // The record was emptied by the check before, so the one call left is the work of switchUser.
    // Dave stays on the air without a source.
    EXPECT_EQ(media->last()->takeCalls(), Names{"removePeer " + d});
    EXPECT_EQ(conference->userWithId(dave)->status(), Status::kOnAir);
    conference->stopMediaSession();
    EXPECT_FALSE(conference->audioSession()->isStarted());
}

TEST_F(ConferenceModel, ContactsBecomeParticipantsWithTheirProfilesAndTheOwnOneWithTheOwnProfile) {
    const KTGUID frank = KTGUID::random();
    const KTGUID grace = KTGUID::random();
    auto frankProfile = object<Profile>();
    frankProfile->setUserId(frank);
    addContact(frank, frankProfile);
    addContact(grace);
    auto graceProfile = object<Profile>();
    graceProfile->setUserId(grace);
    // Grace's profile comes from this handler when it is asked for. Frank's contact already holds
    // his, so no load is expected for him.
    handlers->record("LoadProfileHandler", [graceProfile](const RequestBase&) {
        auto loaded = std::make_shared<ProfileLoadedResult>();
        loaded->profile = graceProfile;
        return loaded;
    });
    auto ownProfile = object<UserProfile>();
    ownProfile->setUserId(localId);
    handlers->record("LoadOwnProfileHandler", [ownProfile](const RequestBase&) {
        auto loaded = std::make_shared<OwnProfileLoadedResult>();
        loaded->profile = ownProfile;
        return loaded;
    });
    // The load ends later, so the test pumps the queue until the repository is loaded. Whether
    // somebody is built as a contact or as a stranger below depends on what it then holds.
    object<ContactRepository>()->findAll();
    ASSERT_TRUE(runUntil([&] { return object<ContactRepository>()->isLoaded(); }));

    auto conference = newConference();
    auto frankUser = conference->buildUserWithId(frank);
    EXPECT_EQ(frankUser->userType(), ConferenceUser::kContactUser);
    EXPECT_EQ(frankUser->profile(), frankProfile);
    EXPECT_EQ(conference->buildUser(profile(KTGUID::random(), "stranger"))->userType(),
              ConferenceUser::kUnknownUser);
    // The type follows from the user id and not from the profile passed in: the same kind of short
    // profile gives a stranger for a random id and a contact for frank.
    EXPECT_EQ(conference->buildUser(profile(frank, "frank"))->userType(),
              ConferenceUser::kContactUser);

    // A contact without a profile yet: the conference loads it, and the participant
    // gets it when it comes.
    conference->addConferenceUser(grace, 5, 2, 1);
    // The lookup is tested for null first, because the condition may be tried before grace's entry
    // exists. It holds once the very object returned by the handler has reached her.
    ASSERT_TRUE(runUntil([&] {
        auto user = conference->userWithId(grace);
        return user && user->profile() == graceProfile;
    }));
    // Exactly one request: adding grace asks for her profile once, and building frank twice asks
    // for none.
    EXPECT_EQ(handlers->requests("LoadProfileHandler").size(), 1U);

    // The own participant: the quality kept so far, device type 4, and the own
    // profile once its load ends.
    EXPECT_EQ(conference->buildOwnConferenceUser()->sendCodecQuality(), 1);
    conference->updateOwnQuality(5);
    conference->changeSendQuality(2);  // no media: the session ignores it
    auto own = conference->ownConferenceUser();
    EXPECT_EQ(own->sendCodecQuality(), 2);
    // Here the quality is set before the own participant exists. The conference has to keep the 4
    // and hand it over when the participant is built.
    auto fresh = newConference();
    fresh->updateOwnQuality(4);
    auto freshOwn = fresh->buildOwnConferenceUser();
    EXPECT_EQ(freshOwn->sendCodecQuality(), 4);
    EXPECT_EQ(freshOwn->deviceType(), Conference::kOwnDeviceType);
    EXPECT_EQ(freshOwn->userId(), localId);
    // The own participant is held beside the users and not among them, so code that walks through
    // users() does not meet it.
    EXPECT_TRUE(conference->users().find(localId.string()) == conference->users().end());
    ASSERT_TRUE(runUntil([&] { return freshOwn->profile() == ownProfile; }));
    // Once loaded, the next one has it at once.
    EXPECT_EQ(newConference()->buildOwnConferenceUser()->profile(), ownProfile);
}

// Builds the conference part that the push and the created response share, with one selected node.
// No meeting id is set, and the test of the factories expects the info to have none.
OMConferenceInfo conferenceInfo(const KTGUID& conferenceId, const std::string& title) {
    OMConferenceInfo_Builder info;
    info.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    info.setConferenceTitle(title);
    info.setPstnPinCode("4321");
    info.setConferenceType(2);
    OMNode_Builder node;
    // The length is passed because a node id is bytes and not text; without it the string would
    // end at the first zero byte.
    node.setNodeId(std::string("\x01\x02", 2));
    node.setNodeValue("France");
    node.setE164PhoneNumber("+33100000000");
    node.setIsLeaf(true);
    node.setNodeLevel(2);
    info.addSelectedNodes(*node.build());
    return *info.build();
}

OMInvitation invited(const KTGUID& userId, std::int64_t serverTime) {
    OMShortProfile_Builder user;
    user.setUserId(KTGUID::dataWithGUID(userId));
    user.setNickname("guest");
    OMInvitation_Builder invitation;
    invitation.setUser(*user.build());
    // A time of 0 leaves the field unset instead of writing a zero, so invited(other, 0) is an
    // invitation that carries no countdown time at all.
    if (serverTime != 0) {
        invitation.setCountdownTimestamp(serverTime);
    }
    return *invitation.build();
}

// Three messages lead to a conference here, and just one of them fills the participants: the
// activity does, while the invitation and the created response leave users() empty although they
// name guests.
TEST_F(ConferenceModel, TheFactoriesFillAConferenceFromAnInvitationAnActivityAndACreation) {
    const KTGUID conferenceId = KTGUID::random();
    const KTGUID inviter = KTGUID::random();
    const KTGUID guest = KTGUID::random();
    const KTGUID other = KTGUID::random();
    const std::string token = "SECRET-TOKEN-123";

    OMInvitationReceivedPushUp_Builder push;
    push.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    push.setSecurityToken(token);
    push.setConferenceManagerHost("manager.example");
    push.setConferenceManagerPort(4500);
    push.setInviterId(KTGUID::dataWithGUID(inviter));
    push.addInvitations(invited(guest, 1000));
    push.addInvitations(invited(other, 0));
    push.setConferenceInfo(conferenceInfo(conferenceId, "Weekly"));
    auto invitation = Invitation::invitationWithProtocol(*push.build(), object<Invitation>());

    auto fromInvitation = Conference::conferenceFromInvitation(*invitation, object<Conference>());
    EXPECT_EQ(fromInvitation->identifier(), KTIdentifierValue(conferenceId.string()));
    EXPECT_EQ(fromInvitation->securityToken(), token);
    EXPECT_EQ(fromInvitation->managerHost(), "manager.example");
    EXPECT_EQ(fromInvitation->managerPort(), 4500);
    // The same object and not an equal one: the conference takes over the invitation's info, so a
    // change made through one is seen through the other.
    EXPECT_EQ(fromInvitation->conferenceInfo(), invitation->conferenceInfo());
    EXPECT_TRUE(fromInvitation->users().empty());
    ASSERT_TRUE(fromInvitation->conferenceInfo());
    EXPECT_EQ(fromInvitation->conferenceInfo()->identifier(), fromInvitation->identifier());
    EXPECT_EQ(fromInvitation->conferenceInfo()->summary(), "Weekly");
    EXPECT_EQ(fromInvitation->conferenceInfo()->pincode(), "4321");
    EXPECT_EQ(fromInvitation->conferenceInfo()->conferenceType(), 2);
    ASSERT_EQ(fromInvitation->conferenceInfo()->selectedNodes().size(), 1U);
    const auto& node = *fromInvitation->conferenceInfo()->selectedNodes().front();
    EXPECT_EQ(node.nodeId(), std::string("\x01\x02", 2));
    EXPECT_EQ(node.phoneNumber(), "+33100000000");
    EXPECT_TRUE(node.isLeaf());
    EXPECT_EQ(node.level(), 2);
    EXPECT_FALSE(fromInvitation->conferenceInfo()->meetingId());

    // The activity's people, as they are, keep status 0 with no countdown; a later
    // entry of the same person replaces the earlier one.
    OMActiveConferenceActivity_Builder loaded;
    loaded.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    loaded.setSecurityToken(token);
    loaded.setConferenceManagerHost("manager.example");
    loaded.setConferenceManagerPort(4501);
    loaded.setInvitationTimestamp(1500);
    loaded.addInvitation(invited(guest, 1000));
    loaded.addInvitation(invited(localId, 1000));
    // Guest comes twice and the local user once. Three entries therefore give two participants,
    // since they are keyed by user id.
    loaded.addInvitation(invited(guest, 2000));
    auto activity = ActiveConferenceActivity::activeConferencefromProtocol(
        *loaded.build(), object<ActiveConferenceActivity>());
    auto fromActivity =
        Conference::conferenceFromActiveConferenceActivity(*activity, object<Conference>());
    EXPECT_EQ(fromActivity->identifier(), KTIdentifierValue(conferenceId.string()));
    EXPECT_EQ(fromActivity->managerPort(), 4501);
    EXPECT_EQ(fromActivity->securityToken(), token);
    ASSERT_EQ(fromActivity->users().size(), 2U);
    auto guestUser = fromActivity->userWithId(guest);
    ASSERT_TRUE(guestUser);
    // Index 2 is the later of guest's two entries, so the profile kept is the one that came with
    // time 2000.
    EXPECT_EQ(guestUser->profile(), activity->users()[2]->user);
    // The times in the activity lie far more than thirty seconds back. Had a countdown been
    // started from them, the status would be 3 by now; 0 shows that it was not.
    EXPECT_EQ(guestUser->status(), Status::kRinging);
    EXPECT_FALSE(guestUser->hasCountDownTimer());
    // This factory does not filter out the local user, unlike the add calls of a conference. Code
    // that walks through these participants has to expect that entry.
    EXPECT_TRUE(fromActivity->userWithId(localId));

    OMConferenceCreatedResponse_Builder created;
    created.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    created.setSecurityToken(token);
    created.setConferenceManagerHost("created.example");
    created.setConferenceManagerPort(4502);
    created.addInvitations(invited(guest, 1000));
    created.setConferenceInfo(conferenceInfo(conferenceId, "Now"));
    auto fromCreation =
        Conference::conferenceFromCreatedConferenceProtocol(*created.build(), object<Conference>());
    EXPECT_EQ(fromCreation->identifier(), KTIdentifierValue(conferenceId.string()));
    EXPECT_EQ(fromCreation->managerHost(), "created.example");
    EXPECT_EQ(fromCreation->managerPort(), 4502);
    EXPECT_EQ(fromCreation->conferenceInfo()->summary(), "Now");
    EXPECT_TRUE(fromCreation->users().empty());

    // An empty message gives empty values.
    auto empty = Conference::conferenceFromCreatedConferenceProtocol(
        *OMConferenceCreatedResponse_Builder().build(), object<Conference>());
    EXPECT_FALSE(empty->confId());
    EXPECT_EQ(empty->managerPort(), 0);
    // An info object is made even when the message has none, whereas the conference id stays null.
    // Code that reads the id has to allow for that.
    ASSERT_TRUE(empty->conferenceInfo());

    // No log text shows the token.
    for (const std::string& text : {fromInvitation->description(), fromActivity->description(),
                                    invitation->description(), activity->description()}) {
        EXPECT_EQ(text.find(token), std::string::npos) << text;
    }
    // A result that holds a conference could repeat the conference's text in its own, so its text
    // is searched as well.
    auto result = std::make_shared<ConferenceResult>();
    result->conference = fromCreation;
    EXPECT_EQ(result->description().find(token), std::string::npos) << result->description();
}

// Follows a demo conference from its message to its one participant and on to its place in the
// repository.
TEST_F(ConferenceModel, TheDemoConferenceIsKeyedDemoConfAndItsParticipantHasNoSourceYet) {
    OMDemoConferenceCreatedResponse_Builder created;
    const KTGUID conferenceId = KTGUID::random();
    created.setConferenceId(KTGUID::dataWithGUID(conferenceId));
    created.setConferenceManagerHost("demo.example");
    created.setConferenceManagerPort(4600);
    auto demo = DemoConference::conferenceFromCreatedDemoConferenceProtocol(
        *created.build(), object<DemoConference>());
    // The key is a constant and not the conference id, which confId still gives. Two demo
    // conferences would therefore have the same identifier.
    EXPECT_EQ(demo->identifier(), KTIdentifierValue("DemoConf"));
    EXPECT_EQ(DemoConference::demoConferenceIdentifier(), "DemoConf");
    EXPECT_EQ(demo->confId(), conferenceId);
    EXPECT_EQ(demo->managerHost(), "demo.example");
    EXPECT_TRUE(demo->securityToken().empty());
    // An ordinary created conference has an info object even for an empty message; a demo
    // conference has none, so the pointer has to be tested before use.
    EXPECT_FALSE(demo->conferenceInfo());

    auto reports = std::make_shared<ombrel::testing::ConferenceReports>();
    demo->addDelegate(reports);
    demo->initCoreMediaWithUserId(localId);
    const KTGUID host = KTGUID::random();
    demo->addDemoUserProfile(profile(host, "host"));
    mainQueue().drain();
    // One call both adds the host and puts him on the air, which takes two calls for an ordinary
    // guest. Both reports still come, in the usual order.
    EXPECT_EQ(reports->names, (Names{"users", "users_Join"}));
    auto user = demo->userWithId(host);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->status(), Status::kOnAir);
    EXPECT_EQ(user->userType(), ConferenceUser::kDemoUser);
    // The media session is running, so the empty list means that joining a demo conference places
    // no source, not that there was nothing to record the call.
    EXPECT_TRUE(media->last()->takeCalls().empty());

    // Stored and found under that key; the repository loads nothing.
    auto repository = object<ConferenceRepository>();
    // There is nothing to load, so the repository counts as loaded at once, even while it is
    // empty. What it later finds was put in with addObject.
    EXPECT_FALSE(repository->loadAllObjects({}));
    EXPECT_TRUE(repository->isLoaded());
    EXPECT_TRUE(repository->getAllObjects().empty());
    repository->addObject(demo);
    EXPECT_EQ(repository->conferenceWithId(KTIdentifierValue("DemoConf")), demo);
    // The real conference id finds nothing, because objects are filed under their identifier.
    EXPECT_FALSE(repository->conferenceWithId(KTIdentifierValue(conferenceId.string())));
    demo->stopMediaSession();
}

TEST_F(ConferenceModel, TheConferencesRequestsCarryTheConference) {
    handlers->record("InviteUserHandler");
    handlers->record("LeaveConferenceHandler");
    handlers->record("LeaveDemoConferenceHandler");
    auto conference = newConference();
    auto demo = object<DemoConference>();
    // All three requests report to this one delegate, so a count of 3 tells that each has come to
    // its end and that the recorded requests can be read.
    auto caller = std::make_shared<ombrel::testing::RecordingRequestDelegate>();
    conference->inviteUsers({"A", "B"}, caller);
    conference->leave(caller);
    demo->leave(caller);
    ASSERT_TRUE(runUntil([&] { return caller->count() == 3; }));

    auto invites = handlers->requestsOf<InviteUserRequest>("InviteUserHandler");
    ASSERT_EQ(invites.size(), 1U);
    // The request holds the conference itself and not a copy, so a handler works on the object
    // that the window is showing.
    EXPECT_EQ(invites[0]->conference, conference);
    EXPECT_EQ(invites[0]->guests, (Names{"A", "B"}));
    auto leaves = handlers->requestsOf<LeaveConferenceRequest>("LeaveConferenceHandler");
    ASSERT_EQ(leaves.size(), 1U);
    EXPECT_EQ(leaves[0]->conference, conference);
    // Leaving through the conference asks for the session to be disconnected too; the caller does
    // not have to say so.
    EXPECT_TRUE(leaves[0]->disconnectSession);
    auto demoLeaves =
        handlers->requestsOf<LeaveDemoConferenceRequest>("LeaveDemoConferenceHandler");
    ASSERT_EQ(demoLeaves.size(), 1U);
    EXPECT_EQ(demoLeaves[0]->conference, demo);

    auto settings = object<ConferenceSettings>();
    settings->setMaxInvitesInConference(3);
    // Set to 3, the settings answer 7, so a caller cannot count on reading back the value it
    // wrote.
    EXPECT_EQ(settings->maxInvitesInConference(), 7);
}

}  // namespace
