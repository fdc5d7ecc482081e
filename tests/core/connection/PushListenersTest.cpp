// Each push listener takes its own push out of an envelope and nothing else.
#include "core/connection/pushes/ListenerArrayBuilder.h"
#include "core/connection/pushes/PushListeners.h"
#include "tests/core/connection/ScopedDefaultContainer.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Envelopes are built by extension number and offered to the push listeners, and the names of
// those that extract something are compared with a table. Each row ties a listener's name to its
// extension and payload type, and the order of the rows is itself checked against the builder's
// list. pushWith creates the envelope through protobuf reflection, and extractors passes it to
// every listener in calling order. That works because the builder's array of listeners and its
// list of names are parallel, which the first test verifies.
struct ListenerRow {
    // Serves both as the name the container looks up and as the expected type name of the object
    // it returns.
    const char* listener;
    int extension;  // 0: bound to no push
    // The short message name from the descriptor, without a package.
    const char* payload;
};

// The listeners in calling order, with the push each takes.
const std::vector<ListenerRow> kListenerTable = {
    {"OwnAvatarUpdatedListener", 43005, "OMOwnAvatarUpdatedPushUp"},
    {"AvatarUpdatedListener", 43002, "OMAvatarUpdatedPushUp"},
    {"ConferenceDestroyedListener", 41005, "OMConferenceDestroyedPushUp"},
    {"ContactSubscriptionAcceptedListener", 40011, "OMContactSubscriptionAcceptedPushUp"},
    {"ContactSubscriptionReceivedListener", 40015, "OMContactSubscriptionReceivedPushUp"},
    {"ErrorListener", 40001, "OMErrorPushUp"},
    {"InvitationReceivedListener", 41000, "OMInvitationReceivedPushUp"},
    {"OwnConferenceCreatedListener", 41006, "OMOwnConferenceCreatedPushUp"},
    {"OwnContactGroupChangedListener", 40013, "OMOwnContactGroupChangedPushUp"},
    {"OwnContactRemovedListener", 40017, "OMOwnContactRemovedPushUp"},
    {"OwnContactSubscribedListener", 40016, "OMOwnContactSubscribedPushUp"},
    {"OwnContactSubscriptionAcceptedListener", 40012, "OMOwnContactSubscriptionAcceptedPushUp"},
    {"OwnContactSubscriptionDeclinedListener", 40010, "OMOwnContactSubscriptionDeclinedPushUp"},
    {"OwnGroupAddedListener", 42000, "OMOwnGroupAddedPushUp"},
    {"OwnGroupModifiedListener", 42001, "OMOwnGroupModifiedPushUp"},
    {"OwnGroupRemovedListener", 42002, "OMOwnGroupRemovedPushUp"},
    {"OwnUserInvitedListener", 41007, "OMOwnUserInvitedPushUp"},
    {"OwnPresenceUpdatedListener", 43004, "OMOwnPresenceUpdatedPushUp"},
    {"PresenceUpdatedListener", 43000, "OMPresenceUpdatedPushUp"},
    {"ProfileUpdatedListener", 43001, "OMProfileUpdatedPushUp"},
    {"OwnProfileUpdatedListener", 43003, "OMOwnProfileUpdatedPushUp"},
    {"UserInvitedListener", 41001, "OMUserInvitedPushUp"},
    {"UserJoinedListener", 0, ""},
    {"UserRegisteredListener", 40014, "OMUserRegisteredPushUp"},
    {"UserStatusUpdatedListener", 41004, "OMUserStatusUpdatedPushUp"},
    {"UserSwitchedListener", 41002, "OMUserSwitchedPushUp"},
    {"OwnConferenceDeclinedListener", 41009, "OMOwnConferenceDeclinedPushUp"},
    {"OwnConferenceJoinedListener", 41008, "OMOwnConferenceJoinedPushUp"},
    {"WhisperAcceptedListener", 41011, "OMWhisperAcceptedPushUp"},
    {"WhisperDeclinedListener", 41012, "OMWhisperDeclinedPushUp"},
    {"WhisperInvitationReceivedListener", 41010, "OMWhisperInvitationReceivedPushUp"},
    {"WhisperLeftListener", 41013, "OMWhisperLeftPushUp"},
    {"ChatMessageReceivedListener", 40020, "OMChatMessageReceivedPushUp"},
    {"OwnEventsClearedListener", 44000, "OMOwnEventsClearedPushUp"},
    {"OwnActivitiesClearedListener", 44001, "OMOwnActivitiesClearedPushUp"},
    {"ExternalAuthenticationRequiredListener", 44002, "OMExternalAuthenticationRequiredPushUp"},
    {"ContactsAddedListener", 40022, "OMContactsAddedPushUp"},
    {"ContactsMatchedListener", 40023, "OMContactsMatchedPushUp"},
    {"OwnExternalInvitationsSentListener", 40024, "OMOwnExternalInvitationsSentPushUp"},
    {"ExternalContactRegisteredListener", 40025, "OMExternalContactRegisteredPushUp"},
    {"ContactsSyncInProgressListener", 40026, "OMContactsSyncInProgressPushUp"},
    {"ScheduledConferenceActivityAddedListener", 44003, "OMScheduledConferenceActivityAddedPushUp"},
    {"ScheduledConferenceActivityDeletedListener", 44005,
     "OMScheduledConferenceActivityDeletedPushUp"},
    {"ScheduledConferenceActivityUpdatedListener", 44004,
     "OMScheduledConferenceActivityUpdatedPushUp"},
    {"ContactsSuggestionListener", 40027, "OMContactsSuggestionPushUp"},
    {"ConferenceAnswerCreatedListener", 41041, "OMConferenceAnswerCreatedPushUp"},
    {"ConferenceOfferCreatedListener", 41040, "OMConferenceOfferCreatedPushUp"},
    {"ConferenceOfferRequestedListener", 41042, "OMConferenceOfferRequestedPushUp"},
    {"OwnUserSwitchedListener", 41003, "OMOwnUserSwitchedPushUp"},
    {"ConferenceCodecQualityRequestedListener", 41051, "OMConferenceCodecQualityRequestedPushUp"},
    {"ConferenceUserQualityChangedListener", 41050, "OMConferenceUserQualityChangedPushUp"},
    {"DemoConferenceAnswerCreatedListener", 41020, "OMDemoConferenceAnswerCreatedPushUp"},
    {"DemoUserStatusUpdatedListener", 41021, "OMDemoUserStatusUpdatedPushUp"},
    {"FavoritesUpdatedListener", 44009, "OMFavoritesUpdatedPushUp"},
    {"EventAddedListener", 44006, "OMEventAddedPushUp"},
    {"EventDeletedListener", 44007, "OMEventDeletedPushUp"},
    {"EventUpdatedListener", 44008, "OMEventUpdatedPushUp"},
    {"MeetingAddedOrUpdatedListener", 44021, "OMMeetingAddedOrUpdatedPushUp"},
    {"MeetingEventAddedOrUpdatedListener", 44022, "OMMeetingEventAddedOrUpdatedPushUp"},
    {"MeetingReadTimestampUpdatedListener", 44023, "OMMeetingReadTimestampUpdatedPushUp"},
    {"BadgeCounterUpdatedListener", 44024, "OMBadgeCounterUpdatedPushUp"},
};

