// The share on a social network and the dial-in number tree, through the social
// network and conference services of a logged-in core against the stand-in.
#include "core/connection/sessions/SessionStore.h"
#include "core/model/PstnNode.h"
#include "core/requests/ConferenceResults.h"
#include "core/services/ConferenceService.h"
#include "core/services/SocialNetworkService.h"
#include "core/services/WebCookieStore.h"
#include "tests/core/support/CoreFixture.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>

namespace ombrel::testing {
namespace {

// Stands in for the shell's web view store: counts its clears.
class ClearCountingCookieStore final : public WebCookieStore {
  public:
    void deleteAllCookies() override { ++clears; }
    // Atomic, so the test can read the count whichever thread does the clearing.
    std::atomic<int> clears{0};
};

// Notes, when told of a failure, what had been done by then: the cookie clears and
// whether the defaults file held the probe key.
class FailureSnapshot final : public KTAsyncRequestDelegate {
  public:
    FailureSnapshot(std::shared_ptr<ClearCountingCookieStore> cookies, std::filesystem::path file)
        : cookies_(std::move(cookies)), file_(std::move(file)) {}

    // A success only ends the wait. The error stays empty and the snapshot keeps its starting
    // values, which the test then reports as a share that did not fail.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier&, const std::any&) override {
        ++outcomes;
    }
    void requestWithIdDidFailWithError(const KTRequestIdentifier&,
                                       const platform::Error& failure) override {
        // The state is read inside the callback, because the test itself looks only later and
        // could not tell what came before the failure was reported. The outcome is counted last,
        // so all fields are set once the wait ends.
        error = failure;
        clearsAtFailure = cookies_->clears.load();
        probeOnDiskAtFailure = probeOnDisk(file_);
        ++outcomes;
    }

    // Reads the file itself and not the defaults in memory, so it answers true only for what has
    // really been written. A file that is not there counts as not holding the key.
    static bool probeOnDisk(const std::filesystem::path& file) {
        std::ifstream in(file);
        if (!in) {
            return false;
        }
        // With exceptions turned off, text that is not valid JSON gives a discarded value, which
        // is not an object, and the answer is false.
        auto stored = nlohmann::json::parse(in, nullptr, false);
        return stored.is_object() && stored.contains(kProbeKey);
    }

    static constexpr const char* kProbeKey = "shareProbe";
    int outcomes = 0;
    std::optional<platform::Error> error;
    // Minus one means that no failure was seen, as distinct from a failure before which nothing
    // had been cleared, which gives 0.
    int clearsAtFailure = -1;
    bool probeOnDiskAtFailure = false;

  private:
    std::shared_ptr<ClearCountingCookieStore> cookies_;
    std::filesystem::path file_;
};

class ShareAndDialInTest : public CoreFixture {
  protected:
    void SetUp() override {
        // The instance is registered and bound to the interface before the base set-up, so
        // anything resolved from then on gets the very object whose count the test reads.
        container().registerInstance(cookies);
        container().bind<WebCookieStore, ClearCountingCookieStore>();
        CoreFixture::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so it has to be
        // asked about here before the log-in is tried.
        if (HasFatalFailure()) {
            return;
        }
        platform::Error error;
        ASSERT_TRUE(logIn(kAliceLogin, kAlicePassword, &error)) << error.description;
    }

    std::filesystem::path defaultsFile() const { return folder() / "config" / "defaults.json"; }

