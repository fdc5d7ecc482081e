// The mail-availability check through MessagingService, the pipeline and the real
// handler, against the stand-in server: what goes out on which connection, and how
// each outcome reaches the caller.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ValueResults.h"
#include "core/services/MessagingService.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/support/CoreFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
using ombrel::server::RequestAction;

// The extension's field number is the key for this kind of request both in the journal of what
// arrived and in the script of how to answer.
constexpr int kMailCheck = OMRequestRoot::kCheckMailAvailabilityRequestFieldNumber;

// Builds a new request each time, so that each one submitted has an identifier of its own.
std::shared_ptr<CheckMailAvailabilityRequest> mailCheck(const std::string& mail) {
    auto request = std::make_shared<CheckMailAvailabilityRequest>();
    request->mail = mail;
    return request;
}

class MessagingServiceTest : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        service = object<MessagingService>();
    }

    // Checks `mail` and waits for the outcome.
    const RecordingRequestDelegate::Outcome& check(const std::string& mail) {
        // The count is taken before the request goes out, so an outcome counts however early it
        // arrives. On a second check in the same test it is 1, and the wait ends at 2.
        const std::size_t before = delegate->count();
        service->processAsyncRequest(mailCheck(mail), delegate);
        // A fatal assertion cannot be used here, since it needs a function that returns void.
        EXPECT_TRUE(runUntil([&] { return delegate->count() > before; }));
        return delegate->last();
    }

    std::shared_ptr<MessagingService> service;
    // The test framework builds a new fixture for each test, so the count starts at 0 each time,
    // while all checks within one test add to the same list.
    std::shared_ptr<RecordingRequestDelegate> delegate =
        std::make_shared<RecordingRequestDelegate>();
};

TEST_F(MessagingServiceTest, TheMailCheckGoesOutOnAOneShotConnectionClosedAfterIt) {
    const auto& outcome = check("carol@example.org");
    // The streamed message is evaluated only when the assertion fails, so the error is not
    // dereferenced on success.
    ASSERT_TRUE(outcome.succeeded()) << outcome.error->description;

    auto checks = server().journal().entriesOfKind(kMailCheck);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].request.GetExtension(OMRequestRoot::check_mail_availability_request).mail(),
              "carol@example.org");
    // The id is kept for the comparison with the second check's connection below.
    const std::uint64_t connection = checks[0].connectionId;
    // The close happens on the server's side in its own time, so it is waited for and not just
    // looked up.
    EXPECT_TRUE(server().journal().waitUntilClosed(connection)) << "closed after the request";
    // Every journal entry is counted, not just the mail checks: a log-in or version check sent
    // over the same connection would make this 2.
    std::size_t onThatConnection = 0;
    for (const auto& entry : server().journal().entries()) {
        onThatConnection += entry.connectionId == connection ? 1 : 0;
    }
    EXPECT_EQ(onThatConnection, 1u) << "a connection of its own";

    check("dave@example.org");
    auto both = server().journal().entriesOfKind(kMailCheck);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[1].connectionId, connection) << "each check has a new connection";
}

TEST_F(MessagingServiceTest, AnswersYesForAFreeAddressAndNoForATakenOneOrAnAbsentField) {
    struct Case {
        const char* mail;
        bool bareAnswer;  // the stand-in leaves the field out
        bool available;
    };
    // The first and last rows ask about the same free address, so the changed answer can come only
    // from the missing field. An absent field counts as not available. The scripted row stands
    // last, and the rows before it get the ordinary answer.
    for (const Case& row : {Case{"carol@example.org", false, true}, Case{kAliceLogin, false, false},
                            Case{"carol@example.org", true, false}}) {
        if (row.bareAnswer) {
            RequestAction bare;
            bare.kind = RequestAction::Kind::Bare;
            bare.times = 1;
            server().script().set(kMailCheck, bare);
        }
        const auto& outcome = check(row.mail);
        ASSERT_TRUE(outcome.succeeded()) << row.mail << ": " << outcome.error->description;
        EXPECT_TRUE(outcome.onMainThread) << row.mail;
        EXPECT_EQ(outcome.identifier.requestType(), "CheckMailAvailability");
        // The recorded outcome is not typed by class, so it is asked for as a BooleanResult and
        // checked before its value is read.
        auto result = outcome.resultAs<BooleanResult>();
        ASSERT_TRUE(result) << row.mail;
        EXPECT_EQ(result->value, row.available) << row.mail;
    }
}

