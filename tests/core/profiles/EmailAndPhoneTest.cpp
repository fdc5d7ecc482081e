// The own e-mail addresses and phone numbers against the stand-in: the server is
// asked each time, and the own profile changes only once it has accepted.
#include "core/connection/ConnectionErrors.h"
#include "core/model/Email.h"
#include "core/model/Phone.h"
#include "core/requests/ProfileResults.h"
#include "requests/Request.pb.h"
#include "server/ProfileDesk.h"
#include "server/ServerScript.h"
#include "tests/core/profiles/ProfilesFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using Root = OMRequestRoot;

// Changes alice's own e-mail addresses and phone numbers through the profile service and compares
// the server's answer with what the loaded own profile then shows. Set-up logs alice in, but each
// test loads the profile itself, since one of them acts before the load. run starts an operation
// with a fresh delegate and waits for its single outcome, and addresses turns the list into short
// strings that show the flags. Short pauses before some checks let a late change or notification
// arrive, so that its absence means something.
class EmailAndPhoneTest : public ProfilesFixture {
  protected:
    void SetUp() override {
        ProfilesFixture::SetUp();
        logInAlice();
        service = object<ProfileService>();
    }

    // Runs an operation of the service; its outcome.
    RecordingRequestDelegate::Outcome run(
        const std::function<void(const std::weak_ptr<KTAsyncRequestDelegate>&)>& operation) {
        // The operation receives only a weak pointer, so this local one has to keep the delegate
        // alive until the outcome is in.
        auto delegate = std::make_shared<RecordingRequestDelegate>();
        operation(delegate);
        EXPECT_TRUE(runUntil([&] { return delegate->count() == 1; }));
        // Without an answer there is no last outcome to read, so a substitute is returned. The
        // check above is non-fatal because ASSERT cannot be used in a function that returns a
        // value.
        return delegate->count() == 1 ? delegate->last() : noAnswer();
    }

    std::vector<std::string> addresses(const UserProfile& profile) const {
        std::vector<std::string> list;
        for (const auto& email : profile.emails()) {
            list.push_back(email->email() + (email->isDefault() ? "*" : "") +
                           (email->validated() ? "+" : ""));
        }
        return list;
    }

    std::shared_ptr<ProfileService> service;
};

TEST_F(EmailAndPhoneTest, EachAddressOperationReachesTheServerAndThenTheOwnProfile) {
    auto profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    // The listener counts how often the profile reports a change of its e-mail list, which is
    // checked at the end.
    auto heard = std::make_shared<RecordingUpdateDelegate>();
    profile->addDelegate(heard);

    // Late, so that the profile can be seen unchanged while the server is asked.
    server().script().set(Root::kAddEmailRequestFieldNumber,
                          {ombrel::server::RequestAction::Kind::Delay, 300ms, {}, 1});
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    service->addEmail("alice.work@example.org", delegate);
    // The server has the request but holds its answer for 300 ms, so the look 50 ms later falls
    // between question and answer.
    ASSERT_TRUE(server().journal().waitForKind(Root::kAddEmailRequestFieldNumber, 1));
    runFor(50ms);
    EXPECT_EQ(addresses(*profile), (std::vector<std::string>{"alice@example.org*+"}));
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    EXPECT_TRUE(delegate->last().succeeded());
    EXPECT_EQ(addresses(*profile),
              (std::vector<std::string>{"alice@example.org*+", "alice.work@example.org"}));

    // The entry is taken from the profile's own list, because the default flag is changed only on
    // entries that are in it.
    auto work = profile->emails()[1];
    EXPECT_TRUE(run([&](auto d) { service->setEmailAsDefault(work, d); }).succeeded());
    // The default mark moves, while the "+" stays with the first address: being validated does not
    // depend on being the default.
    EXPECT_EQ(addresses(*profile),
              (std::vector<std::string>{"alice@example.org+", "alice.work@example.org*"}));

    // Sending the validation mail again changes nothing in the list, which matters for the count
    // of notifications below.
    EXPECT_TRUE(run([&](auto d) { service->resendValidationEmail(work->email(), d); }).succeeded());
    auto original = profile->emails()[0];
    EXPECT_TRUE(run([&](auto d) { service->removeEmail(original, d); }).succeeded());
    EXPECT_EQ(addresses(*profile), (std::vector<std::string>{"alice.work@example.org*"}));

    for (int kind :
         {Root::kAddEmailRequestFieldNumber, Root::kSetEmailAsDefaultRequestFieldNumber,
          Root::kResendValidationEmailRequestFieldNumber, Root::kRemoveEmailRequestFieldNumber}) {
        // Each operation reached the server exactly once, so none was done locally only or sent
        // twice.
        EXPECT_EQ(server().journal().entriesOfKind(kind).size(), 1u) << kind;
    }
    runFor(50ms);
    // Three reports: the added address, the new default and the removal. The validation mail adds
    // none.
    EXPECT_EQ(std::count(heard->properties.begin(), heard->properties.end(), "emails"), 3);
}

