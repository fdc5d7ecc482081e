/*
 * Makes small screens through KTBaseViewController::make, with a new container for each test, and
 * checks that declared properties are filled before a screen's set-up runs and that request
 * outcomes reach the handler registered for their type. The handlers are registered by type text,
 * so no request classes are needed. They store what they receive in public fields, which the tests
 * read after calling the delegate methods directly.
 */
#include "platform/di/Container.h"
#include "platform/log/Log.h"
#include "toolkit/KTBaseViewController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class SharedService {
  public:
    // Marks the class as shared: the container hands the same object to each screen and each
    // lookup.
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
};

// Has no scope constant, so each screen gets an object of its own.
class FreshService {};

// An interface: only a binding can give one.
class AccountChecker {
  public:
    virtual ~AccountChecker() = default;
    virtual bool isFree(const std::string& login) = 0;
};

struct CreateAccountResult {
    std::string login;
};

// A screen with the handlers of one request type and the services it needs.
class SignUpScreen : public KTBaseViewController {
  public:
    // Runs before make() fills the properties, so both services are still null here. The handlers
    // capture `this` and are stored in the screen's own base, so they do not outlive it.
    SignUpScreen() {
        onRequestSuccess("CreateAccount", [this](const std::any& result) {
            // The text-keyed overload passes the std::any on unopened, so the cast must name the
            // exact type put in; a shared_ptr to a non-const result would throw std::bad_any_cast.
            created = std::any_cast<std::shared_ptr<const CreateAccountResult>>(result)->login;
        });
        onRequestFailure("CreateAccount",
                         [this](const platform::Error& error) { failure = error.description; });
    }
    // The texts are the names by which a MissingBindingError reports a property.
    static void declareInjections(platform::di::Injections<SignUpScreen>& in) {
        in.property("sharedService", &SignUpScreen::sharedService);
        in.property("freshService", &SignUpScreen::freshService);
    }

    std::shared_ptr<SharedService> sharedService;
    std::shared_ptr<FreshService> freshService;
    std::string created;
    std::string failure;
};

// Inherits its base's needs and adds an interface.
class CheckedSignUpScreen : public SignUpScreen {
  public:
    static void declareInjections(platform::di::Injections<CheckedSignUpScreen>& in) {
        // This declareInjections hides the base's, so without this line only `checker` would be
        // declared and both services would stay null.
        in.inherit<SignUpScreen>();
        in.property("checker", &CheckedSignUpScreen::checker);
    }
    std::shared_ptr<AccountChecker> checker;
};

// Declares no needs, so make() skips the container's injection for it.
class PlainScreen : public KTBaseViewController {};

// Records what it had when its set-up ran.
class AwakeningScreen : public SignUpScreen {
  public:
    // Not virtual: make() looks for this name on the screen's own class at compile time and calls
    // it after the injection. The flag keeps what was true at that moment.
    void awakeFromNib() {
        ++awakenings;
        hadItsNeeds = sharedService != nullptr && freshService != nullptr;
    }
    int awakenings = 0;
    bool hadItsNeeds = false;
};

class BaseViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { platform::log::setDefaultSinksEnabled(false); }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }
    // New for each test, so a shared object made in one test cannot turn up in another. Screens
    // keep a plain pointer to it, so it has to outlive them.
    std::shared_ptr<platform::di::Container> container_ =
        std::make_shared<platform::di::Container>();
};

TEST_F(BaseViewControllerTest, DeclaredNeedsAreFilledWhenTheScreenIsMade) {
    auto first = KTBaseViewController::make<SignUpScreen>(*container_);
    auto second = KTBaseViewController::make<SignUpScreen>(*container_);
    ASSERT_NE(first->sharedService, nullptr);
    EXPECT_EQ(first->sharedService, second->sharedService);
    EXPECT_EQ(first->sharedService, container_->object<SharedService>());
    ASSERT_NE(first->freshService, nullptr);
    // Both screens are alive, so different addresses prove two separate objects.
    EXPECT_NE(first->freshService, second->freshService);
}

