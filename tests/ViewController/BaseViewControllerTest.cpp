// The screen base: registration with the conference manager, the one answer to a failed
// request, and a real round trip through the request pipeline to the stand-in server.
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
#include "core/requests/ValueResults.h"
#include "core/startup/CoreRegistration.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"
#include "server/SessionServer.h"
#include "tests/ViewController/support/UiTest.h"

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
    ProbeScreen() {
        resize(600, 420);
        auto* label = new QLabel("E-mail", contentView());
        label->setGeometry(20, 20, 100, 20);
        onRequestSuccess("CheckMailAvailability", [this](const std::any& result) {
            onMainThread = platform::MainQueue::main()->isMainThread();
            auto response = std::dynamic_pointer_cast<BooleanResult>(
                std::any_cast<std::shared_ptr<ResponseBase>>(result));
            available = response && response->value;
        });
        onRequestFailure("CheckMailAvailability", [this](const platform::Error& error) {
            onMainThread = platform::MainQueue::main()->isMainThread();
            failed = true;
            handleError(error);
        });
    }

    std::optional<bool> available;
    bool failed = false;
    bool onMainThread = false;
};

class BaseViewControllerTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        registerCore(container());
    }

    // The screens registered with the conference manager.
    std::size_t registrations() {
        return container().object<ConferenceManager>()->delegates().size();
    }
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

    first->unload();
    EXPECT_FALSE(registered(first.get()));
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
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ombrelDefaultTextColor());
    EXPECT_TRUE(ombrel::ui::blurOf(*screen->contentView()));
    EXPECT_EQ(ombrel::ui::blurRadius(*screen->contentView()), 0);
}

TEST_F(BaseViewControllerTest, ReachabilityIsTheNavigationDelegatesWhenItAnswers) {
    struct Navigation : BaseViewDelegate {
        std::optional<bool> answer;
        std::optional<bool> isReachable() override { return answer; }
    };
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
    EXPECT_TRUE(screen->isReachable());
    auto navigation = std::make_shared<Navigation>();
    screen->setDelegate(navigation);
    EXPECT_TRUE(screen->isReachable());
    navigation->answer = false;
    EXPECT_FALSE(screen->isReachable());
}

TEST_F(BaseViewControllerTest, AnErrorThatIsNoServerErrorLogsNoContentAndShowsTheErrorPopup) {
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
    screen->handleError(platform::Error("RequestErrorDomain", 128, "no response"));
    EXPECT_FALSE(log().contains("Error Response"));
    EXPECT_TRUE(log().contains("errorContent:(null)"));
    ASSERT_NE(screen->myPopupOver(), nullptr);
    EXPECT_EQ(screen->myPopupOver()->titlePopup()->text(), "Error");
    EXPECT_EQ(screen->myPopupOver()->message()->text(), "An error occurred. Please try again.");
}

TEST_F(BaseViewControllerTest, AResultWithoutAHandlerIsLogged) {
    auto screen = KTBaseViewController::make<ProbeScreen>(container());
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
        platform::Error error;
        auto accounts = AccountStore::load("server/accounts.example.json", &error);
        ASSERT_TRUE(accounts) << error.description;
        ServerSettings serverSettings;
        serverSettings.port = 0;
        serverSettings.conferencePortFirst = 0;
        serverSettings.conferencePortLast = 0;
        server = std::make_unique<SessionServer>(serverSettings, std::move(*accounts));
        ASSERT_TRUE(server->start(&error)) << error.description;

        auto settings = std::make_shared<SessionSettings>();
        settings->defaultHostAddress = "127.0.0.1";
        settings->defaultHostPort = server->port();
        settings->connectTimeout = 5s;
        settings->responseTimeout = 5s;
        container().registerInstance(settings);
        registerCore(container());
        executor = container().object<RequestExecutor>();
        screen = KTBaseViewController::make<ProbeScreen>(container());
    }

    void TearDown() override {
        executor.reset();
        screen.reset();
        if (server) {
            server->stop();
        }
        BaseViewControllerTest::TearDown();
    }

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

    screen->available.reset();
    check("alice@example.org");
    EXPECT_EQ(screen->available, std::optional<bool>(false));
}

TEST_F(MailCheckRoundTripTest, AServerErrorIsLoggedWithItsContentAndShowsTheOneErrorPopup) {
    RequestAction refuse;
    refuse.kind = RequestAction::Kind::Error;
    refuse.error.MutableExtension(OMResponseRoot::invalid_email_error_response)
        ->set_cause(OMInvalidEmailError::CAUSE_2);
    server->script().set(OMRequestRoot::kCheckMailAvailabilityRequestFieldNumber, refuse);

    check("alice@example.org");
    EXPECT_TRUE(screen->failed);
    EXPECT_TRUE(screen->onMainThread);
    EXPECT_TRUE(log().contains("Error Response [OMResponseRoot.invalid_email_error_response]"));
    EXPECT_TRUE(log().contains("errorContent:OMInvalidEmailError {cause: CAUSE_2}"));
    ASSERT_NE(screen->myPopupOver(), nullptr);
    EXPECT_EQ(screen->myPopupOver()->titlePopup()->text(), "Error");
    EXPECT_EQ(screen->myPopupOver()->message()->text(), "An error occurred. Please try again.");
}

}  // namespace
