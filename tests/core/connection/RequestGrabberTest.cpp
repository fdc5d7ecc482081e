// One request at a time through the grabber and the session against a scripted
// loopback peer: matching by message id, the time-out, unexpected and error
// responses, one-way requests, and a close while requests wait.
#include "core/connection/ConnectionErrors.h"
#include "core/connection/client/MessageExtensions.h"
#include "core/connection/client/ProtobufClient.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/connection/sessions/RequestGrabber.h"
#include "core/connection/sessions/Session.h"
#include "envelope/ClientError.pb.h"
#include "platform/log/Log.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "tests/core/connection/support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Gives a new message on each call. The tests compare ids between requests, so keep the returned
// pointer wherever messageId() is needed later; a second call would give a different request.
std::shared_ptr<const OMRequest> versionRequest() {
    return MessageExtensions::toRequest(OMCheckVersionRequest::defaultInstance(),
                                        OMRequestRoot::checkVersionRequest());
}

// The host text marks the answer: the payload does not hold the message id, so a test that must
// tell one answer from another gives each its own host and reads it back.
std::shared_ptr<const OMClientMessageUp> versionAnswer(std::int32_t messageId,
                                                       const std::string& host) {
    auto payload = OMVersionCheckedResponse::builder().setSessionManagerPublicAddress(host).build();
    return testpeer::response(messageId, OMResponseRoot::versionCheckedResponse(), *payload);
}

// Each test gets its own peer, client and connection. The client side is driven through a grabber
// or a session, while `server` plays the other end by hand: it reads requests and decides what to
// send back, and when.
class RequestGrabberTest : public testing::Test {
  protected:
    // A fatal assertion here keeps the test body from running, so the tests use `server` without
    // checking it again.
    void SetUp() override {
        ConnectionConfiguration configuration;
        configuration.host = "127.0.0.1";
        // The port is read from the peer, which as a member exists before SetUp runs, so no fixed
        // port has to be free on the machine.
        configuration.port = peer.port();
        configuration.connectionTimeout = 5s;
        platform::Error error;
        client->connect(configuration, &error);
        // An empty domain is how these tests recognise "no error".
        ASSERT_TRUE(error.domain.empty()) << error.description;
        server = peer.nextConnection();
        ASSERT_TRUE(server);
    }

    // Members go in reverse order: the connection and the client are released before the peer they
    // talk to.
    testpeer::ScriptedPeer peer;
    std::shared_ptr<ProtobufClient> client = ProtobufClient::create();
    std::shared_ptr<testpeer::PeerConnection> server;
};

// Eight threads wait on one client while the peer holds back its answers until it has read all
// eight requests. Matching by arrival order instead of by id would hand nearly every thread the
// wrong text.
TEST_F(RequestGrabberTest, RequestsInFlightAreMatchedByIdWhateverTheOrderOfTheAnswers) {
    constexpr int kRequests = 8;
    std::vector<std::shared_ptr<const OMRequest>> requests;
    std::vector<std::future<std::shared_ptr<const OMVersionCheckedResponse>>> answers;
    std::vector<std::unique_ptr<RequestGrabber>> grabbers;
    for (int index = 0; index < kRequests; ++index) {
        // Both vectors are filled before the first thread starts, because the tasks index into
        // them by reference and a push_back could move the elements under them.
        requests.push_back(versionRequest());
        grabbers.push_back(std::make_unique<RequestGrabber>(client));
    }
    for (int index = 0; index < kRequests; ++index) {
        // The index is captured by value since the loop goes on changing it. The async policy
        // matters too: a deferred task would start only at get(), and the peer would find no
        // request to read.
        answers.push_back(std::async(std::launch::async, [&, index] {
            platform::Error error;
            auto payload = grabbers[index]->sendAndExpect(
                *requests[index], OMResponseRoot::versionCheckedResponse(), 30s, &error);
            EXPECT_TRUE(error.domain.empty()) << error.domain << " " << error.code;
            return payload;
        }));
    }
    std::vector<std::int32_t> received;
    for (int index = 0; index < kRequests; ++index) {
        auto request = server->nextRequest();
        ASSERT_TRUE(request);
        // The threads race to send, so this is arrival order and need not follow the index.
        received.push_back(request->messageId());
    }
    // Answered last first, each with a text naming its own id.
    for (auto it = received.rbegin(); it != received.rend(); ++it) {
        server->send(*versionAnswer(*it, "host-" + std::to_string(*it)));
    }
    for (int index = 0; index < kRequests; ++index) {
        auto payload = answers[index].get();
        ASSERT_TRUE(payload);
        // Checked against the request at the same index: if its id is 12, only "host-12" will do.
        EXPECT_EQ(payload->sessionManagerPublicAddress(),
                  "host-" + std::to_string(requests[index]->messageId()));
    }
    // No collector may stay behind on the client once its request has ended.
    EXPECT_EQ(client->collectorCount(), 0u);
}

