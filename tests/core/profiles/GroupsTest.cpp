// The user's groups against the stand-in: the load with its kinds and order, the
// group created, renamed and removed here or in another session, and the failures
// that leave the cache as it was.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/events/GroupDeletedMonitorevent.h"
#include "core/model/Group.h"
#include "core/model/Groups.h"
#include "core/repositories/GroupRepository.h"
#include "core/requests/ContactResults.h"
#include "core/services/GroupService.h"
#include "requests/Request.pb.h"
#include "server/ServerScript.h"
#include "tests/core/profiles/ProfilesFixture.h"
#include "toolkit/KTEventBus.h"

#include <gtest/gtest.h>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using Root = OMRequestRoot;
using GroupList = GroupRepository::GroupList;

// Drives the group service and its cache over a logged-in connection and checks what the cache
// holds after each answer and each push. Requests go out through the service or through a cached
// group, a recording delegate counts the outcomes, and the tests wait on that count before they
// look at the repository. The service and the tests share one repository, so its sorted list shows
// directly what an operation left behind. Changes by a second session reach the first one as
// pushes. Short extra waits before a final check give a late or repeated push the time to do its
// damage.
OMGroup protocolGroup(std::optional<OMGroupType> type, const std::string& name) {
    OMGroup group;
    if (type) {
        group.mutable_group_id()->set_id(KTGUID::dataWithGUID(KTGUID::random()));
        group.mutable_group_id()->set_type(*type);
    }
    group.set_group_name(name);
    return group;
}

// Who heard of a removed group, and whether the group was still cached then.
class DeletionListener final : public KTEventBusDelegate {
  public:
    explicit DeletionListener(std::shared_ptr<GroupRepository> repository)
        : repository_(std::move(repository)) {}
    void eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& event) override {
        // The cast is the filter: an event of another class gives null and is ignored.
        auto deleted = std::dynamic_pointer_cast<const GroupDeletedMonitorevent>(event);
        if (!deleted) {
            return;
        }
        names.push_back(deleted->group->name());
        // The look-up has to happen inside the callback, because it records the state of the cache
        // at the moment of the announcement. Made after the removal, it would find nothing,
        // whatever the order had been.
        stillCached.push_back(
            repository_->objectWithId(const_cast<Group&>(*deleted->group).identifier()) != nullptr);
    }
    // Both vectors grow by one entry per deletion event, so entry i of each describes the same
    // removal, and a group announced twice shows as an extra entry.
    std::vector<std::string> names;
    std::vector<bool> stillCached;

  private:
    std::shared_ptr<GroupRepository> repository_;
};

class GroupsTest : public ProfilesFixture {
  protected:
    // The base class makes the push managers before the login, so they are subscribed by the time
    // the server can push anything to alice.
    void SetUp() override {
        ProfilesFixture::SetUp();
        logInAlice();
        service = object<GroupService>();
        repository = object<GroupRepository>();
    }

    // The groups, once loaded.
    GroupList load() {
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        // An answer here means the groups were loaded already. Otherwise the call starts or joins
        // a load and the delegate hears of its end, after which the second call reads the list
        // from the cache.
        if (auto groups = service->loadGroups(delegate)) {
            return *groups;
        }
        EXPECT_TRUE(runUntil([&] { return delegate->count() == 1; }));
        return *service->loadGroups(delegate);
    }

    static std::vector<std::string> names(const GroupList& groups) {
        std::vector<std::string> list;
        for (const auto& group : groups) {
            list.push_back(group->name());
        }
        return list;
    }

    // Compares the exact name and returns null when no cached group has it, so the tests use it
    // both to find a group and to see that it has gone.
    std::shared_ptr<Group> groupNamed(const std::string& name) {
        for (const auto& group : repository->sortedGroups()) {
            if (group->name() == name) {
                return group;
            }
        }
        return nullptr;
    }

    // Waits for a count of exactly one, so each call needs a delegate that has served no earlier
    // request. On a timeout the test is marked as failed and noAnswer() stands in, as there is no
    // last outcome to read.
    RecordingRequestDelegate::Outcome waitFor(const std::shared_ptr<RecordingRequestDelegate>& d) {
        EXPECT_TRUE(runUntil([&] { return d->count() == 1; }));
        return d->count() == 1 ? d->last() : noAnswer();
    }

