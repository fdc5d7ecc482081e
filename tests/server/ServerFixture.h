/*
 * Gives each test its own server in the test process, with the accounts of Alice and Bob, and
 * makes clients for it. SetUp() lets the system pick the ports and calls startServer(), which
 * builds the accounts as JSON, loads them into a store and hands that store to the server. Tests
 * then use connect() for an anonymous client or loggedIn() for one that is ready to receive
 * pushes. startServer() reads settings, hashIterations and media, so changes to them must come
 * before it.
 */
#pragma once

#include "server/AccountStore.h"
#include "server/SessionServer.h"
#include "tests/server/TestClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ombrel::testing {

// A server on loopback with two accounts, every port chosen by the system.
class ServerFixture : public ::testing::Test {
  protected:
    static constexpr const char* kAliceLogin = "alice@example.org";
    static constexpr const char* kAlicePassword = "alice-password";
    static constexpr const char* kBobLogin = "bob@example.org";
    static constexpr const char* kBobPassword = "bob-password";

    void SetUp() override {
        settings.port = 0;
        settings.conferencePortFirst = 0;
        settings.conferencePortLast = 0;
        startServer();
    }

    void startServer() {
        // Hashes the SHA-1 digest of the password, not its text, because TestClient::logIn() sends
        // that digest.
        auto hash = [this](const char* password) {
            return ombrel::server::AccountStore::hashForClientPassword(TestClient::sha1(password),
                                                                       hashIterations);
        };
        std::string json =
            std::string(R"({"accounts": [)") + R"({"login": "alice@example.org", "id": ")" +
            kAliceId +
            R"(", "firstName": "Alice", "lastName": "A", "nickname": "alice", "password": ")" +
            hash(kAlicePassword) + R"("},)" + R"({"login": "bob@example.org", "id": ")" + kBobId +
            R"(", "firstName": "Bob", "lastName": "B", "nickname": "bob", "password": ")" +
            hash(kBobPassword) + R"("}]})";
        platform::Error error;
        auto accounts = ombrel::server::AccountStore::fromJson(json, &error);
        // A fatal failure here leaves startServer() and, since SetUp() ends with that call, makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(accounts) << error.description;
        // The ids are read before the store is moved into the server; afterwards `accounts` must
        // not be used.
        aliceId = accounts->findByLogin(kAliceLogin)->userId;
        bobId = accounts->findByLogin(kBobLogin)->userId;
        server =
            std::make_unique<ombrel::server::SessionServer>(settings, std::move(*accounts), media);
        ASSERT_TRUE(server->start(&error)) << error.description;
    }

    // Does not check the connection: a client that failed to connect returns no response to its
    // requests.
    std::unique_ptr<TestClient> connect() { return std::make_unique<TestClient>(server->port()); }

    // A client logged in as `login`, its presence set to available.
    std::unique_ptr<TestClient> loggedIn(const char* login, const char* password) {
        auto client = connect();
        auto response = client->logIn(login, password);
        // EXPECT, not ASSERT, since the ASSERT macros need a function returning void; the client
        // is returned even after a failure.
        EXPECT_TRUE(response && response->HasExtension(OMResponseRoot::logged_in_response))
            << (response ? response->DebugString() : "no response");
        auto presence = client->request([](OMRequest& request) {
            request.MutableExtension(OMRequestRoot::update_presence_request)
                ->set_presence_status(OM_PRESENCE_STATUS_AVAILABLE);
        });
        EXPECT_TRUE(presence && presence->HasExtension(OMResponseRoot::ack_response));
        return client;
    }

    static constexpr const char* kAliceId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    static constexpr const char* kBobId = "8A1F3C2B-7D6E-4B5A-9C8D-1E2F3A4B5C6D";

    ombrel::server::ServerSettings settings;
    // Few iterations: the hashes are made afresh for every test.
    int hashIterations = 10;
    std::shared_ptr<ombrel::server::ConferenceMediaMaker> media;  // null: no media
    // Declared after settings and media, so it is destroyed before them.
    std::unique_ptr<ombrel::server::SessionServer> server;
    std::string aliceId;
    std::string bobId;
};

}  // namespace ombrel::testing
