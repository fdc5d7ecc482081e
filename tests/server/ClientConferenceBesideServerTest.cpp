// The client's domain classes and the stand-in server link into one program: the server's
// names live in ombrel::server, so the client's global Conference (the core forward-declares
// it for its monitor events) is another class, and neither definition replaces the other.
#include "server/Conference.h"
#include "tests/server/ConferenceFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

// A minimal stand-in for the client's domain conference, global as the core's classes are.
// Its members are defined out of line, with a virtual destructor, so that a global server
// class of the same name would give the linker two definitions of `Conference::close()`,
// `Conference::id()` and of the class's vtable.
class Conference {
  public:
    explicit Conference(std::string id);
    virtual ~Conference();
    const std::string& id() const;
    void close();
    bool isClosed() const { return closed_; }

  private:
    std::string id_;
    bool closed_ = false;
};

Conference::Conference(std::string id) : id_(std::move(id)) {}
Conference::~Conference() = default;
const std::string& Conference::id() const {
    return id_;
}
void Conference::close() {
    closed_ = true;
}

namespace {

using ombrel::testing::ConferenceFixture;
using ombrel::testing::TestClient;

static_assert(!std::is_same_v<::Conference, ombrel::server::Conference>);

class ClientConferenceBesideServer : public ConferenceFixture {};

TEST_F(ClientConferenceBesideServer, EachConferenceKeepsItsOwnMembers) {
    auto alice = loggedIn(kAliceLogin, kAlicePassword);
    Created created = create(*alice, bobId);
    ASSERT_NE(created.port, 0);
    TestClient manager(created.port);
    auto joined = join(manager, created, aliceId, created.token);
    ASSERT_TRUE(joined && joined->HasExtension(OMResponseRoot::conference_joined_response));
    // The client's model of the conference that the server now runs.
    auto model = std::make_shared<Conference>(created.id);

    // The last one out ends the server's conference: its close() runs and closes the manager
    // connection; the client's model closes on the push that says so.
    auto left = leave(manager, created, aliceId);
    ASSERT_TRUE(left && left->HasExtension(OMResponseRoot::ack_response));
    EXPECT_TRUE(manager.waitForClose());
    auto destroyed = alice->waitForPush(OMPushUpRoot::kConferenceDestroyedPushUpFieldNumber);
    ASSERT_TRUE(destroyed);
    const auto& ended = destroyed->GetExtension(OMPushUpRoot::conference_destroyed_push_up);
    ASSERT_EQ(ended.conference_id(), model->id());
    model->close();
    EXPECT_TRUE(model->isClosed());
}

}  // namespace