// An envelope carrying an empty payload under each of `extensions`.
std::shared_ptr<const OMPushUp> pushWith(const std::vector<int>& extensions) {
    auto push = std::make_shared<OMPushUp>();
    for (int number : extensions) {
        // The generated pool holds the extensions compiled into the program, looked up by the
        // message they extend and their number, so the tests need no typed accessor for each push.
        const auto* field =
            google::protobuf::DescriptorPool::generated_pool()->FindExtensionByNumber(
                OMPushUp::descriptor(), number);
        if (field == nullptr) {
            // A mistyped number has to fail loudly: an envelope left empty would let the tests
            // that expect no listener pass for the wrong reason.
            throw std::invalid_argument("no push extension " + std::to_string(number));
        }
        // Called for its side effect: asking for the mutable submessage creates it and marks the
        // extension as present, even though no field in it is set.
        push->GetReflection()->MutableMessage(push.get(), field);
    }
    return push;
}

class PushListenersTest : public ::testing::Test {
  protected:
    // Relies on `container` being declared before `builder`, since members are initialised in that
    // order.
    PushListenersTest() : builder(container->object<ListenerArrayBuilder>()) {}

    // The names of the listeners that extract something from `push`, in order.
    std::vector<std::string> extractors(const std::shared_ptr<const OMPushUp>& push) const {
        std::vector<std::string> names;
        const auto& listeners = builder->listenersArray();
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            // A null result means the listener did not find its push. The loop goes on after a
            // match, so an envelope with several pushes gives several names.
            if (listeners[i]->tryExtract(push)) {
                // The name is taken by index instead of from the object, so this is right only
                // while both lists have the same length and order.
                names.push_back(ListenerArrayBuilder::getListenerClassesNames()[i]);
            }
        }
        return names;
    }

    ScopedDefaultContainer container;
    std::shared_ptr<ListenerArrayBuilder> builder;
};