    std::shared_ptr<GroupService> service;
    std::shared_ptr<GroupRepository> repository;
};

TEST_F(GroupsTest, ALoadKeepsTheDefaultAndUserGroupsInNameOrderIgnoringCaseAndAccents) {
    // Of the four groups the received invitation is dropped, which leaves three. Ignoring case and
    // accents they sort as a, d, e; plain byte order would put "Default" before "alice", since 'D'
    // is 0x44 and 'a' is 0x61.
    server().setGroups(wireId(kAliceId),
                       {protocolGroup(OM_GROUP_TYPE_USER_GROUP, "Émile"),
                        protocolGroup(OM_GROUP_TYPE_DEFAULT, "Default"),
                        protocolGroup(OM_GROUP_TYPE_INVITATIONS_RECEIVED, "Asked"),
                        protocolGroup(OM_GROUP_TYPE_USER_GROUP, "alice")});
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    // An empty return means that nothing is cached yet and that the answer will come through the
    // delegate.
    EXPECT_FALSE(service->loadGroups(delegate));
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    ASSERT_TRUE(delegate->last().succeeded());
    EXPECT_EQ(delegate->last().identifier.requestType(), "LoadGroups");

    auto answered = *service->loadGroups(delegate);
    EXPECT_EQ(names(answered), (std::vector<std::string>{"alice", "Default", "Émile"}));
    EXPECT_EQ(repository->getAllObjects().size(), 3u) << "requests never enter the cache";
    // The comparison has three outcomes: zero for names that differ in case and accents alone,
    // negative when the first one sorts earlier.
    EXPECT_EQ(Group::compareNames("emile", "ÉMILE"), 0);
    EXPECT_LT(Group::compareNames("Eve", "frank"), 0);

    // The GUID is random and matches no group sent by the server. The look-up still succeeds,
    // because for the default group the kind decides and not the GUID.
    auto anyGuid = GroupId::withKind(Groups::Default, KTGUID::random());
    auto found = service->groupForGroupId(*anyGuid, delegate);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name(), "Default");
}

TEST_F(GroupsTest, AGroupWithoutIdIsTheDefaultGroup) {
    server().setGroups(wireId(kAliceId), {protocolGroup(std::nullopt, "Mine")});
    GroupList groups = load();
    ASSERT_EQ(groups.size(), 1u);
    // The fixed key applies although groupId() stays null: a missing id is not replaced by a
    // made-up one, it just reads as the default group.
    EXPECT_EQ(groups[0]->identifier(), KTIdentifierValue(std::string("DefaultGroup")));
    EXPECT_FALSE(groups[0]->groupId());
}

TEST_F(GroupsTest, ALoadWithNeitherDefaultNorUserGroupEndsLoadedAndEmpty) {
    server().setGroups(wireId(kAliceId),
                       {protocolGroup(OM_GROUP_TYPE_INVITATIONS_SENT_BY_EMAIL, "Invited")});
    auto first = std::make_shared<RecordingRequestDelegate>();
    auto second = std::make_shared<RecordingRequestDelegate>();
    // Both calls come before any answer, so the second has to join the load under way instead of
    // sending its own request.
    EXPECT_FALSE(service->loadGroups(first));
    EXPECT_FALSE(service->loadGroups(second));
    ASSERT_TRUE(runUntil([&] { return first->count() == 1 && second->count() == 1; }));
    EXPECT_TRUE(first->last().succeeded());
    // The one group sent is of a kind that is not kept, so the cache stays empty. "Loaded"
    // therefore has to be a state of its own: judged by its contents, the cache would look
    // unloaded and each reader would ask the server again.
    EXPECT_TRUE(repository->isLoaded());
    auto later = service->loadGroups(first);
    ASSERT_TRUE(later) << "a later reader is answered at once";
    EXPECT_TRUE(later->empty());
    // Three calls of loadGroups have been made by now, and the server has seen one request.
    EXPECT_EQ(server().journal().entriesOfKind(Root::kLoadGroupsRequestFieldNumber).size(), 1u);
}

