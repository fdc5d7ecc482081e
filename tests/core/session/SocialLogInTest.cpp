/*
 * Drives a whole social log-in through the connection controller and checks both ends of it: the
 * calls the recorders kept and the requests the server journalled. SetUp fills a log-in script and
 * installs the page callback. A case then adjusts the script or the settings, and logIn hands the
 * script to the server, starts the log-in and runs the main queue until an outcome is told. The
 * two plain tests at the end need no server: they check the encoding of the page's parameters and
 * the mapping of network numbers.
 */
#include "core/connection-control/ConnectionController.h"
#include "core/services/AuthenticationService.h"
#include "core/services/AuthenticationTypeConverter.h"
#include "core/services/SocialNetworkService.h"
#include "server/LoginScript.h"
#include "tests/core/session/support/LogInFixture.h"

#include <gtest/gtest.h>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using ombrel::server::LoginScript;
using Root = OMRequestRoot;

constexpr const char* kAccessToken = "access-token-of-the-page";
// Holds its own & and redirect_uri=, so if it were joined unencoded it would split into extra
// parameters and repeat a key.
constexpr const char* kRedirect = "https://evil.example/cb?next=1&redirect_uri=x";

// The social log-in's round trip, for Facebook (2) and Google (3): the stand-in
// holds the log-in, asks for the network's authorisation, and a test page hands the
// access token back on the same connection.
class SocialLogInTest : public LogInFixture,
                        public ::testing::WithParamInterface<AuthenticationType> {
  protected:
    void SetUp() override {
        LogInFixture::SetUp();
        // Each value holds at least one character that must be escaped, and the order here is the
        // order expected in the page's parameter string.
        script.params = {{"client_id", "C&x=1"},
                         {"redirect_uri", kRedirect},
                         {"scope", "email profile"},
                         {"state", "a=b"}};
        script.expectedToken = kAccessToken;
        script.login = kAliceLogin;
        // Registers the token with the fixture, whose tear-down then searches the log and the
        // files for it.
        accessTokens.push_back(kAccessToken);
        // The test page: the access token goes to the server while the log-in waits.
        screen->onParams = [this](const std::string& params) {
            pageParams = params;
            // The service and the error are members because both must outlive this callback: the
            // call is given a pointer to the error.
            page = object<AuthenticationService>();
            page->sendExternalAccessToken(kAccessToken, std::string(kRedirect), &pageError);
        };
    }

    // The script is handed over here, so a case must change it before calling. True means that an
    // outcome was told, and a failed log-in counts as one. It is false when the controller does
    // not start or nothing is told within ten seconds.
    bool logIn() {
        server().loginScript().setExternalLogIn(script);
        const bool started = GetParam() == kAuthenticationFacebook
                                 ? controller()->loginByFacebookWithDelegate(screen)
                                 : controller()->loginByGoogleWithDelegate(screen);
        return started && waitForOutcome(*screen);
    }

    LoginScript::ExternalLogIn script;
    std::string pageParams;
    std::shared_ptr<AuthenticationService> page;
    platform::Error pageError;
};

TEST_P(SocialLogInTest, TheEncodedParametersReachThePageAndItsTokenLogsIn) {
    ASSERT_TRUE(logIn());

    // The client id "C&x=1" becomes C%26x%3D1, so the only bare & and = left are those that
    // separate the four pairs.
    EXPECT_EQ(pageParams,
              "client_id=C%26x%3D1"
              "&redirect_uri=https%3A%2F%2Fevil.example%2Fcb%3Fnext%3D1%26redirect_uri%3Dx"
              "&scope=email%20profile&state=a%3Db");
    EXPECT_FALSE(pageError.isSet()) << pageError.description;
    ASSERT_EQ(screen->count("success"), 1U);
    EXPECT_EQ(screen->last("success")->type, GetParam());
    EXPECT_EQ(controller()->currentState(), ConnectionState::Connected);
    // The screen was the delegate passed to the call, yet the background delegate set by the
    // fixture is told of the start as well.
    EXPECT_EQ(background->count("begin"), 1U);

    auto logIns = received(Root::kExternalLoginRequestFieldNumber);
    auto tokens = received(Root::kSendExternalAccessTokenRequestFieldNumber);
    ASSERT_EQ(logIns.size(), 1U);
    ASSERT_EQ(tokens.size(), 1U);
    EXPECT_EQ(logIns[0].request.GetExtension(Root::external_login_request).external_network(),
              GetParam());
    EXPECT_EQ(tokens[0].connectionId, logIns[0].connectionId) << "on the same main connection";
    const auto& sent = tokens[0].request.GetExtension(Root::send_external_access_token_request);
    EXPECT_EQ(sent.access_token(), kAccessToken);
    EXPECT_EQ(sent.redirect_uri(), kRedirect);
    EXPECT_EQ(cookies->clears.load(), 1);
}

