// The account operations through AccountService and their handlers, against the
// stand-in: the anonymous ones each on a one-shot connection of its own, the
// password change on the main session; and the background-session requests.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/connection/sessions/SessionStore.h"
#include "core/requests/AccountResults.h"
#include "core/requests/ValueResults.h"
#include "core/services/AccountService.h"
#include "core/services/BackgroundService.h"
#include "requests/Request.pb.h"
#include "tests/core/support/CoreFixture.h"
#include "tests/server/TestClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using ombrel::testing::RecordingRequestDelegate;
using ombrel::testing::TestClient;
using Root = OMRequestRoot;

// This address is free until createCarol registers it, unlike those of the accounts the fixture
// already has.
constexpr const char* kCarolLogin = "carol@example.org";

// A loopback port that nothing listens on.
std::uint16_t closedPort() {
    // The socket is only bound and never listens. Binding is just a way to have the system name a
    // free port, which is given back on closing.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which asks the system to choose one. The name
    // lookup after the bind then writes the chosen port into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A variable and not a constant, because getsockname also writes the length back.
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    // The port is stored in network byte order. Port 8080 is 0x1F90, which a little-endian machine
    // would read as 0x901F, or 36895, without the conversion.
    return ntohs(address.sin_port);
}

class AccountHandlersTest : public ombrel::testing::CoreFixture {
  protected:
    // Waits for the delegate's next outcome.
    const RecordingRequestDelegate::Outcome& nextOutcome() {
        // The count is taken after the operation was started, so this relies on the outcome being
        // delivered only while runUntil turns the loop. Call it once for each operation, with no
        // other run of the loop in between.
        const std::size_t before = delegate->count();
        EXPECT_TRUE(runUntil([&] { return delegate->count() > before; }));
        return delegate->last();
    }

    // Takes the plain password and sends its digest, while logIn is given the plain text. A fatal
    // failure here ends only this helper and not the test that called it.
    void createCarol(const std::string& password) {
        object<AccountService>()->createAccount(kCarolLogin, TestClient::sha1(password), "Carol",
                                                "C", "carol", "FR", "Paris", "", "", delegate);
        const auto& created = nextOutcome();
        ASSERT_TRUE(created.succeeded()) << created.error->description;
        // Checked first, because the next line dereferences the result.
        ASSERT_TRUE(created.resultAs<BooleanResult>());
        EXPECT_TRUE(created.resultAs<BooleanResult>()->value);
    }

    // The server's error message that a failure carries, or none.
    static std::shared_ptr<const OMErrorResponse> serverError(
        const RecordingRequestDelegate::Outcome& outcome) {
        // A success has no error to look into and gives null, so the helper can be called on
        // either kind of outcome.
        return outcome.error ? ServerResponseError::serverError(*outcome.error) : nullptr;
    }

    std::shared_ptr<RecordingRequestDelegate> delegate =
        std::make_shared<RecordingRequestDelegate>();
};

TEST_F(AccountHandlersTest, ANewAccountTakesItsAddressAndLogsInOnTheMainSession) {
    createCarol("carol-password");

    // The same question would have been answered with true before the registration.
    object<AccountService>()->checkMail(kCarolLogin, delegate);
    const auto& check = nextOutcome();
    ASSERT_TRUE(check.succeeded());
    EXPECT_FALSE(check.resultAs<BooleanResult>()->value) << "the address is taken now";

    platform::Error error;
    // The account was made with a digest and the log-in gets the plain text, so success shows that
    // both lead to the same stored password.
    EXPECT_TRUE(logIn(kCarolLogin, "carol-password", &error)) << error.description;

    // Each anonymous operation went over a connection of its own, closed after it.
    const auto& journal = server().journal();
    auto registered = journal.entriesOfKind(Root::kRegisterUserRequestFieldNumber);
    auto checked = journal.entriesOfKind(Root::kCheckMailAvailabilityRequestFieldNumber);
    auto loggedIn = journal.entriesOfKind(Root::kLoginRequestFieldNumber);
    // The sizes are fatal checks, since the first entry of each list is read below.
    ASSERT_EQ(registered.size(), 1U);
    ASSERT_EQ(checked.size(), 1U);
    ASSERT_EQ(loggedIn.size(), 1U);
    EXPECT_NE(registered[0].connectionId, checked[0].connectionId);
    EXPECT_NE(registered[0].connectionId, loggedIn[0].connectionId);
    EXPECT_TRUE(journal.waitUntilClosed(registered[0].connectionId));
    EXPECT_TRUE(journal.waitUntilClosed(checked[0].connectionId));
    // Unlike the two waits above, this looks at the present state. Coming after them, it compares
    // the main connection with ones already known to be closed.
    EXPECT_TRUE(journal.isOpen(loggedIn[0].connectionId)) << "the main connection stays";

    // A reference into the journal entry, so the list has to stay alive while it is used.
    const auto& sent = registered[0].request.GetExtension(Root::register_user_request);
    EXPECT_EQ(sent.password(), TestClient::sha1("carol-password")) << "the digest, unchanged";
    EXPECT_EQ(sent.device_type(), 4);
    EXPECT_FALSE(sent.locale().empty());
    EXPECT_FALSE(sent.timezone().empty());
    // The field is left out of the message altogether and not sent blank.
    EXPECT_FALSE(sent.has_phone_number());
}

