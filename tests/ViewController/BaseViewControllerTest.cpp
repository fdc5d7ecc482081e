// The screen base: registration with the conference manager, the one answer to a failed
// request, the typed result handlers, and a real round trip through the request
// pipeline to the stand-in server.
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/connection/requests/RequestExecutor.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/managers/ConferenceManager.h"
#include "core/managers/ManagerRegistration.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "core/requests/ValueResults.h"
#include "core/startup/CoreRegistration.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/SessionServer.h"
#include "tests/ViewController/support/UiTest.h"
#include "toolkit/KTErrors.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using ombrel::server::AccountStore;
using ombrel::server::RequestAction;
using ombrel::server::ServerSettings;
using ombrel::server::SessionServer;
using ombrel::testing::UiTest;

// A screen with a label in its content area, and its answers to the mail check.
class ProbeScreen : public BaseViewController {
  public:
    // The handlers are registered in the constructor, so they are in place before make() hands the
    // screen out and before a request can be sent for it.
    ProbeScreen() {
        resize(600, 420);
        // The label gives the styling test a child to find in the content area; contentView() owns
        // it as its Qt parent, so no pointer is kept.
        auto* label = new QLabel("E-mail", contentView());
        label->setGeometry(20, 20, 100, 20);
        // The two template arguments pair a request class with the result class its handler takes,
        // so the lambda gets a typed pointer and does no casting of its own.
        onRequestSuccess<CheckMailAvailabilityRequest, BooleanResult>(
            [this](const std::shared_ptr<BooleanResult>& free) {
                // Noted before the answer is stored, because the stored answer is what ends the
                // wait in check().
                onMainThread = platform::MainQueue::main()->isMainThread();
                available = free->value;
            });
        onRequestFailure<CheckMailAvailabilityRequest>([this](const platform::Error& error) {
            onMainThread = platform::MainQueue::main()->isMainThread();
            failed = true;
            // Passes the error on to the screen's common answer, so the round trip also shows the
            // log lines and the popup that a failed request leads to.
            handleError(error);
        });
    }

    // Empty until an answer has come. That keeps "no answer yet" apart from a false answer, which
    // is a real result: the address is taken.
    std::optional<bool> available;
    // Set by the failure handler and not cleared by check(), so a second check on a screen that
    // has failed would not wait.
    bool failed = false;
    bool onMainThread = false;
};

class BaseViewControllerTest : public UiTest {
  protected:
    // The core is registered into the container that UiTest::SetUp() prepares, so the base set-up
    // runs first. MailCheckRoundTripTest calls UiTest::SetUp() directly and does its own
    // registration.
    void SetUp() override {
        UiTest::SetUp();
        registerCore(container());
    }