TEST_F(GroupsTest, AGroupCreatedHereIsCachedOnceAfterTheResponseAndThePush) {
    load();
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    service->addGroup("Work", delegate);
    auto outcome = waitFor(delegate);
    ASSERT_TRUE(outcome.succeeded());
    auto group = outcome.resultAs<GroupAddedResult>()->group;
    ASSERT_TRUE(group && group->groupId());
    EXPECT_EQ(group->groupId()->type(), Groups::User);
    runFor(200ms);  // the own-group push has come too
    // The response and the push both carry the new group. If the second arrival were added as
    // another object, "Work" would be listed twice.
    EXPECT_EQ(names(repository->sortedGroups()), (std::vector<std::string>{"Default", "Work"}));
    EXPECT_TRUE(repository->objectWithId(group->identifier()));
}

TEST_F(GroupsTest, ARenameLandsAfterTheAcknowledgementAndThePushSetsTheServersName) {
    load();
    auto added = std::make_shared<RecordingRequestDelegate>();
    service->addGroup("Work", added);
    auto group = waitFor(added).resultAs<GroupAddedResult>()->group;
    // Attached once the group exists, so that nothing from its creation is counted.
    auto heard = std::make_shared<RecordingUpdateDelegate>();
    group->addDelegate(heard);

    auto renamed = std::make_shared<RecordingRequestDelegate>();
    group->updateName("Office", renamed);
    // updateName returns before the server has answered. As the old name stays until then, a
    // refused rename leaves nothing to undo.
    EXPECT_EQ(group->name(), "Work") << "not before the server accepted it";
    EXPECT_TRUE(waitFor(renamed).succeeded());
    EXPECT_EQ(group->name(), "Office");

    // The answer to this request goes to the other session, so the first one can learn the new
    // name from the push alone.
    auto other = secondSession();
    other->request([&](OMRequest& request) {
        auto* modify = request.MutableExtension(Root::modify_group_request);
        modify->set_group_id(KTGUID::dataWithGUID(group->groupId()->grpId()));
        modify->set_group_name("Colleagues");
    });
    // The test still holds the group object from the creation, so the push has to change that
    // cached object in place; putting a new one in the cache would leave this name at "Office".
    EXPECT_TRUE(runUntil([&] { return group->name() == "Colleagues"; }));
    // Delegates hear of it in a job of the main queue of their own, after the change.
    EXPECT_TRUE(runUntil([&] { return heard->batches >= 1; }))
        << "the push's change comes as one batch";
}

TEST_F(GroupsTest, ARemovalAnnouncesTheGroupBeforeItLeavesTheCacheOnce) {
    load();
    auto listener = std::make_shared<DeletionListener>(repository);
    object<KTEventBus>()->addListener(listener, GroupDeletedMonitorevent::classEventType());
    for (const char* name : {"Elsewhere", "Here"}) {
        auto added = std::make_shared<RecordingRequestDelegate>();
        service->addGroup(name, added);
        ASSERT_TRUE(waitFor(added).succeeded());
    }
    // Lets the pushes of the two creations arrive first, so that they do not mix with the removals
    // below.
    runFor(100ms);

    // Removed in another session: the push announces it, then it goes.
    auto elsewhere = groupNamed("Elsewhere");
    ASSERT_TRUE(elsewhere);
    auto other = secondSession();
    other->request([&](OMRequest& request) {
        request.MutableExtension(Root::remove_group_request)
            ->set_group_id(KTGUID::dataWithGUID(elsewhere->groupId()->grpId()));
    });
    // Waiting for the cache is enough: the announcement comes before the removal, so once the
    // group has gone the listener must have its entry.
    ASSERT_TRUE(runUntil([&] { return !groupNamed("Elsewhere"); }));
    EXPECT_EQ(listener->names, (std::vector<std::string>{"Elsewhere"}));
    EXPECT_EQ(listener->stillCached, (std::vector<bool>{true}));

    // Removed here: announced once, by whichever of the handler and the push comes
    // first, so that its contacts move once.
    auto here = groupNamed("Here");
    auto removed = std::make_shared<RecordingRequestDelegate>();
    here->remove(removed);
    EXPECT_TRUE(waitFor(removed).succeeded());
    EXPECT_FALSE(groupNamed("Here")) << "gone when the caller hears of it";
    // Gives the later of the response and the push time to arrive. If it announced the group
    // again, the list below would hold "Here" twice.
    runFor(200ms);
    EXPECT_EQ(listener->names, (std::vector<std::string>{"Elsewhere", "Here"}));
    EXPECT_EQ(listener->stillCached, (std::vector<bool>{true, true}));
}