TEST_F(PushListenersTest, TheListenersAreMadeByNameInTheirFixedOrder) {
    const auto& names = ListenerArrayBuilder::getListenerClassesNames();
    // Both sizes must match before the loop, which indexes the table with positions from the names
    // list.
    ASSERT_EQ(names.size(), kListenerTable.size());
    ASSERT_EQ(builder->listenersArray().size(), kListenerTable.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], kListenerTable[i].listener);
        auto byName = container->objectNamed<PushExtractorBase>(names[i]);
        ASSERT_TRUE(byName) << names[i];
        // Bound to a reference first so that typeid gets a plain expression; as the base is
        // polymorphic, it still reports the concrete listener type.
        const auto& extractor = *byName;
        EXPECT_EQ(platform::di::typeName(typeid(extractor)), names[i]);
    }
    // Compares pointers, so two lookups must give the same object and not merely two of the same
    // type.
    EXPECT_EQ(container->objectNamed<PushExtractorBase>("InvitationReceivedListener"),
              container->objectNamed<PushExtractorBase>("InvitationReceivedListener"))
        << "listeners are shared instances";
}

TEST_F(PushListenersTest, EachListenerExtractsItsOwnPushAndNoOtherDoes) {
    for (const ListenerRow& row : kListenerTable) {
        // UserJoinedListener has no extension to build an envelope from; it is covered by the test
        // of pushes that no listener takes.
        if (row.extension == 0) {
            continue;
        }
        // Adds the listener's name to failures inside the loop, which would otherwise not say
        // which row they came from.
        SCOPED_TRACE(row.listener);
        auto push = pushWith({row.extension});
        // Comparing the whole list covers both halves of the rule. For 41000 it must be exactly
        // {"InvitationReceivedListener"}: a missing name means its own listener failed, an extra
        // one means another listener took the push as well.
        EXPECT_EQ(extractors(push), std::vector<std::string>{row.listener});
        // extractors returns names only, so the listener is asked again to get at the payload and
        // check its type.
        auto listener = container->objectNamed<PushExtractorBase>(row.listener);
        auto payload = listener->tryExtract(push);
        ASSERT_TRUE(payload);
        EXPECT_EQ(payload->GetDescriptor()->name(), row.payload);
    }
}

TEST_F(PushListenersTest, PushesThatNoListenerTakes) {
    struct Case {
        const char* name;
        std::vector<int> extensions;
    };
    // Apart from the empty envelope, these numbers are real extensions, since pushWith would throw
    // otherwise; there is just no row for them in the table.
    for (const Case& c : std::vector<Case>{{"Empty", {}},
                                           {"System", {40000}},
                                           {"OwnInvitationSent", {40018}},
                                           {"OwnChatMessageSent", {40019}},
                                           {"OwnSocialNetworkInvitationsSent", {40021}}}) {
        EXPECT_TRUE(extractors(pushWith(c.extensions)).empty()) << c.name;
    }
    auto userJoined = container->objectNamed<PushExtractorBase>("UserJoinedListener");
    // The envelope is not empty: it holds two pushes that other listeners take, so a listener that
    // returned whatever it found would fail here.
    EXPECT_FALSE(userJoined->tryExtract(pushWith({41000, 43000})));
}

TEST_F(PushListenersTest, AnEnvelopeWithTwoPushesIsTakenByBothListenersInListOrder) {
    // The numbers are given in the opposite order to the expected names: 41000 is set first, yet
    // the listener for 43005 is named first because it heads the list. The listeners' order
    // decides, not the order in which the envelope was filled.
    EXPECT_EQ(extractors(pushWith({41000, 43005})),
              (std::vector<std::string>{"OwnAvatarUpdatedListener", "InvitationReceivedListener"}));
}

TEST_F(PushListenersTest, ScopesFollowTheExtensionRanges) {
    // 40001, the error push, is an exception within its range: 40013 shares the leading 40 but has
    // account scope. A rule that looked at the thousands alone would get one of the two wrong.
    EXPECT_EQ(PushExtractorBase::scopeOfExtension(40001), PushScope::Any);
    EXPECT_EQ(PushExtractorBase::scopeOfExtension(41000), PushScope::Conference);
    // Together with 41000 this checks the lowest and the highest conference number in the table.
    EXPECT_EQ(PushExtractorBase::scopeOfExtension(41051), PushScope::Conference);
    EXPECT_EQ(PushExtractorBase::scopeOfExtension(40013), PushScope::Account);
    EXPECT_EQ(PushExtractorBase::scopeOfExtension(44002), PushScope::Account);
}

// Compiles and can be created without any override because the base supplies a tryExtract of its
// own, so the omission can only be noticed when it is called.
class UnfinishedListener : public PushExtractorBase {};

TEST(PushExtractorBaseTest, AListenerThatDoesNotOverrideExtractionIsAProgrammingError) {
    UnfinishedListener listener;
    // The envelope is a valid, empty one, so the exception comes from the missing override and not
    // from a null argument.
    EXPECT_THROW(listener.tryExtract(std::make_shared<OMPushUp>()), std::logic_error);
}

}  // namespace