    std::shared_ptr<ClearCountingCookieStore> cookies =
        std::make_shared<ClearCountingCookieStore>();
};

TEST_F(ShareAndDialInTest, AShareWithTheServerDownClearsTheCookiesAndFlushesTheDefaultsFirst) {
    // The share goes out on a running session and changes nothing here.
    auto social = object<SocialNetworkService>();
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    social->shareOnExternalNetwork(2, delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    ASSERT_TRUE(delegate->last().succeeded()) << delegate->last().error->description;
    const auto shares =
        server().journal().entriesOfKind(OMRequestRoot::kExternalNetworkShareRequestFieldNumber);
    ASSERT_EQ(shares.size(), 1u);
    // The plain number 2 given to the service arrives as this value of the protocol's enumeration.
    EXPECT_EQ(shares[0]
                  .request.GetExtension(OMRequestRoot::external_network_share_request)
                  .external_network(),
              OM_EXTERNAL_NETWORK_FACEBOOK);
    // A share that succeeds leaves the cookies alone, which also fixes the starting count for the
    // second half.
    EXPECT_EQ(cookies->clears.load(), 0);

    // The session server is down: nothing listens on its port any more.
    server().stop();
    // With the session ended, the next share cannot use the old connection and has to reach the
    // server anew, which now fails.
    object<SessionStore>()->endSession();
    defaults()->setValue(FailureSnapshot::kProbeKey, 1);
    // Fatal, because finding the key in the file later proves a flush only if it was not there
    // before.
    ASSERT_FALSE(FailureSnapshot::probeOnDisk(defaultsFile())) << "not written yet";
    auto snapshot = std::make_shared<FailureSnapshot>(cookies, defaultsFile());
    social->shareOnExternalNetwork(2, snapshot);
    ASSERT_TRUE(runUntil([&] { return snapshot->outcomes == 1; }));
    ASSERT_TRUE(snapshot->error) << "the share failed";
    // The count was 0 after the first share, so 1 means exactly one clear, done before the
    // delegate was told.
    EXPECT_EQ(snapshot->clearsAtFailure, 1);
    EXPECT_TRUE(snapshot->probeOnDiskAtFailure);
    // The journal can still be read after the stop. It holds just the first share, so the second
    // failed without reaching the server.
    EXPECT_EQ(server()
                  .journal()
                  .entriesOfKind(OMRequestRoot::kExternalNetworkShareRequestFieldNumber)
                  .size(),
              1u);
}

TEST_F(ShareAndDialInTest, TheDialInTreeIsWalkedOneLevelAtATime) {
    auto conferences = object<ConferenceService>();
    // One delegate collects the answers of all three steps: its count goes 1, 2, 3, and last() is
    // the newest.
    auto delegate = std::make_shared<RecordingRequestDelegate>();
    conferences->getPstnSubNodeWithParentId("", 0, delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 1; }));
    ASSERT_TRUE(delegate->last().succeeded()) << delegate->last().error->description;
    auto top = delegate->last().resultAs<PstnPhoneNumberResult>();
    ASSERT_TRUE(top);
    // The title names the kind of node in the list: countries at level 0, cities at level 1.
    EXPECT_EQ(top->nodeTitle, "Country");
    ASSERT_FALSE(top->nodesList.empty());
    std::shared_ptr<PstnNode> country;
    // A node that can be opened further carries no phone number. The first one is kept as the
    // choice for the next step.
    for (const auto& node : top->nodesList) {
        EXPECT_FALSE(node->isLeaf());
        EXPECT_EQ(node->level(), 0);
        EXPECT_TRUE(node->phoneNumber().empty());
        if (!country) {
            country = node;
        }
    }

    // The chosen node's id goes back as it came, one level down.
    conferences->getPstnSubNodeWithParentId(country->nodeId(), 1, delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 2; }));
    ASSERT_TRUE(delegate->last().succeeded()) << delegate->last().error->description;
    // Two searches are in the journal by now, and back() takes the newer one.
    const auto asked = server()
                           .journal()
                           .entriesOfKind(OMRequestRoot::kSearchPstnPhoneNumberRequestFieldNumber)
                           .back()
                           .request.GetExtension(OMRequestRoot::search_pstn_phone_number_request);
    EXPECT_EQ(asked.node_id(), country->nodeId());
    EXPECT_EQ(asked.node_level(), 1);
    auto cities = delegate->last().resultAs<PstnPhoneNumberResult>();
    ASSERT_TRUE(cities);
    EXPECT_EQ(cities->nodeTitle, "City");
    ASSERT_FALSE(cities->nodesList.empty());
    for (const auto& node : cities->nodesList) {
        EXPECT_TRUE(node->isLeaf());
        EXPECT_EQ(node->level(), 1);
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // when the number begins with a plus sign and npos otherwise.
        EXPECT_EQ(node->phoneNumber().rfind('+', 0), 0u) << node->phoneNumber();
        EXPECT_FALSE(node->formattedPhoneNumber().empty());
        EXPECT_FALSE(node->code().empty());
    }

    // Below a leaf there is nothing.
    conferences->getPstnSubNodeWithParentId(cities->nodesList[0]->nodeId(), 2, delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count() == 3; }));
    // Asking below a leaf is a failure and not an empty list, so a caller should look at isLeaf()
    // before going down.
    EXPECT_FALSE(delegate->last().succeeded());
}

}  // namespace
}  // namespace ombrel::testing