TEST_F(GroupsTest, FailedChangesLeaveTheCacheAsItWas) {
    load();
    auto added = std::make_shared<RecordingRequestDelegate>();
    service->addGroup("Work", added);
    auto work = waitFor(added).resultAs<GroupAddedResult>()->group;
    runFor(100ms);

    // Each row pairs the request kind the server is to refuse with the operation that sends it.
    // The rows share one group, which works because a refused change leaves it cached under its
    // old name for the next row.
    const struct {
        int kind;
        std::function<void(const std::weak_ptr<KTAsyncRequestDelegate>&)> operation;
    } operations[] = {
        {Root::kAddGroupRequestFieldNumber, [&](auto d) { service->addGroup("Other", d); }},
        {Root::kModifyGroupRequestFieldNumber, [&](auto d) { work->updateName("Renamed", d); }},
        {Root::kRemoveGroupRequestFieldNumber, [&](auto d) { work->remove(d); }},
    };
    for (const auto& operation : operations) {
        // The refusal has to be in place before the operation sends its request. It holds for one
        // request, so it does not spill over into the next row.
        refuseNext(operation.kind);
        // The operation takes a weak pointer, so this local variable is what keeps the delegate
        // alive until the outcome arrives.
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        operation.operation(delegate);
        auto outcome = waitFor(delegate);
        EXPECT_FALSE(outcome.succeeded()) << operation.kind;
        runFor(100ms);
        // One comparison covers all three rows: a wrongly applied change would add "Other", turn
        // "Work" into "Renamed" or leave "Default" alone.
        EXPECT_EQ(names(repository->sortedGroups()), (std::vector<std::string>{"Default", "Work"}))
            << operation.kind;
    }
}

// Renames and removals land on the main thread, where screens read the groups:
// the ThreadSanitizer run shows any change made on a handler's queue.
TEST_F(GroupsTest, TheMainThreadReadsTheGroupsWhileTheHandlersChangeThem) {
    load();
    auto added = std::make_shared<RecordingRequestDelegate>();
    constexpr int kGroups = 6;
    for (int i = 0; i < kGroups; ++i) {
        service->addGroup("Group " + std::to_string(i), added);
    }
    // One delegate serves all six requests, so the wait is for the sixth outcome and not for the
    // first.
    ASSERT_TRUE(runUntil([&] { return added->count() == kGroups; }));
    auto changed = std::make_shared<RecordingRequestDelegate>();
    std::size_t asked = 0;
    for (std::size_t i = 0; i < added->outcomes().size(); ++i) {
        auto group = added->outcomes()[i].resultAs<GroupAddedResult>()->group;
        group->updateName(group->name() + " renamed", changed);
        ++asked;
        if (i % 2 == 1) {  // every other group goes
            // Sent without waiting for the rename, so both requests for this group can be under
            // way together. Indexes 1, 3 and 5 are removed, which makes 6 renames + 3 removals = 9
            // outcomes to wait for.
            group->remove(changed);
            ++asked;
        }
    }
    std::size_t seen = 0;
    ASSERT_TRUE(runUntil([&] {
        // Reading the names in the condition is the point of the test: each check walks the list
        // while renames and removals are still coming in.
        for (const auto& group : repository->sortedGroups()) {
            seen += group->name().size();
        }
        return changed->count() == asked;
    }));
    EXPECT_GT(seen, 0u);
    runFor(100ms);
    // The default group and the three groups that were not removed: 1 + 6 / 2 = 4.
    EXPECT_EQ(repository->sortedGroups().size(), 1u + kGroups / 2);
}

}  // namespace
}  // namespace ombrel::testing