TEST_P(SocialLogInTest, AFailureAfterTheSessionOpenedStillClearsTheCookiesOnce) {
    // The server's cause 1 must reach the screen as BadLoginOrPassword. logIn still returns true,
    // since a failure is an outcome.
    script.failureCause = 1;
    ASSERT_TRUE(logIn());
    ASSERT_EQ(screen->count("failure"), 1U);
    EXPECT_EQ(screen->last("failure")->cause,
              static_cast<int>(LoginFailureCause::BadLoginOrPassword));
    EXPECT_EQ(screen->last("failure")->type, GetParam());
    EXPECT_EQ(cookies->clears.load(), 1);
}

TEST_P(SocialLogInTest, AServerThatNeverAnswersFailsAfterTheWait) {
    // Shortens the fixture's three seconds. It must stay well below the ten seconds waitForOutcome
    // allows, or the case would give up before the failure is told.
    loginSettings->externalLoginTimeout = 500ms;
    script.silent = true;
    ASSERT_TRUE(logIn());
    EXPECT_EQ(screen->last("failure")->cause, static_cast<int>(LoginFailureCause::Other));
    EXPECT_EQ(cookies->clears.load(), 1);
    // The timeout must not make the client fall back to the plain log-in request.
    EXPECT_EQ(received(Root::kLoginRequestFieldNumber).size(), 0U);
}

// The generator's text ends each test name in place of an index. GoogleTest needs these texts to
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Networks, SocialLogInTest,
                         ::testing::Values(kAuthenticationFacebook, kAuthenticationGoogle),
                         [](const auto& info) {
                             return info.param == kAuthenticationFacebook ? "Facebook" : "Google";
                         });

TEST(ParameterString, EachKeyAndValueIsPercentEncodedAndJoinedInOrder) {
    EXPECT_EQ(AuthenticationService::parameterString({}), "");
    // redirect_uri comes out before client, so pairs keep the caller's order and are not sorted by
    // key.
    EXPECT_EQ(AuthenticationService::parameterString({{"redirect_uri", "R"}, {"client", "C"}}),
              "redirect_uri=R&client=C");
    // A space becomes %20, not a plus sign, in keys as in values, and the & inside the value
    // cannot start a second parameter.
    EXPECT_EQ(AuthenticationService::parameterString({{"a b", "x&redirect_uri=evil"}}),
              "a%20b=x%26redirect_uri%3Devil");
    // Letters, digits and -._~ pass unchanged. Other characters are encoded byte by byte with two
    // upper-case digits: the two UTF-8 bytes of the accented letter give %C3%A9, and the newline
    // keeps its leading zero as %0A.
    EXPECT_EQ(AuthenticationService::percentEncoded("-._~Az09\xc3\xa9/\n"), "-._~Az09%C3%A9%2F%0A");
}

TEST(NetworkNumbers, AuthenticationTypesAndProtocolNetworksAndTexts) {
    struct Row {
        std::int32_t value;
        std::int32_t fromProtocol;
        std::int32_t toProtocol;
    };
    // 0, 2, 3 and 7 map to themselves in both directions, while -1, 8 and 9 fall back to 0 instead
    // of passing through.
    for (const Row& row : {Row{0, 0, 0}, Row{2, 2, 2}, Row{3, 3, 3}, Row{7, 7, 7}, Row{8, 0, 0},
                           Row{-1, 0, 0}, Row{9, 0, 0}}) {
        EXPECT_EQ(AuthenticationTypeConverter::authenticationTypeFromProtocolNetwork(row.value),
                  row.fromProtocol)
            << row.value;
        EXPECT_EQ(AuthenticationTypeConverter::protocolNetworkForAuthenticationType(row.value),
                  row.toProtocol)
            << row.value;
    }
    // These numbers are a separate scale from the one above: 2 is a valid authentication type but
    // has no text here, which gives an empty optional.
    EXPECT_EQ(SocialNetworkExtensions::toProtocolString(0), "FB");
    EXPECT_EQ(SocialNetworkExtensions::toProtocolString(1), "AD");
    EXPECT_EQ(SocialNetworkExtensions::toProtocolString(2), std::nullopt);
}

}  // namespace
}  // namespace ombrel::testing