TEST_F(MessagingServiceTest, AScriptedErrorIsAFailure130CarryingTheServersError) {
    RequestAction refuse;
    refuse.kind = RequestAction::Kind::Error;
    // The cause is set on the server's side and read back from the caller's error at the end, so
    // the whole message has to survive the way through the handler.
    refuse.error.MutableExtension(OMResponseRoot::invalid_email_error_response)
        ->set_cause(OMInvalidEmailError::CAUSE_2);
    server().script().set(kMailCheck, refuse);

    const auto& outcome = check("carol@example.org");
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_FALSE(outcome.result) << "the error alone";
    // The failure has two layers: the client's own domain and code, and inside it the error
    // message the server sent, which ServerResponseError takes out again.
    EXPECT_TRUE(outcome.error->is(RequestErrorDomain, RequestError::Rejected));
    auto serverError = ServerResponseError::serverError(*outcome.error);
    ASSERT_TRUE(serverError);
    ASSERT_TRUE(serverError->HasExtension(OMResponseRoot::invalid_email_error_response));
    EXPECT_EQ(serverError->GetExtension(OMResponseRoot::invalid_email_error_response).cause(),
              OMInvalidEmailError::CAUSE_2);
}

TEST_F(MessagingServiceTest, SilenceIsAFailure128AfterTheWait) {
    // The wait is shortened before the request is sent, so the test need not sit through the usual
    // one.
    setResponseTimeout(300ms);
    RequestAction silence;
    silence.kind = RequestAction::Kind::Silence;
    server().script().set(kMailCheck, silence);

    const auto& outcome = check("carol@example.org");
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(outcome.error->is(RequestErrorDomain, RequestError::NoResponse))
        << outcome.error->domain << " " << outcome.error->code;
}

TEST_F(MessagingServiceTest, ARequestCancelledBeforeItsTurnFailsWith130AndSendsNothing) {
    // The first check holds the service's queue while the second waits its turn.
    RequestAction slow;
    slow.kind = RequestAction::Kind::Delay;
    // The delay leaves time to submit and cancel the second request while the first is still
    // unanswered.
    slow.delay = 400ms;
    server().script().set(kMailCheck, slow);

    auto first = mailCheck("carol@example.org");
    auto second = mailCheck("dave@example.org");
    KTRequestIdentifier earlier = service->processAsyncRequest(first, delegate);
    KTRequestIdentifier cancelled = service->processAsyncRequest(second, delegate);
    // The identifier alone is enough to cancel, without going back to the service.
    cancelled.cancelRequest();
    EXPECT_EQ(cancelled.requestType(), "CheckMailAvailability");
    // Identifiers rise in the order of submission.
    EXPECT_GT(cancelled.requestId(), earlier.requestId());

    // A cancelled request still reports to its delegate, so two outcomes are due. The cancelled
    // one stands second in the list, after the answer to the first request.
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 2; }));
    EXPECT_TRUE(delegate->outcomes()[0].succeeded());
    const auto& outcome = delegate->outcomes()[1];
    // The request knows its identifier too, which ties this outcome to the second request and not
    // just to its place in the list.
    EXPECT_EQ(outcome.identifier, second->requestIdentifier());
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(outcome.error->is(RequestErrorDomain, RequestError::Cancelled));
    // This tells a cancellation from a refusal by the server, whose error does carry the server's
    // message.
    EXPECT_FALSE(ServerResponseError::serverError(*outcome.error)) << "no server said so";

    auto checks = server().journal().entriesOfKind(kMailCheck);
    // Both outcomes are in by now, so the journal is read without waiting.
    ASSERT_EQ(checks.size(), 1u) << "the stand-in received only the first";
    EXPECT_EQ(checks[0].request.GetExtension(OMRequestRoot::check_mail_availability_request).mail(),
              "carol@example.org");
}

TEST_F(MessagingServiceTest, TheSynchronousFormAnswersTheResultInItsOwnClass) {
    platform::Error error;
    // The blocking form returns the result and reports failure through the error pointer. The
    // address is taken, so the result is present and its value is false: a negative answer is not
    // a failure.
    auto result = service->processBaseRequest<BooleanResult>(mailCheck(kBobLogin), &error);
    ASSERT_TRUE(result) << error.description;
    EXPECT_FALSE(result->value);

    // This type shares only the base class with the real answer, so the cast inside the call
    // cannot succeed.
    struct OtherResult : ResponseBase {};
    platform::Error wrongClass;
    // The same request as above now gives null, with an error that says the answer was of another
    // class.
    EXPECT_FALSE(service->processBaseRequest<OtherResult>(mailCheck(kBobLogin), &wrongClass));
    EXPECT_TRUE(wrongClass.is(RequestErrorDomain, RequestError::UnexpectedResponse));
}

TEST_F(MessagingServiceTest, EachServiceGetsAnExecutorOfItsOwnAndSwallowsItsOwnOutcomes) {
    // Asking for the service again gives a second object, so queues are kept per object and not
    // per class.
    auto other = object<MessagingService>();
    EXPECT_NE(other, service);
    EXPECT_NE(other->executor, service->executor);

    // Passing itself as the delegate: the empty callbacks take the outcome.
    service->processAsyncRequest(mailCheck("carol@example.org"), service);
    // The service keeps no record of outcomes, so the journal is what shows that the request went
    // out.
    ASSERT_TRUE(server().journal().waitForKind(kMailCheck, 1));
    // Nothing can be asserted about a swallowed outcome. The loop runs on a while so that it can
    // be delivered to the service's own callbacks.
    runFor(100ms);
}

}  // namespace
}  // namespace ombrel::testing