TEST_F(AccountHandlersTest, APasswordChangeChecksTheOldDigestAndLetsTheNewOneLogIn) {
    createCarol("old-password");
    platform::Error error;
    // The change travels on the main session, so one has to be running first.
    ASSERT_TRUE(logIn(kCarolLogin, "old-password", &error)) << error.description;

    auto accounts = object<AccountService>();
    // The old digest does not match. That the next attempt still succeeds with the real old one
    // shows that this refusal changed nothing.
    accounts->updatePassword(TestClient::sha1("wrong-password"), TestClient::sha1("new-password"),
                             delegate);
    const auto& refused = nextOutcome();
    ASSERT_FALSE(refused.succeeded());
    EXPECT_TRUE(refused.error->is(RequestErrorDomain, RequestError::Rejected));

    accounts->updatePassword(TestClient::sha1("old-password"), TestClient::sha1("new-password"),
                             delegate);
    const auto& changed = nextOutcome();
    ASSERT_TRUE(changed.succeeded()) << changed.error->description;
    const auto change = server().journal().entriesOfKind(Root::kChangePasswordRequestFieldNumber);
    // Both attempts are in the journal, so the wrong digest was refused by the server and not held
    // back on the client. The second entry is the accepted one.
    ASSERT_EQ(change.size(), 2U);
    EXPECT_TRUE(server().journal().isOpen(change[1].connectionId)) << "on the main session";

    // The session has to end before each log-in, so that the password is really checked again and
    // a running session is not simply used.
    object<SessionStore>()->endSession();
    // The old password has to stop working, or the change would only have added a second one.
    EXPECT_FALSE(logIn(kCarolLogin, "old-password", &error));
    object<SessionStore>()->endSession();
    EXPECT_TRUE(logIn(kCarolLogin, "new-password", &error)) << error.description;
}

TEST_F(AccountHandlersTest, AnInvalidAddressIsRefusedWithTheServersInvalidEmailError) {
    auto accounts = object<AccountService>();
    // The operations are kept as closures, so that one loop can put the same checks to each of
    // them.
    const std::function<void()> operations[] = {
        [&] {
            accounts->createAccount("not an address", TestClient::sha1("pw"), "", "", "", "", "",
                                    "", "", delegate);
        },
        [&] { accounts->resetPassword("not an address", delegate); },
        [&] { accounts->resendActivationMail("@nowhere", delegate); },
    };
    for (const auto& operation : operations) {
        // One operation at a time, since the wait takes the next outcome for the one just started.
        operation();
        const auto& outcome = nextOutcome();
        ASSERT_FALSE(outcome.succeeded());
        EXPECT_TRUE(outcome.error->is(RequestErrorDomain, RequestError::Rejected));
        // A refusal alone would not say why. The message inside has to name the address as the
        // cause.
        auto carried = serverError(outcome);
        ASSERT_TRUE(carried);
        EXPECT_TRUE(carried->HasExtension(OMResponseRoot::invalid_email_error_response));
    }
    // The refusal comes before any mail is sent, for the reset and the activation alike.
    EXPECT_TRUE(server().sentMails().empty());
}

