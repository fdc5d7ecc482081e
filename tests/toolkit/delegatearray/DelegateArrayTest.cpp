/*
 * Checks a list that refers to its members weakly and tells them apart by identity. Members are
 * added through shared pointers that the tests own, so dropping such a pointer must make the
 * member vanish from the list without a call to remove(). Adding and removing report whether
 * anything changed.
 */
#include "toolkit/KTDelegateArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Delegate {
    // Equal to every other: the list must never compare members by value.
    bool operator==(const Delegate&) const { return true; }
};

TEST(DelegateArray, KeepsOrderAndTellsMembersApartByIdentityOnly) {
    auto list = KTDelegateCollectionBuilder::delegateArray<Delegate>();
    auto a = std::make_shared<Delegate>();
    auto b = std::make_shared<Delegate>();

    EXPECT_TRUE(list.add(a));
    EXPECT_TRUE(list.add(b));
    // Refused as a duplicate, whereas b was accepted above although it compares equal to a.
    EXPECT_FALSE(list.add(a));
    EXPECT_EQ(list.liveMembers(), (std::vector<std::shared_ptr<Delegate>>{a, b}));

    EXPECT_TRUE(list.remove(a.get()));
    EXPECT_FALSE(list.remove(a.get()));
    EXPECT_FALSE(list.contains(a.get()));
    EXPECT_TRUE(list.contains(b.get()));
    EXPECT_EQ(list.size(), 1u);
}

TEST(DelegateArray, NeitherKeepsMembersAliveNorAddsOnesThatAreGone) {
    auto list = KTDelegateCollectionBuilder::delegateArray<Delegate>();
    auto member = std::make_shared<Delegate>();
    std::weak_ptr<Delegate> watch = member;
    list.add(member);
    // The snapshot holds weak references too. After the reset below it still has its one entry,
    // but that entry has expired.
    const std::vector<std::weak_ptr<Delegate>> before = list.snapshot();

    member.reset();

    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(list.liveMembers().empty());
    // A reference that points to nothing is refused, so it cannot take up a place.
    EXPECT_FALSE(list.add(std::weak_ptr<Delegate>()));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_TRUE(before[0].expired());
}

TEST(DelegateArray, AnObjectAtTheAddressOfOneGoneIsANewMember) {
    auto list = KTDelegateCollectionBuilder::delegateArray<Delegate>();
    auto gone = std::make_shared<Delegate>();
    list.add(gone);
    const std::weak_ptr<Delegate> goneRef = gone;
    gone.reset();
    auto fresh = std::make_shared<Delegate>();

    EXPECT_TRUE(list.add(fresh));
    EXPECT_TRUE(list.contains(std::weak_ptr<Delegate>(fresh)));
    // The expired reference must not be mistaken for the new member.
    EXPECT_FALSE(list.contains(goneRef));
    EXPECT_EQ(list.liveMembers(), std::vector<std::shared_ptr<Delegate>>{fresh});
}

}  // namespace