TEST_F(RequestGrabberTest, ASecondOrLateAnswerIsDroppedWithALogLine) {
    platform::log::ScopedCapture logged;
    // Polls, because the log line is not written by this thread: up to 500 rounds of 10 ms, about
    // 5 s, then one last look decides the result.
    auto dropped = [&logged](std::int32_t id) {
        const std::string line = "Dropped response " + std::to_string(id);
        for (int i = 0; i < 500 && !logged.sink().contains(line); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        return logged.sink().contains(line);
    };
    // Starts a request on another thread and returns its id with the pending answer, but not
    // before the peer has read it. The task holds its own pointer to the request, as the local one
    // is gone when the lambda returns.
    auto ask = [this](std::chrono::milliseconds timeout) {
        auto request = versionRequest();
        auto answer = std::async(std::launch::async, [this, request, timeout] {
            platform::Error error;
            return RequestGrabber(client).sendAndExpect(
                *request, OMResponseRoot::versionCheckedResponse(), timeout, &error);
        });
        // An ASSERT would not compile here, since it returns without a value and this lambda
        // returns a pair.
        EXPECT_TRUE(server->nextRequest());
        return std::pair{request->messageId(), std::move(answer)};
    };

    // Answered twice: the first answer is the outcome, the second goes nowhere.
    auto [twice, first] = ask(30s);
    server->send(*versionAnswer(twice, "first"));
    auto payload = first.get();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->sessionManagerPublicAddress(), "first");
    // Sent only after get() has returned, so the two answers cannot compete to be the outcome.
    server->send(*versionAnswer(twice, "second"));
    EXPECT_TRUE(dropped(twice));

    // Answered after the time-out: the request has failed already.
    auto [late, timedOut] = ask(100ms);
    // Nothing has been sent yet, so get() returns when the 100 ms are over, and the answer below
    // is certain to be late.
    EXPECT_FALSE(timedOut.get());
    server->send(*versionAnswer(late, "late"));
    EXPECT_TRUE(dropped(late));

    // Neither answer reaches the next request.
    auto [next, answered] = ask(30s);
    server->send(*versionAnswer(next, "next"));
    payload = answered.get();
    ASSERT_TRUE(payload);
    // Had an old answer been kept for the next request, the text would be "second" or "late".
    EXPECT_EQ(payload->sessionManagerPublicAddress(), "next");
    EXPECT_EQ(client->collectorCount(), 0u);
}

