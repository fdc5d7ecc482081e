/*
 * Runs an import through the real client core while the test keeps hold of what surrounds it. The
 * settings and fakes are registered with the container before the core starts, and the test holds
 * the same objects, so it can change a setting or read a recording at any moment. Log-in, push
 * managers and the loading of contacts then follow in that order, each needing the one before. The
 * delegate writes down what an importer tells it and can run a callback inside the call, which is
 * how a test plays the screen's part.
 */
#pragma once

// The fixture of the import scenarios: alice's client core logged in against the
// stand-in, with its push managers made and its contacts loaded; the address book a
// folder of the test, the web cookies and the no-access alert fakes that count, and
// the matches' waits short.

#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/handlers/ContactSyncSettings.h"
#include "core/repositories/ContactRepository.h"
#include "core/services/AddressBookAccessAlert.h"
#include "core/services/AddressBookSettings.h"
#include "core/services/ContactImporter.h"
#include "core/services/ContactService.h"
#include "core/services/WebCookieStore.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "toolkit/KTGUID.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

class CountingCookieStore final : public WebCookieStore {
  public:
    void deleteAllCookies() override { ++deletions; }
    // Atomic, so that a deletion on another thread can be counted while the test reads.
    std::atomic<int> deletions{0};
};

class RecordingAccessAlert final : public AddressBookAccessAlert {
  public:
    void showNoAccessAlert(const std::string& message, const std::string& button,
                           const std::string& informativeText) override {
        // Kept in the order message, button, informative text, so shown[0][0] is the first alert's
        // message.
        shown.push_back({message, button, informativeText});
    }
    std::vector<std::vector<std::string>> shown;  // on the main thread
};

// An import screen: what it was told, in order, on the main thread. It may answer the
// demand for authentication as the network's page would.
class RecordingImporterDelegate final : public ContactImporterDelegate {
  public:
    void importerDidBeginImport(ContactImporter& /*importer*/) override {
        calls.push_back("begin");
        // Empty unless the test sets it; calling an empty std::function would throw.
        if (onBegin) {
            onBegin();
        }
    }
    void importerDidEndImportWithResult(ContactImporter& /*importer*/,
                                        const std::shared_ptr<ContactSyncResult>& result) override {
        calls.push_back("result");
        results.push_back(result);
    }
    void importerDidEndImportWithError(ContactImporter& /*importer*/,
                                       const platform::Error* error) override {
        calls.push_back("error");
        // A null error is kept as a default one, so errors has one entry for each "error" in
        // calls.
        errors.push_back(error ? *error : platform::Error());
    }
    void importerDidCancelImport(ContactImporter& /*importer*/) override {
        calls.push_back("cancel");
    }
    void importerNeedsAuthenticationWithParams(ContactImporter& /*importer*/,
                                               const std::string& params) override {
        // Noted before the callback runs, so whatever the callback sets off comes later in calls.
        calls.push_back("authentication");
        // The parameter hides the member of the same name, hence the this.
        this->params.push_back(params);
        if (onAuthentication) {
            onAuthentication(params);
        }
    }

    // Tests wait on this: count("result") == 2, for instance, holds once a second import has
    // ended.
    std::size_t count(const std::string& call) const {
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
    }

    std::vector<std::string> calls;
    std::vector<std::shared_ptr<ContactSyncResult>> results;
    std::vector<platform::Error> errors;
    std::vector<std::string> params;
    std::function<void()> onBegin;
    std::function<void(const std::string&)> onAuthentication;
};

class ImportFixture : public CoreFixture {
  protected:
    void SetUp() override {
        addressBook_ = std::make_shared<AddressBookSettings>();
        addressBook_->source = makeTemporaryFolder("ombrel-addressbook");
        syncSettings_ = std::make_shared<ContactSyncSettings>();
        // An import whose request goes unanswered ends after this time, so the failure tests take
        // about a second and a half.
        syncSettings_->addressBookSyncTimeout = std::chrono::milliseconds(1500);
        syncSettings_->externalNetworkSyncTimeout = std::chrono::milliseconds(1500);
        using platform::di::Scope;
        // The lambda captures a copy of the shared pointer, so the container gives out the very
        // object the test holds. The registrations below work alike.
        container().registerClass<AddressBookSettings>(
            Scope::Shared, [settings = addressBook_](auto&) { return settings; });
        container().registerClass<ContactSyncSettings>(
            Scope::Shared, [settings = syncSettings_](auto&) { return settings; });
        container().registerClass<CountingCookieStore>(
            Scope::Shared, [cookies = cookies](auto&) { return cookies; });
        // Code that asks for the interface gets the counting fake.
        container().bind<WebCookieStore, CountingCookieStore>();
        container().registerClass<RecordingAccessAlert>(Scope::Shared,
                                                        [alert = alert](auto&) { return alert; });
        container().bind<AddressBookAccessAlert, RecordingAccessAlert>();
        CoreFixture::SetUp();
        // A fatal failure in the base only returns from its SetUp, so it has to be asked for here
        // before logging in.
        if (HasFatalFailure()) {
            return;
        }
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
        // Asked for only so that it gets made; it must exist before the tests' pushes arrive.
        object<PushAggregator>();
        contactRepository = object<ContactRepository>();
        object<ContactService>()->loadContacts(requests);
        // The tests look for bob appearing among the contacts, so the first load must be over
        // before they start.
        ASSERT_TRUE(runUntil([&] { return contactRepository->isLoaded(); }));
    }

    void TearDown() override {
        // The log-in's own loads may still run on the executor's thread.
        runFor(std::chrono::milliseconds(300));
        CoreFixture::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(addressBook_->source, ignored);
    }

    // Turns a user id from its text into the bytes the messages carry.
    static std::string wireId(const char* userId) {
        return KTGUID::dataWithGUID(KTGUID::guidRef(userId));
    }

    // Valid from SetUp on, as the settings are made there.
    const std::filesystem::path& addressBookFolder() const { return addressBook_->source; }

    // Made with the fixture itself, as SetUp already captures the fakes in its registrations.
    std::shared_ptr<CountingCookieStore> cookies = std::make_shared<CountingCookieStore>();
    std::shared_ptr<RecordingAccessAlert> alert = std::make_shared<RecordingAccessAlert>();
    std::shared_ptr<RecordingRequestDelegate> requests =
        std::make_shared<RecordingRequestDelegate>();
    std::shared_ptr<ContactRepository> contactRepository;
    std::shared_ptr<AddressBookSettings> addressBook_;
    std::shared_ptr<ContactSyncSettings> syncSettings_;
};

}  // namespace ombrel::testing