TEST_F(EmailAndPhoneTest, AFailureOrAnUnloadedProfileLeavesTheOwnProfileAsItWas) {
    // Before the load: the server is asked, and the loaded profile has the address
    // once, from the server.
    EXPECT_TRUE(run([&](auto d) { service->addEmail("early@example.org", d); }).succeeded());
    // The profile is loaded after the address was added, so it comes from the server's list; a
    // second copy would show in the comparison.
    auto profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    EXPECT_EQ(addresses(*profile),
              (std::vector<std::string>{"alice@example.org*+", "early@example.org"}));

    const std::vector<std::string> before = addresses(*profile);
    auto early = profile->emails()[1];
    // The lambdas capture by reference, so the entry and the service have to outlive the loop
    // below.
    const struct {
        int kind;
        std::function<void(const std::weak_ptr<KTAsyncRequestDelegate>&)> operation;
    } operations[] = {
        {Root::kAddEmailRequestFieldNumber, [&](auto d) { service->addEmail("x@example.org", d); }},
        {Root::kRemoveEmailRequestFieldNumber, [&](auto d) { service->removeEmail(early, d); }},
        {Root::kSetEmailAsDefaultRequestFieldNumber,
         [&](auto d) { service->setEmailAsDefault(early, d); }},
    };
    for (const auto& operation : operations) {
        // The refusal is set just before each operation, for that kind of request only.
        refuseNext(operation.kind);
        auto outcome = run(operation.operation);
        ASSERT_FALSE(outcome.succeeded()) << operation.kind;
        EXPECT_EQ(outcome.error->code, static_cast<int>(RequestError::Rejected));
        // The pause would let a change applied despite the refusal reach the list before it is
        // compared.
        runFor(50ms);
        EXPECT_EQ(addresses(*profile), before) << operation.kind;
    }

    // No refusal is scripted for this one: the malformed address itself leads to the same error
    // code.
    auto invalid = run([&](auto d) { service->addEmail("not an address", d); });
    ASSERT_FALSE(invalid.succeeded());
    EXPECT_EQ(invalid.error->code, static_cast<int>(RequestError::Rejected));
    EXPECT_EQ(addresses(*profile), before);
}

TEST_F(EmailAndPhoneTest, MakingAnUnlistedAddressTheDefaultChangesNoFlagButIsReported) {
    auto profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    auto heard = std::make_shared<RecordingUpdateDelegate>();
    profile->addDelegate(heard);
    // The same address, but not the profile's own entry.
    auto stranger = Email::withAddress(kAliceLogin);
    // The operation succeeds because the address is known to the server, but the object passed in
    // is not in the profile's list, so neither entry changes its flags.
    EXPECT_TRUE(run([&](auto d) { service->setEmailAsDefault(stranger, d); }).succeeded());
    runFor(50ms);
    EXPECT_FALSE(stranger->isDefault());
    EXPECT_EQ(addresses(*profile), (std::vector<std::string>{"alice@example.org*+"}));
    // The list is reported as changed exactly once, although its contents are the same as before.
    EXPECT_EQ(heard->properties, (std::vector<std::string>{"emails"}));
}