TEST_F(BaseViewControllerTest, TheScreensSetUpRunsOnceItsNeedsAreFilled) {
    auto screen = KTBaseViewController::make<AwakeningScreen>(*container_);
    // Exactly one: make() runs the set-up, and filling the properties must not run it again.
    EXPECT_EQ(screen->awakenings, 1);
    EXPECT_TRUE(screen->hadItsNeeds);
}

TEST_F(BaseViewControllerTest, AnUnboundInterfaceStopsTheScreen) {
    try {
        // Both inherited services are concrete and can be made; `checker` is abstract and unbound,
        // so the exception leaves make() before a screen is returned.
        KTBaseViewController::make<CheckedSignUpScreen>(*container_);
        FAIL() << "made a screen whose needs cannot be met";
    } catch (const platform::di::MissingBindingError& error) {
        EXPECT_EQ(error.propertyName(), "checker");
        EXPECT_NE(std::string(error.what()).find("to assign to the property 'checker'"),
                  std::string::npos);
    }
}

TEST_F(BaseViewControllerTest, ScreenWithoutNeedsIsMadeWithoutTheContainer) {
    auto screen = KTBaseViewController::make<PlainScreen>(*container_);
    EXPECT_NE(screen, nullptr);
}

TEST_F(BaseViewControllerTest, ResultsReachTheHandlerNamedAfterTheirType) {
    auto screen = KTBaseViewController::make<SignUpScreen>(*container_);
    // One identifier serves both calls, because handlers are found by its type alone.
    KTRequestIdentifier create("CreateAccount");
    screen->requestWithIdDidSucceedWithResult(
        create, std::any(std::make_shared<const CreateAccountResult>(CreateAccountResult{"ada"})));
    screen->requestWithIdDidFailWithError(create,
                                          platform::Error("RequestErrorDomain", 1, "taken"));
    EXPECT_EQ(screen->created, "ada");
    EXPECT_EQ(screen->failure, "taken");
    EXPECT_TRUE(screen->successSelectorForRequestId(create));
    EXPECT_EQ(KTBaseViewController::successSelectorName("CreateAccount"),
              "requestCreateAccountDidSucceedWithResult:");
    EXPECT_EQ(KTBaseViewController::errorSelectorName("CreateAccount"),
              "requestCreateAccountDidFailWithError:");
}

TEST_F(BaseViewControllerTest, UnhandledResultsAreLoggedAndDropped) {
    struct Case {
        std::string type;
        std::vector<std::string> lines;
    };
    // An empty type gives two lines for each call: the lookup warns first and returns no handler,
    // then the delivery adds its own warning. A type that is merely unknown gives only the second.
    const Case cases[] = {
        {"LoadProfile",
         {"No custom success selector found for request of type : LoadProfile",
          "No custom error selector found for request of type : LoadProfile"}},
        {"",
         {"Trying to get a success selector with an identifier without type : ",
          "No custom success selector found for request of type : ",
          "Trying to get an error selector with an identifier without type : ",
          "No custom error selector found for request of type : "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto screen = KTBaseViewController::make<SignUpScreen>(*container_);
        // Made anew for each case, so lines logged by an earlier case cannot satisfy a later one.
        platform::log::ScopedCapture capture;
        KTRequestIdentifier identifier(c.type);
        // The empty result is never unpacked, since no handler is found for it.
        screen->requestWithIdDidSucceedWithResult(identifier, {});
        screen->requestWithIdDidFailWithError(identifier, platform::Error("D", 1));
        for (const std::string& line : c.lines) {
            EXPECT_TRUE(capture.sink().contains(line)) << line;
        }
        EXPECT_TRUE(screen->created.empty());
        EXPECT_TRUE(screen->failure.empty());
    }
}

}  // namespace