// Each row is one full exchange on the same connection; only the peer's reaction differs.
TEST_F(RequestGrabberTest, AnswerDecidesTheOutcome) {
    auto notFound = OMNotFoundError::builder().setMessage("no such user").build();
    struct Case {
        const char* name;
        // A function rather than a ready message, because the id to answer is known only when the
        // request arrives. Null means that the peer stays silent.
        std::function<std::shared_ptr<const OMClientMessageUp>(std::int32_t)> answer;
        int expectedCode;  // 0: success
    };
    const Case cases[] = {
        {"expected payload", [](std::int32_t id) { return versionAnswer(id, "h"); }, 0},
        {"other payload", [](std::int32_t id) { return testpeer::acknowledgement(id); }, 129},
        {"error response",
         [&](std::int32_t id) {
             return testpeer::errorResponse(id, OMResponseRoot::notFoundErrorResponse(), *notFound);
         },
         130},
        {"answer to another request", [](std::int32_t id) { return versionAnswer(id + 1000, "h"); },
         128},
        {"no answer", nullptr, 128},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        RequestGrabber grabber(client);
        auto request = versionRequest();
        auto outcome = std::async(std::launch::async, [&] {
            platform::Error error;
            // The two rows expecting 128 use up this time-out in full. In the row with id + 1000
            // an answer does arrive, but it belongs to no waiting request and so does not end the
            // wait.
            auto payload = grabber.sendAndExpect(*request, OMResponseRoot::versionCheckedResponse(),
                                                 300ms, &error);
            return std::make_pair(payload, error);
        });
        auto sent = server->nextRequest();
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->messageId(), request->messageId());
        if (row.answer) {
            server->send(*row.answer(sent->messageId()));
        }
        auto [payload, error] = outcome.get();
        if (row.expectedCode == 0) {
            EXPECT_TRUE(payload);
            EXPECT_TRUE(error.domain.empty());
        } else {
            EXPECT_FALSE(payload);
            EXPECT_TRUE(error.is(RequestErrorDomain, row.expectedCode))
                << error.domain << " " << error.code;
        }
        // With 130 the error also carries the server's own message, so the caller can read the
        // typed extension and its text.
        if (row.expectedCode == 130) {
            auto serverError = ServerResponseError::serverError(error);
            ASSERT_TRUE(serverError);
            ASSERT_NE(serverError->getFirstExtension(), nullptr);
            EXPECT_EQ(serverError->getExtension(OMResponseRoot::notFoundErrorResponse()).message(),
                      "no such user");
        }
        // Holds for the failing rows as well: a time-out or an error must leave no collector
        // behind either.
        EXPECT_EQ(client->collectorCount(), 0u);
    }
}

// The session's request() has no payload to return, so the error alone tells how it went: empty
// after an acknowledgement, 130 after an error response.
TEST_F(RequestGrabberTest, OneWayRequestWaitsOnlyForTheAcknowledgement) {
    // The session takes over the grabber, while the client stays shared with the fixture.
    Session session(client, std::make_unique<RequestGrabber>(client), false, 5s);
    auto acknowledged = std::async(std::launch::async, [&] {
        platform::Error error;
        session.request(*versionRequest(), &error);
        return error;
    });
    auto sent = server->nextRequest();
    ASSERT_TRUE(sent);
    server->send(*testpeer::acknowledgement(sent->messageId()));
    EXPECT_TRUE(acknowledged.get().domain.empty());

    auto refused = std::async(std::launch::async, [&] {
        platform::Error error;
        session.request(*versionRequest(), &error);
        return error;
    });
    sent = server->nextRequest();
    ASSERT_TRUE(sent);
    auto notFound = OMNotFoundError::builder().setMessage("x").build();
    server->send(*testpeer::errorResponse(sent->messageId(),
                                          OMResponseRoot::notFoundErrorResponse(), *notFound));
    EXPECT_TRUE(refused.get().is(RequestErrorDomain, 130));
    // A refused request is the failure of that request alone; the session stays open.
    EXPECT_FALSE(session.isClosed());
}

TEST_F(RequestGrabberTest, PeerCloseFailsEveryWaitingRequestAtOnce) {
    std::vector<std::future<platform::Error>> waits;
    for (int index = 0; index < 4; ++index) {
        waits.push_back(std::async(std::launch::async, [&] {
            RequestGrabber grabber(client);
            platform::Error error;
            grabber.send(*versionRequest(), 120s, &error);
            return error;
        }));
    }
    // All four must have reached the peer before it closes. Otherwise a slow thread would send on
    // a dead connection, which is the separate case at the end.
    for (int index = 0; index < 4; ++index) {
        ASSERT_TRUE(server->nextRequest());
    }
    server->close();
    for (auto& wait : waits) {
        // Long before the time-out.
        ASSERT_EQ(wait.wait_for(60s), std::future_status::ready);
        // A silent peer also ends in 128, so the code alone does not show that the close ended the
        // wait. The 60 s limit against the 120 s time-out does.
        EXPECT_TRUE(wait.get().is(RequestErrorDomain, 128));
    }
    EXPECT_EQ(client->collectorCount(), 0u);

    // And a request on the dead connection fails at once too.
    RequestGrabber grabber(client);
    platform::Error error;
    grabber.send(*versionRequest(), 120s, &error);
    EXPECT_TRUE(error.is(RequestErrorDomain, 128));
}

}  // namespace