TEST_F(AccountHandlersTest, ResetAndActivationMailsGoToTheAddressOnOneShotConnections) {
    auto accounts = object<AccountService>();
    accounts->resetPassword(kAliceLogin, delegate);
    // Waiting for each answer before the next request fixes the order of the mails, which the
    // indexes below depend on.
    ASSERT_TRUE(nextOutcome().succeeded());
    accounts->resendActivationMail(kBobLogin, delegate);
    ASSERT_TRUE(nextOutcome().succeeded());

    const auto mails = server().sentMails();
    ASSERT_EQ(mails.size(), 2U);
    EXPECT_EQ(mails[0].kind, ombrel::server::SentMail::Kind::PasswordReset);
    EXPECT_EQ(mails[0].address, kAliceLogin);
    EXPECT_EQ(mails[1].kind, ombrel::server::SentMail::Kind::Activation);
    EXPECT_EQ(mails[1].address, kBobLogin);
    // Nobody has logged in during this test, so the server's total is just the two requests, with
    // a connection each.
    EXPECT_EQ(server().journal().connectionCount(), 2U);
}

TEST_F(AccountHandlersTest, WithTheDefaultServerUnreachableEachFailsAndNothingIsSent) {
    object<SessionStore>()->setDefaultHostAddress("127.0.0.1", closedPort());
    auto accounts = object<AccountService>();
    const std::function<void()> operations[] = {
        [&] {
            accounts->createAccount(kCarolLogin, TestClient::sha1("pw"), "", "", "", "", "", "", "",
                                    delegate);
        },
        [&] { accounts->checkMail(kCarolLogin, delegate); },
        [&] { accounts->resetPassword(kAliceLogin, delegate); },
        [&] { accounts->resendActivationMail(kAliceLogin, delegate); },
    };
    for (const auto& operation : operations) {
        operation();
        const auto& outcome = nextOutcome();
        ASSERT_FALSE(outcome.succeeded());
        // An unreachable server is reported in the connection domain, a refusal in the request
        // domain, so a caller can tell the two apart by the domain alone.
        EXPECT_EQ(outcome.error->domain, ConnectionErrorDomain) << outcome.error->description;
    }
    EXPECT_TRUE(server().journal().entries().empty());
}

TEST_F(AccountHandlersTest, BackgroundSessionsAndTheReferralProgramme) {
    platform::Error error;
    ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    auto background = object<BackgroundService>();
    // Without a token the three calls do nothing and report nothing, so the journal is the only
    // place to see it.
    background->enterBackgroundSession(std::nullopt, 1);
    background->refreshBackgroundSession(std::nullopt);
    background->exitBackgroundSession(std::nullopt);
    // The version check, the log-in and its presence update.
    EXPECT_EQ(server().journal().entries().size(), 3U) << "only the log-in: no token, no request";

    // The token is raw bytes and not text. The length is given so that a zero byte, if one were
    // put in, would not cut it short.
    const std::string token("\x0a\x1b\x2c\x3d", 4);
    background->enterBackgroundSession(token, 3);
    background->refreshBackgroundSession(token);
    background->exitBackgroundSession(token);
    // The session has been exited, so this second refresh names one that no longer exists.
    background->refreshBackgroundSession(token);
    // These calls have no delegate, so a failure shows only in the log.
    EXPECT_TRUE(log().contains("RefreshBackgroundSessionRequest")) << "the last one is refused";

    const auto& journal = server().journal();
    auto entered = journal.entriesOfKind(Root::kEnterBackgroundSessionRequestFieldNumber);
    auto refreshed = journal.entriesOfKind(Root::kRefreshBackgroundSessionRequestFieldNumber);
    ASSERT_EQ(entered.size(), 1U);
    // Both refreshes reached the server, the refused one included, so the client does not itself
    // remember that the session has ended.
    ASSERT_EQ(refreshed.size(), 2U);
    // The 3 given with the token. The earlier call with 1 had no token and left no entry.
    EXPECT_EQ(
        entered[0].request.GetExtension(Root::enter_background_session_request).badge_number(), 3);
    EXPECT_NE(refreshed[0].connectionId, entered[0].connectionId) << "a one-shot connection";

    object<AccountService>()->loadReferralProgramWithDelegate(delegate);
    const auto& loaded = nextOutcome();
    ASSERT_TRUE(loaded.succeeded());
    ASSERT_TRUE(loaded.resultAs<ReferralProgramResult>());
    // Having sent no invitations is an ordinary result with a count of 0 and not a failure.
    EXPECT_EQ(loaded.resultAs<ReferralProgramResult>()->sentInvitations, 0);
}

}  // namespace