    // The screens registered with the conference manager.
    std::size_t registrations() {
        return container().object<ConferenceManager>()->delegates().size();
    }
    // Compares addresses and never reads through the pointer passed in, so it can also be asked
    // about a screen that is already destroyed.
    bool registered(const ConferenceManagerDelegate* screen) {
        for (const auto& delegate : container().object<ConferenceManager>()->delegates()) {
            if (delegate.get() == screen) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(BaseViewControllerTest, EachScreenIsADelegateOnceUntilItUnloadsOrGoes) {
    auto first = KTBaseViewController::make<ProbeScreen>(container());
    auto second = KTBaseViewController::make<ProbeScreen>(container());
    EXPECT_EQ(first->conferenceManager(), container().object<ConferenceManaging>());
    EXPECT_EQ(registrations(), 2u);
    EXPECT_TRUE(registered(first.get()));
    EXPECT_TRUE(registered(second.get()));

    first->awakeFromNib();  // a second set-up registers nothing more
    EXPECT_EQ(registrations(), 2u);

    // The two ways out of the list are tried in turn: the first screen unloads while the object is
    // still alive, the second is destroyed without having been unloaded.
    first->unload();
    EXPECT_FALSE(registered(first.get()));
    // The address is taken before the reset, since second.get() is null afterwards and a search
    // for null would say nothing about the destroyed screen.
    const ConferenceManagerDelegate* gone = second.get();
    second.reset();
    EXPECT_FALSE(registered(gone));
    EXPECT_EQ(registrations(), 0u);
}

TEST_F(BaseViewControllerTest, TheScreenIsStyledAndItsContentAreaCarriesTheBlur) {
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
    EXPECT_EQ(screen->titleTextField()->font().pixelSize(), 20);
    EXPECT_EQ(screen->titleTextField()->font().bold(), true);
    EXPECT_EQ(screen->headerLine()->myColor(), ombrelLightGreyColor());
    auto* label = screen->contentView()->findChild<QLabel*>();
    // A fatal check, because the next line reads through the pointer.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ombrelDefaultTextColor());
    // The blur effect is already attached but has a radius of 0, so the content is drawn sharp
    // until something raises the radius.
    EXPECT_TRUE(ombrel::ui::blurOf(*screen->contentView()));
    EXPECT_EQ(ombrel::ui::blurRadius(*screen->contentView()), 0);
}

TEST_F(BaseViewControllerTest, ReachabilityIsTheNavigationDelegatesWhenItAnswers) {
    // A delegate whose answer can be left empty, which lets one object play both a delegate that
    // does not answer and one that says no.
    struct Navigation : BaseViewDelegate {
        std::optional<bool> answer;
        std::optional<bool> isReachable() override { return answer; }
    };
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
    // Three steps: with no delegate the screen counts as reachable, with a delegate that gives an
    // empty answer it still does, and a definite false from the delegate is taken over.
    EXPECT_TRUE(screen->isReachable());
    auto navigation = std::make_shared<Navigation>();
    screen->setDelegate(navigation);
    EXPECT_TRUE(screen->isReachable());
    navigation->answer = false;
    EXPECT_FALSE(screen->isReachable());
}

TEST_F(BaseViewControllerTest, AnErrorThatIsNoServerErrorLogsNoContentAndShowsTheErrorPopup) {
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
    // The error carries no server response, so no "Error Response" line is logged and the content
    // is written as (null), while the popup appears just as it does for a server error.
    screen->handleError(platform::Error("RequestErrorDomain", 128, "no response"));
    EXPECT_FALSE(log().contains("Error Response"));
    EXPECT_TRUE(log().contains("errorContent:(null)"));
    ASSERT_NE(screen->myPopupOver(), nullptr);
    EXPECT_EQ(screen->myPopupOver()->titlePopup()->text(), "Error");
    EXPECT_EQ(screen->myPopupOver()->message()->text(), "An error occurred. Please try again.");
}

// Takes the contacts in their class, with or without a failure handler.
class ContactsProbe : public KTBaseViewController {
  public:
    // The handlers are registered here, so a probe built on the stack, without make() and a
    // container, can already be handed results. The flag decides whether a mismatch has a failure
    // handler to go to.
    explicit ContactsProbe(bool withFailureHandler) {
        onRequestSuccess<LoadContactsRequest, ContactsLoadedResult>(
            [this](const std::shared_ptr<ContactsLoadedResult>& result) { loaded = result; });
        if (withFailureHandler) {
            onRequestFailure<LoadContactsRequest>(
                [this](const platform::Error& error) { failure = error; });
        }
    }

    std::shared_ptr<ContactsLoadedResult> loaded;
    std::optional<platform::Error> failure;
};

// As the executor and the caches deliver results: the object as its base class.
std::any delivered(std::shared_ptr<ResponseBase> result) {
    // std::any gives a value back only as the exact type it was stored as. The conversion to the
    // base pointer happens at the parameter, so the any holds a shared_ptr<ResponseBase> whichever
    // result class the caller passes.
    return std::any(std::move(result));
}

TEST_F(BaseViewControllerTest, AResultOfAnotherClassReachesTheFailureHandlerAsAnError) {
    struct Case {
        const char* name;
        std::any result;
        bool taken;
        const char* line;  // none when nothing is wrong
    };
    // Kept outside the table so that the first case can check that the handler received this very
    // object and not merely one of the same class.
    const auto contacts = std::make_shared<ContactsLoadedResult>();
    const Case cases[] = {
        {"its own class", delivered(contacts), true, nullptr},
        {"another result class", delivered(std::make_shared<GroupsLoadedResult>()), false,
         "The result of a request of type LoadContacts is a GroupsLoadedResult, not a "
         "ContactsLoadedResult as its handler takes"},
        {"no result", std::any(), false,
         "The result of a request of type LoadContacts is no result, not a "
         "ContactsLoadedResult as its handler takes"},
    };
    // The identifier the request itself carries, as the executor hands it back.
    const KTRequestIdentifier identifier =
        std::make_shared<LoadContactsRequest>()->requestIdentifier();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new probe for each case, so neither a result nor an error is left over from the case
        // before.
        ContactsProbe screen(true);
        screen.requestWithIdDidSucceedWithResult(identifier, c.result);
        if (c.taken) {
            EXPECT_EQ(screen.loaded, contacts);
            EXPECT_FALSE(screen.failure);
            // The accepted case ends here: its expected line is null, and the checks below would
            // read it as text.
            continue;
        }
        EXPECT_FALSE(screen.loaded);
        ASSERT_TRUE(screen.failure);
        // The mismatch is reported under the screen's own error domain, so a failure handler can
        // tell it from an error of the connection or the server.
        EXPECT_TRUE(screen.failure->is(KTBaseViewControllerErrorDomain,
                                       KTBaseViewControllerError::UnexpectedResult));
        EXPECT_EQ(screen.failure->description, c.line);
        EXPECT_TRUE(log().contains(c.line));
    }
}

TEST_F(BaseViewControllerTest, AResultOfAnotherClassWithoutAFailureHandlerIsLogged) {
    ContactsProbe screen(false);
    // Two lines are expected from this one call: first the mismatch itself, then the note that no
    // failure handler exists for the error it was turned into.
    screen.requestWithIdDidSucceedWithResult(KTRequestIdentifier("LoadContacts"),
                                             delivered(std::make_shared<GroupsLoadedResult>()));
    EXPECT_FALSE(screen.loaded);
    EXPECT_TRUE(log().contains("is a GroupsLoadedResult, not a ContactsLoadedResult"));
    EXPECT_TRUE(
        log().contains("No custom error selector found for request of type : LoadContacts"));
}

TEST_F(BaseViewControllerTest, AResultWithoutAHandlerIsLogged) {
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
    // ProbeScreen has handlers for the mail check alone, so a CheckVersion result finds none and
    // leads to a log line instead of a crash or an error popup.
    screen->requestWithIdDidSucceedWithResult(KTRequestIdentifier("CheckVersion"), std::any());
    EXPECT_TRUE(
        log().contains("No custom success selector found for request of type : CheckVersion"));
}

// The stand-in server on a free loopback port, and a core wired to it.
class MailCheckRoundTripTest : public BaseViewControllerTest {
  protected:
    void SetUp() override {
        // The core is wired once, below, after the session settings that point it at
        // this test's server.
        UiTest::SetUp();
        // Filled by load() and start() when they fail, so that the assertion message gives the
        // reason. A fatal failure in SetUp() skips the test body, but TearDown() still runs.
        platform::Error error;
        auto accounts = AccountStore::load("server/accounts.example.json", &error);
        ASSERT_TRUE(accounts) << error.description;
        ServerSettings serverSettings;
        // Port 0 asks the system for any free port, so test runs side by side do not collide.
        serverSettings.port = 0;
        serverSettings.conferencePortFirst = 0;
        serverSettings.conferencePortLast = 0;
        server = std::make_unique<SessionServer>(serverSettings, std::move(*accounts));
        ASSERT_TRUE(server->start(&error)) << error.description;

        auto settings = std::make_shared<SessionSettings>();
        settings->defaultHostAddress = "127.0.0.1";
        // Read after start(), because the real port is not known until the server has bound it.
        settings->defaultHostPort = server->port();
        // These limits make a server that does not answer end in a failed request rather than an
        // endless wait.
        settings->connectTimeout = 5s;
        settings->responseTimeout = 5s;
        container().registerInstance(settings);
        registerCore(container());
        executor = container().object<RequestExecutor>();
        screen = KTBaseViewController::make<ProbeScreen>(container());
    }

    void TearDown() override {
        // The executor and the screen are let go before the server stops, and the container's own
        // tear-down comes last.
        executor.reset();
        screen.reset();
        // The pointer is still null when SetUp() stopped early, for instance because the accounts
        // could not be loaded.
        if (server) {
            server->stop();
        }
        BaseViewControllerTest::TearDown();
    }

    // Sends one mail check for the screen and runs the event loop until one of its two handlers
    // has been called. The assertion leaves this helper alone, so a timeout is recorded as a
    // failure but the calling test goes on.
    void check(const std::string& mail) {
        auto request = std::make_shared<CheckMailAvailabilityRequest>();
        request->mail = mail;
        executor->dispatchBaseAsync(request, screen);
        ASSERT_TRUE(processEventsUntil([&] { return screen->available || screen->failed; }));
    }

    std::unique_ptr<SessionServer> server;
    std::shared_ptr<RequestExecutor> executor;
    std::shared_ptr<ProbeScreen> screen;
};

TEST_F(MailCheckRoundTripTest, TheAnswerReachesTheSuccessHandlerOnTheMainThread) {
    check("carol@example.org");
    EXPECT_EQ(screen->available, std::optional<bool>(true));
    EXPECT_TRUE(screen->onMainThread);

    // Without this reset the true of the first check would still be there, the wait in the second
    // would end at once, and the old answer would be compared.
    screen->available.reset();
    check("alice@example.org");
    EXPECT_EQ(screen->available, std::optional<bool>(false));
}

TEST_F(MailCheckRoundTripTest, AServerErrorIsLoggedWithItsContentAndShowsTheOneErrorPopup) {
    // The scripted refusal replaces the normal answer for this request type. Without it alice's
    // address would get the plain false seen in the previous test and the success handler would
    // run.
    RequestAction refuse;
    refuse.kind = RequestAction::Kind::Error;
    refuse.error.MutableExtension(OMResponseRoot::invalid_email_error_response)
        ->set_cause(OMInvalidEmailError::CAUSE_2);
    // Scripts are keyed by the request's field number in the protobuf root message.
    server->script().set(OMRequestRoot::kCheckMailAvailabilityRequestFieldNumber, refuse);

    check("alice@example.org");
    EXPECT_TRUE(screen->failed);
    EXPECT_TRUE(screen->onMainThread);
    // The log names the extension that carried the error and spells out its fields, while the
    // popup shows the same general text as for an error without server content. The cause is found
    // in the log, not on the screen.
    EXPECT_TRUE(log().contains("Error Response [OMResponseRoot.invalid_email_error_response]"));
    EXPECT_TRUE(log().contains("errorContent:OMInvalidEmailError {cause: CAUSE_2}"));
    ASSERT_NE(screen->myPopupOver(), nullptr);
    EXPECT_EQ(screen->myPopupOver()->titlePopup()->text(), "Error");
    EXPECT_EQ(screen->myPopupOver()->message()->text(), "An error occurred. Please try again.");
}

}  // namespace