TEST_F(EmailAndPhoneTest, APhoneIsAddedValidatedMadeTheDefaultAndRemoved) {
    auto profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    auto added = run([&](auto d) { service->addPhone("06 12 34 56 78", "33", d); });
    // The national number and the country code are joined: the leading 0 is dropped and 33 put in
    // front, giving +33612345678. The number as typed is kept beside it.
    ASSERT_TRUE(added.succeeded());
    auto phone = added.resultAs<PhoneResult>()->phone;
    EXPECT_EQ(phone->e164PhoneNumber(), "+33612345678");
    EXPECT_EQ(phone->rawPhoneNumber(), "06 12 34 56 78");
    EXPECT_TRUE(phone->validable());
    EXPECT_FALSE(phone->validated());
    ASSERT_EQ(profile->phones().size(), 1u);
    // The phone in the result is the very object in the profile's list, so the flags read through
    // it below are the profile's own.
    EXPECT_EQ(profile->phones()[0], phone);

    // A wrong code fails without using up the phone: it stays unvalidated and the right code is
    // accepted afterwards.
    auto wrongCode = run([&](auto d) { service->validatePhone(phone, "000000", d); });
    EXPECT_FALSE(wrongCode.succeeded());
    EXPECT_FALSE(phone->validated());

    EXPECT_TRUE(run([&](auto d) {
                    service->validatePhone(phone, ombrel::server::ProfileDesk::kSmsValidationCode,
                                           d);
                }).succeeded());
    EXPECT_TRUE(phone->validated());
    EXPECT_TRUE(phone->isDefault()) << "the only validated phone becomes the default";

    // A number that starts with + brings its own country code, so the 33 passed with it is not
    // used.
    auto second = run([&](auto d) { service->addPhone("+44 20 7946 0000", "33", d); });
    ASSERT_TRUE(second.succeeded());
    auto other = second.resultAs<PhoneResult>()->phone;
    EXPECT_EQ(other->e164PhoneNumber(), "+442079460000");
    // The second phone was never validated in this test and can still be made the default; the
    // first one loses the flag.
    EXPECT_TRUE(run([&](auto d) { service->setPhoneAsDefault(other, d); }).succeeded());
    EXPECT_FALSE(phone->isDefault());
    EXPECT_TRUE(other->isDefault());

    // Removing the default leaves the first phone alone in the list, and the flag has to pass to
    // it.
    EXPECT_TRUE(run([&](auto d) { service->removePhone(other, d); }).succeeded());
    ASSERT_EQ(profile->phones().size(), 1u);
    EXPECT_TRUE(phone->isDefault()) << "the first validated phone succeeds the removed default";
    EXPECT_TRUE(
        run([&](auto d) { service->resendValidateSms(phone->e164PhoneNumber(), d); }).succeeded());
}

// The lists change on the main thread, where screens read them: the ThreadSanitizer
// run shows any change made on a handler's queue.
TEST_F(EmailAndPhoneTest, TheMainThreadReadsTheListsWhileTheHandlersChangeThem) {
    auto profile = loadOwnProfile();
    ASSERT_TRUE(profile);
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    constexpr int kAdded = 8;
    for (int i = 0; i < kAdded; ++i) {
        // Nothing is awaited between the calls, so the answers arrive while the condition below is
        // reading the lists. One delegate collects them all.
        service->addEmail("a" + std::to_string(i) + "@example.org", delegate);
        service->addPhone("0" + std::to_string(600000000 + i), "33", delegate);
    }
    // The sum gives the reads a visible use; its exact value depends on timing and is only checked
    // to be above zero.
    std::size_t seen = 0;
    ASSERT_TRUE(runUntil([&] {
        for (const auto& email : profile->emails()) {
            seen += email->email().size() + (email->isDefault() ? 1 : 0);
        }
        for (const auto& phone : profile->phones()) {
            seen += phone->e164PhoneNumber().size();
        }
        // Eight addresses and eight phones make 16 answers. Until then each pass of the condition
        // reads both lists again.
        return delegate->count() == 2 * kAdded;
    }));
    EXPECT_GT(seen, 0u);
    // Alice's first address and the eight added ones make nine; she starts without phones, so
    // there are exactly eight.
    EXPECT_EQ(profile->emails().size(), 1u + kAdded);
    EXPECT_EQ(profile->phones().size(), static_cast<std::size_t>(kAdded));
}

}  // namespace
}  // namespace ombrel::testing
