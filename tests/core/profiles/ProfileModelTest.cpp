// The profile and group values on their own: list operations of the own profile,
// flags that report only real changes, and the group kinds and ids.
#include "core/model/Email.h"
#include "core/model/Group.h"
#include "core/model/GroupId.h"
#include "core/model/Groups.h"
#include "core/model/Phone.h"
#include "core/model/UserProfile.h"
#include "tests/core/profiles/ProfilesFixture.h"

#include <gtest/gtest.h>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;

// Checks the rules that profiles, phones, e-mail addresses and groups keep by themselves; the
// tests neither log in nor send a request. Objects are filled through their setters and then asked
// for the flags, comparisons and identifiers that follow. Change reports reach delegates later
// than the setter call, so a test that counts them has to wait first.
class ProfileModelTest : public ProfilesFixture {
  protected:
    std::shared_ptr<Phone> phone(const char* number, bool validated, bool isDefault = false) {
        auto made = std::make_shared<Phone>();
        made->setE164PhoneNumber(number);
        made->setValidated(validated);
        made->setIsDefault(isDefault);
        return made;
    }
};

TEST_F(ProfileModelTest, RemovingTheDefaultPhoneMakesTheFirstValidatedOneTheDefault) {
    auto profile = object<UserProfile>();
    auto first = phone("+1", false);
    auto second = phone("+2", true, true);
    auto third = phone("+3", true);
    auto fourth = phone("+4", true);
    for (const auto& each : {first, second, third, fourth}) {
        profile->addPhone(each);
    }
    EXPECT_FALSE(profile->hasOnlyOneValidatedPhone()) << "three are";
    // The phones are +1 (not validated), +2 (validated, the default), +3 and +4 (both validated).
    // Once +2 is gone, +1 is passed over although it comes first, and +3 becomes the default.
    profile->removePhone(second);
    EXPECT_TRUE(third->isDefault());
    EXPECT_FALSE(fourth->isDefault());
    EXPECT_EQ(profile->getOneValidatedPhone(), third);

    profile->removePhone(third);
    profile->removePhone(fourth);
    // The answer is true for exactly one validated phone, so it is false with three as well as
    // with none. Here +1 is left and not validated yet.
    EXPECT_FALSE(profile->hasOnlyOneValidatedPhone()) << "none is";
    first->validate();
    EXPECT_TRUE(profile->hasOnlyOneValidatedPhone());

    // An e-mail address gets no successor.
    auto kept = Email::withAddress("kept@example.org");
    auto byDefault = Email::withAddress("main@example.org");
    profile->addEmail(kept);
    profile->addEmail(byDefault);
    profile->setEmailAsDefault(byDefault);
    profile->removeEmail(byDefault);
    EXPECT_FALSE(kept->isDefault());
}

TEST_F(ProfileModelTest, AFlagSetToItsValueReportsNothing) {
    auto email = Email::withAddress("a@example.org");
    auto heard = std::make_shared<RecordingUpdateDelegate>();
    email->addDelegate(heard);
    // The flag is off at first, so this call changes nothing. Of the three calls the second alone
    // makes a change, hence the single report.
    email->setAsDefault(false);
    email->setAsDefault(true);
    email->setAsDefault(true);
    runFor(50ms);
    EXPECT_EQ(heard->properties, (std::vector<std::string>{"isDefault"}));
}

TEST_F(ProfileModelTest, ProfilesOfOneUserCompareEqualWhateverTheirNames) {
    auto a = object<Profile>();
    auto b = object<Profile>();
    a->setUserId(KTGUID::guidRef(kAliceId));
    b->setUserId(KTGUID::guidRef(kAliceId));
    a->setNickName("alice");
    b->setNickName("Al");
    // The user id alone decides: the nicknames differ and the profiles still compare equal, until
    // one of them gets another user's id.
    EXPECT_TRUE(a->compare(*b));
    b->setUserId(KTGUID::guidRef(kBobId));
    EXPECT_FALSE(a->compare(*b));
}

TEST_F(ProfileModelTest, GroupKindsAndIds) {
    // Known kinds pass through both conversions unchanged, while values outside the range, here 7
    // and -1, become 5.
    for (auto [given, kind] : {std::pair{0, 0}, {4, 4}, {6, 6}, {7, 5}, {-1, 5}}) {
        EXPECT_EQ(GroupId::toGroupType(given), kind) << given;
        EXPECT_EQ(GroupId::toOMGroupType(given), kind) << given;
    }
    const KTGUID guid = KTGUID::random();
    EXPECT_TRUE(GroupId::withKind(5, guid)->isEqual(*GroupId::withKind(5, guid)));
    // The GUID is the same and the kind differs, so both have to match for two ids to be equal.
    EXPECT_FALSE(GroupId::withKind(5, guid)->isEqual(*GroupId::withKind(0, guid)));
    // Each call makes an id with a new GUID, so default groups cannot be recognised by comparing
    // GUIDs.
    EXPECT_NE(Groups::defaultGroupId()->grpId(), Groups::defaultGroupId()->grpId());
    EXPECT_TRUE(Groups::isUserOrDefaultGroup(nullptr)) << "no id reads as the default group";
    EXPECT_TRUE(Groups::isInviteSentGroup(Groups::requestedBySocialNetwork().get()));
    EXPECT_FALSE(Groups::isInviteSentGroup(Groups::received().get()));

    // Filed under its GUID's text unless it is the default group.
    auto group = object<Group>();
    group->setGroupId(GroupId::withKind(Groups::User, guid));
    EXPECT_EQ(group->identifier(), KTIdentifierValue(guid.string()));
    auto defaultGroup = object<Group>();
    // Uses the same GUID as the user group above, which shows that the kind chooses the key: the
    // GUID's text for one, the fixed name for the other.
    defaultGroup->setGroupId(GroupId::withKind(Groups::Default, guid));
    EXPECT_EQ(defaultGroup->identifier(), KTIdentifierValue(std::string("DefaultGroup")));
}

}  // namespace
}  // namespace ombrel::testing
