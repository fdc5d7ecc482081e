/*
 * Builds two complete clients in one process and lets a test drive them through their services
 * while it watches their repositories, observers and delegates. SetUp wires the second container,
 * logs both users in and then fills each Client, in that order, because loading the caches needs a
 * logged-in session. Answers and pushes come in asynchronously, so after each action a test runs
 * the main queue with runUntil until the expected state shows. TearDown lets go of the clients'
 * objects before the base fixture takes its own part down.
 */
#pragma once

// The fixture of the contact scenarios: two client cores, alice's (the fixture's
// own) and bob's (a second container wired the same way), against one stand-in
// over real sockets, each logged in, with its push managers made and its contact
// caches loaded. Both cores share the fixture's main queue, which the test runs.

#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/managers/ContactManager.h"
#include "core/model/Contact.h"
#include "core/model/ContactEvent.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/services/ContactService.h"
#include "core/services/EventService.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

// What a contact manager's observer heard.
class RecordingContactObserver final : public ContactManagerDelegate {
  public:
    // Each callback only appends, so the vectors keep the order in which the manager reported, and
    // their shared pointers keep the events alive even after a repository drops them.
    void contactInvitationReceived(const std::shared_ptr<ContactEvent>& event) override {
        received.push_back(event);
    }
    void contactInvitationDidAccepted(const std::shared_ptr<ContactEvent>& event) override {
        accepted.push_back(event);
    }
    void contactInvitationDidDeclined(const std::shared_ptr<ContactEvent>& event) override {
        declined.push_back(event);
    }
    void contactSuggestionReceived(
        const std::vector<std::shared_ptr<ShortProfile>>& profiles) override {
        suggestions.push_back(profiles);
    }

    std::vector<std::shared_ptr<ContactEvent>> received;
    std::vector<std::shared_ptr<ContactEvent>> accepted;
    std::vector<std::shared_ptr<ContactEvent>> declined;
    std::vector<std::vector<std::shared_ptr<ShortProfile>>> suggestions;
};

class TwoClientsFixture : public CoreFixture {
  protected:
    // One client core: its container and what the scenarios look at.
    struct Client {
        // Not owned: it points at a container that belongs to the fixture, so it must be set
        // before object() is called.
        platform::di::Container* core = nullptr;
        std::shared_ptr<ContactService> contacts;
        std::shared_ptr<ContactRepository> contactRepository;
        std::shared_ptr<ContactEventRepository> eventRepository;
        std::shared_ptr<RecordingContactObserver> observer =
            std::make_shared<RecordingContactObserver>();
        std::shared_ptr<RecordingRequestDelegate> delegate =
            std::make_shared<RecordingRequestDelegate>();

        template <typename T>
        std::shared_ptr<T> object() {
            return core->object<T>();
        }
        // Gives null while the user is not in the contact cache, which tests use both as a check
        // and as a condition to wait for.
        std::shared_ptr<Contact> contact(const char* userId) {
            return contactRepository->contactWithId(std::string(userId));
        }
        std::shared_ptr<ContactEvent> event(const char* userId) {
            return eventRepository->eventWithId(std::string(userId));
        }
    };

    void SetUp() override {
        CoreFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function; without this check
        // the wiring would go on with a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        // Bob's container gets a clock object of its own, so the two cores share no clock
        // instance.
        wireCore(bobCore_, std::make_shared<FixedServerClock>());

        alice.core = &container();
        bob.core = &bobCore_;
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        ASSERT_TRUE(logInCore(bobCore_, kBobLogin, kBobPassword, &error)) << error.description;
        prepare(alice, kAliceId);
        prepare(bob, kBobId);
    }

    void TearDown() override {
        // Assigning an empty Client releases bob's services and repositories before his session is
        // ended. The session needs this explicit end because it belongs to the second container,
        // which is this fixture's own addition.
        bob = {};
        bobCore_.object<SessionStore>()->endSession();
        alice = {};
        CoreFixture::TearDown();
    }

    // Alice asks bob and bob accepts: each is the other's contact.
    void makeContacts() {
        // The steps depend on each other: bob can accept only once alice's request has reached his
        // event repository, where it is stored under her user id.
        alice.contacts->addContact(guid(kBobId), alice.delegate);
        ASSERT_TRUE(runUntil([&] { return bob.event(kAliceId) != nullptr; }));
        auto received = std::dynamic_pointer_cast<ReceivedContactEvent>(bob.event(kAliceId));
        ASSERT_TRUE(received);
        received->accept(bob.delegate);
        // The two caches are filled separately, so the wait covers both; one side having the
        // contact does not mean that the other has it already.
        ASSERT_TRUE(runUntil([&] { return bob.contact(kAliceId) && alice.contact(kBobId); }));
    }

    static KTGUID guid(const char* userId) { return *KTGUID::guidRef(userId); }
    // The GUID as the bytes that protocol messages carry, for comparing with or filling in their
    // id fields.
    static std::string wireId(const char* userId) { return KTGUID::dataWithGUID(guid(userId)); }

    Client alice;
    Client bob;

  private:
    // Managers made, the session's user id known, the contact caches loaded.
    void prepare(Client& client, const char* userId) {
        // The result is dropped because the call is made for its effect: the push managers have to
        // exist before loading starts.
        client.object<PushAggregator>();
        auto holder = client.object<UserSessionHolder>();
        // A user id that the login has already set is kept.
        if (!holder->userId()) {
            holder->setUserId(KTGUID::guidRef(userId));
        }
        client.contacts = client.object<ContactService>();
        client.contactRepository = client.object<ContactRepository>();
        client.eventRepository = client.object<ContactEventRepository>();
        // The observer is added before the loads start, so it also hears what arrives while they
        // run.
        client.object<ContactManager>()->addDelegate(client.observer);
        auto events = client.object<EventService>();
        client.contacts->loadContacts(client.delegate);
        events->loadContactEvents(client.delegate);
        // The wait looks at the repositories, not at the delegate. The delegate may therefore
        // already have outcomes when a test begins, and tests should count from its current
        // number.
        ASSERT_TRUE(runUntil([&] {
            return client.contactRepository->isLoaded() && client.eventRepository->isLoaded();
        }));
    }

    // Bob's client points into this container, so the container has to stay in place for as long
    // as that client is used.
    platform::di::Container bobCore_;
};

}  // namespace ombrel::testing
