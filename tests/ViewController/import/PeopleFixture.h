#pragma once

#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Placeholders/ContactsViewController.h"
#include "core/connection-control/ConnectionController.h"
#include "core/connection/pushes/PushAggregator.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/managers/ContactManager.h"
#include "core/model/Contact.h"
#include "core/model/ContactEvent.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/services/ContactService.h"
#include "core/services/EventService.h"
#include "tests/ViewController/app/AppFixture.h"
#include "tests/core/support/RecordingRequestDelegate.h"
#include "toolkit/KTGUID.h"

#include <QPushButton>

#include <memory>
#include <string>

namespace ombrel::testing {

// Alice in the application and Grace as a headless core beside it, both against the
// stand-in: the two ends of a contact request or of a scheduled conference.
class PeopleFixture : public AppFixture {
  protected:
    void TearDown() override {
        if (graceCore_) {
            graceCore_->object<SessionStore>()->endSession();
        }
        AppFixture::TearDown();
    }

    // Alice logs in through the log-in screen and reaches the home screen.
    void logInAlice() {
        launch();
        reachability->report(true);
        settle();
        auto form = app().loginViewController();
        form->findChild<NSTextFieldColor*>("loginTextField")->setText(kAliceLogin);
        form->findChild<NSTextFieldColor*>("passwordTextField")->setText(kAlicePassword);
        form->findChild<QPushButton*>("loginButton")->click();
        ASSERT_TRUE(processEventsUntil([&] {
            return app().contactsViewController() &&
                   app().currentBaseViewController() == app().contactsViewController();
        }));
    }

    // Grace's core logs in, follows its pushes and has its contacts and requests loaded.
    void logInGrace() {
        graceCore_ = std::make_shared<platform::di::Container>();
        wireCore(*graceCore_);
        grace().object<PushAggregator>();
        grace().object<ContactManager>();
        ASSERT_TRUE(grace().object<ConnectionController>()->loginWithUsername(kGraceLogin,
                                                                              kGracePassword, {}));
        ASSERT_TRUE(processEventsUntil([&] {
            return grace().object<ConnectionController>()->currentState() ==
                   ConnectionState::Connected;
        }));
        grace().object<ContactService>()->loadContacts(graceDelegate);
        grace().object<EventService>()->loadContactEvents(graceDelegate);
        ASSERT_TRUE(processEventsUntil([&] {
            return grace().object<ContactRepository>()->isLoaded() &&
                   grace().object<ContactEventRepository>()->isLoaded();
        }));
    }

    platform::di::Container& grace() { return *graceCore_; }
    // The contact request of Alice that Grace's core holds.
    std::shared_ptr<ReceivedContactEvent> requestAtGrace() {
        return std::dynamic_pointer_cast<ReceivedContactEvent>(
            grace().object<ContactEventRepository>()->eventWithId(std::string(kAliceId)));
    }
    std::shared_ptr<Contact> aliceContact(const char* userId) {
        return container().object<ContactRepository>()->contactWithId(std::string(userId));
    }

    // Grace accepts a request of Alice's, so that each is the other's contact.
    void graceAccepts() {
        ASSERT_TRUE(processEventsUntil([&] { return requestAtGrace() != nullptr; }));
        requestAtGrace()->accept(graceDelegate);
        ASSERT_TRUE(processEventsUntil([&] { return aliceContact(kGraceId) != nullptr; }));
    }

    std::shared_ptr<RecordingRequestDelegate> graceDelegate =
        std::make_shared<RecordingRequestDelegate>();

  private:
    std::shared_ptr<platform::di::Container> graceCore_;
};

}  // namespace ombrel::testing
