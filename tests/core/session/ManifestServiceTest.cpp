/*
 * Checks how the manifest service fetches an XML document over HTTPS, parses it, decides whether
 * the build may log in, and answers its getters from the last manifest it accepted. A test
 * typically sets a route on a local server, takes a service from a container, calls
 * checkManifestVersion and then reads the getters. The settings object is shared with the service,
 * so a test can change the address or the timeout between two fetches. The referral image arrives
 * separately through the main queue, which the tests have to run themselves.
 */
#include "core/services/ManifestService.h"
#include "platform/di/Container.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/core/session/support/TestHttpsServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using ombrel::testing::TestCertificateAuthority;
using ombrel::testing::TestHttpsServer;
using namespace std::chrono_literals;

constexpr const char* kPath = "/ombrel/manifest/OmbrelManifest.xml";

// A complete manifest in which only the minimal version varies, so a test can steer the gate
// alone. It also carries the current version 3.0 and a store address.
std::string manifestWithMinimal(const std::string& minimal) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ombrel><mac><versions minimal=\"" +
           minimal + "\" current=\"3.0\"/><storeurl url=\"https://store.test/ombrel\"/></mac>" +
           "</ombrel>";
}

// One authority the client trusts and one it does not, each made for this run, and
// three servers: a trusted one, one signed by the other authority, and one whose
// trusted certificate names another host.
class ManifestServiceTest : public ::testing::Test {
  protected:
    // The authorities are made once and before the first test object, because the member server_
    // takes its certificate from trusted_ while the fixture is being constructed, before SetUp
    // runs.
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("ombrel-manifest-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        trusted_ = std::make_unique<TestCertificateAuthority>("trusted-ca", folder_);
        other_ = std::make_unique<TestCertificateAuthority>("other-ca", folder_);
    }
    static void TearDownTestSuite() {
        trusted_.reset();
        other_.reset();
        std::filesystem::remove_all(folder_);
    }

    void SetUp() override {
        // The switch reaches beyond this fixture, so TearDown has to turn the sinks on again.
        platform::log::setDefaultSinksEnabled(false);
        settings_->address = server_.address(kPath);
        settings_->certificateAuthorityFile = trusted_->certificateFile();
        settings_->fetchTimeout = 5s;
        settings_->imageTimeout = 5s;
        // The build the gate judges unless a test changes it: a minimal version of 1.0 allows it,
        // 2.0 refuses it.
        settings_->buildVersion = "1.9.5";
        container_.registerInstance(settings_);
    }
    void TearDown() override { platform::log::setDefaultSinksEnabled(true); }

    std::shared_ptr<ManifestService> service() { return container_.object<ManifestService>(); }
    // A service of a container of its own, over a copy of the settings that `change`
    // adjusts; the copy stays reachable through `settings`.
    std::shared_ptr<ManifestService> freshService(
        const std::function<void(ManifestSettings&)>& change = {},
        std::shared_ptr<ManifestSettings>* settings = nullptr) {
        // A service from here starts without a manifest, so each case of a loop begins from
        // nothing. `change` works on the copy and leaves settings_ as it was.
        auto copy = std::make_shared<ManifestSettings>(*settings_);
        // Calling an empty std::function would throw, and empty is the default.
        if (change) {
            change(*copy);
        }
        if (settings != nullptr) {
            *settings = copy;
        }
        // The container ends with this function; the returned shared pointer keeps the service
        // alive.
        platform::di::Container container;
        container.registerInstance(copy);
        return container.object<ManifestService>();
    }
    // Replaces the answer at the usual path, so a test can change the manifest between two
    // fetches.
    void serve(const std::string& body) { server_.setRoute(kPath, {200, body}); }

    static inline std::filesystem::path folder_;
    static inline std::unique_ptr<TestCertificateAuthority> trusted_;
    static inline std::unique_ptr<TestCertificateAuthority> other_;

    // Members are destroyed in reverse order of declaration, so the queue and the server outlive
    // the container and the service it holds.
    platform::ScopedMainQueue mainQueue_;
    TestHttpsServer server_{trusted_->issueServerCertificate("IP:127.0.0.1")};
    std::shared_ptr<ManifestSettings> settings_ = std::make_shared<ManifestSettings>();
    platform::di::Container container_;
};

struct GateCase {
    std::string minimal;
    std::string build;
    bool allowed;
};

// Components count as numbers: build 1.9 is below minimal 1.10 because 9 is less than 10, although
// text order would put it above. Build 1.2 meets minimal 1.2.0 but not 1.2.3, and a trailing
// letter counts too, with 1.2a below 1.2b.
TEST_F(ManifestServiceTest, TheGateComparesVersionComponentsAsNumbers) {
    const GateCase cases[] = {
        {"2.0", "1.9.5", false}, {"1.2", "1.2.3", true},  {"1.2.3", "1.2", false},
        {"1.10", "1.9", false},  {"1.9", "1.10", true},   {"1.2.0", "1.2", true},
        {"1.2", "1.2", true},    {"1.2b", "1.2a", false}, {"0.9", "1.0", true},
    };
    for (const GateCase& gate : cases) {
        serve(manifestWithMinimal(gate.minimal));
        auto manifest = freshService([&](ManifestSettings& s) { s.buildVersion = gate.build; });
        EXPECT_EQ(manifest->checkManifestVersion(), gate.allowed)
            << "minimal " << gate.minimal << " against build " << gate.build;
    }
}

// With nothing to compare, the log-in is allowed and an error line is logged. The rest of the
// document is still used, as the current version shows.
TEST_F(ManifestServiceTest, AManifestWithoutMinimalVersionAllowsTheLogInAndSaysSo) {
    platform::log::ScopedCapture capture;
    serve("<ombrel><mac><versions current=\"3.0\"/></mac></ombrel>");
    EXPECT_TRUE(service()->checkManifestVersion());
    EXPECT_TRUE(capture.sink().contains("Error : no minimal version to compare with"));
    EXPECT_EQ(service()->currentVersion(), "3.0");
}

TEST_F(ManifestServiceTest, TheFetchAsksPastEveryCache) {
    serve(manifestWithMinimal("1.0"));
    service()->checkManifestVersion();
    ASSERT_EQ(server_.requests().size(), 1U);
    EXPECT_NE(server_.requests()[0].find("Cache-Control: no-cache"), std::string::npos);
    EXPECT_NE(server_.requests()[0].find("Pragma: no-cache"), std::string::npos);
}

// A server the client must not trust, one that never answers in time, and an
// HTTP-level failure all leave the last manifest of the run in force, or allow the
// log-in when there was none.
TEST_F(ManifestServiceTest, AFailedFetchKeepsTheLastManifestOrAllowsTheLogIn) {
    // Each server departs from the accepted one in a single respect: the issuer, the host name in
    // the certificate, the missing answer or the status. The first two would serve a good
    // manifest, so only the certificate checks can stop them.
    TestHttpsServer otherAuthority(other_->issueServerCertificate("IP:127.0.0.1"));
    TestHttpsServer otherHost(trusted_->issueServerCertificate("DNS:other.test"));
    TestHttpsServer silent(trusted_->issueServerCertificate("IP:127.0.0.1"));
    silent.setRoute(kPath, {200, "", true});
    TestHttpsServer failing(trusted_->issueServerCertificate("IP:127.0.0.1"));
    failing.setRoute(kPath, {500, manifestWithMinimal("1.0")});
    for (auto* server : {&otherAuthority, &otherHost}) {
        server->setRoute(kPath, {200, manifestWithMinimal("1.0")});
    }
    serve(manifestWithMinimal("2.0"));

    const std::pair<const char*, TestHttpsServer*> failures[] = {
        {"another authority", &otherAuthority},
        {"another host name", &otherHost},
        {"no answer in time", &silent},
        {"HTTP 500", &failing},
    };
    for (const auto& [what, server] : failures) {
        SCOPED_TRACE(what);
        // Nothing fetched before: the log-in is allowed.
        auto fresh = freshService([server = server](ManifestSettings& s) {
            s.address = server->address(kPath);
            s.fetchTimeout = 500ms;
        });
        EXPECT_TRUE(fresh->checkManifestVersion());
        // The minimal version 1.0 would allow build 1.9.5 as well, so it is the missing version
        // that shows the served manifest was not taken.
        EXPECT_FALSE(fresh->minimalVersion().has_value());
        // After a manifest with minimal 2.0, build 1.9.5 stays refused.
        std::shared_ptr<ManifestSettings> settings;
        auto earlier = freshService({}, &settings);
        ASSERT_FALSE(earlier->checkManifestVersion());
        // Points the same service at the failing server for its next fetch, while the manifest it
        // already holds stays.
        settings->address = server->address(kPath);
        settings->fetchTimeout = 500ms;
        EXPECT_FALSE(earlier->checkManifestVersion());
        EXPECT_EQ(earlier->minimalVersion(), "2.0");
    }
}

// Where a row spells out the minimal version 9.0, taking it would refuse build 1.9.5. An allowed
// log-in without a minimal version or a store address therefore shows that the document was
// dropped as a whole.
TEST_F(ManifestServiceTest, DocumentTypesEntitiesAndOversizedDocumentsAreNotParsed) {
    // The external entity points here; the request count at the end tells whether the parser went
    // to fetch it.
    server_.setRoute("/secret", {200, "9.9"});
    const std::string secret = server_.address("/secret");
    std::string padded = manifestWithMinimal("9.0");
    // The 2000 spaces alone exceed the cap of 1024 bytes set below. As they sit in a comment, size
    // is the only reason to turn this document away.
    padded.insert(padded.find("<ombrel>"), "<!--" + std::string(2000, ' ') + "-->");
    const std::pair<const char*, std::string> documents[] = {
        {"an internal entity",
         "<?xml version=\"1.0\"?><!DOCTYPE ombrel [<!ENTITY v \"9.0\">]>"
         "<ombrel><mac><versions minimal=\"&v;\"/></mac></ombrel>"},
        {"an external entity", "<?xml version=\"1.0\"?><!DOCTYPE ombrel [<!ENTITY v SYSTEM \"" +
                                   secret +
                                   "\">]>"
                                   "<ombrel><mac><versions minimal=\"&v;\"/></mac></ombrel>"},
        {"a bare DOCTYPE",
         "<!DOCTYPE ombrel><ombrel><mac><versions minimal=\"9.0\"/></mac></ombrel>"},
        {"an undeclared entity", "<ombrel><mac><versions minimal=\"&v;\"/></mac></ombrel>"},
        {"a document over the cap", padded},
        {"another root element", "<other><mac><versions minimal=\"9.0\"/></mac></other>"},
    };
    // Set before the loop, because freshService copies settings_ each time.
    settings_->maximumDocumentBytes = 1024;
    for (const auto& [what, document] : documents) {
        SCOPED_TRACE(what);
        serve(document);
        auto fresh = freshService();
        EXPECT_TRUE(fresh->checkManifestVersion());
        EXPECT_FALSE(fresh->minimalVersion().has_value());
        EXPECT_FALSE(fresh->getAppStoreURL().has_value());
    }
    EXPECT_EQ(server_.requestCount("/secret"), 0);
}

TEST_F(ManifestServiceTest, ThresholdsNetworksAndReferralAreReadFromTheDocument) {
    serve(R"(<ombrel>
  <common>
    <referral url="https://referral.test/page" enabled=" +0Yes"/>
    <networkinfos><ping level1="150.5" level2="fast" level3="450"/><packets level2="2,5"/></networkinfos>
  </common>
  <mac>
    <versions minimal="1.0" current="2.1"/>
    <networks><network name="facebook" enabled="0"/></networks>
  </mac>
</ombrel>)");
    auto manifest = service();
    ASSERT_TRUE(manifest->checkManifestVersion());
    EXPECT_EQ(manifest->pingLevels(), (std::vector<double>{150.5, 450.0}));
    EXPECT_EQ(manifest->packetLostLevels(), std::vector<double>{})
        << "a decimal comma is not a number, whatever the locale";
    EXPECT_EQ(manifest->networks(), (std::map<std::string, bool>{{"facebook", false}}));
    EXPECT_EQ(manifest->referralUrl(), "https://referral.test/page");
    EXPECT_TRUE(manifest->referralIsActivated());
    EXPECT_EQ(manifest->currentVersion(), "2.1");
    EXPECT_EQ(manifest->getAppStoreURL(), std::nullopt);

    // A later manifest without "ping" keeps the thresholds.
    serve(manifestWithMinimal("1.0"));
    ASSERT_TRUE(manifest->checkManifestVersion());
    EXPECT_EQ(manifest->pingLevels(), (std::vector<double>{150.5, 450.0}));
    // Unlike the thresholds, the networks follow the latest document: without any the map is
    // empty, but it is still there.
    EXPECT_EQ(manifest->networks(), (std::map<std::string, bool>{}));
}

TEST(ManifestValues, BooleanTextsAndDecimals) {
    // After leading space, a sign and zeros, the next character decides: "-0009" is true because
    // of its 9, "0.5" is false because a point follows the zero.
    for (const char* yes : {"YES", "true", " t", "+1", "-0009", "007", "y"}) {
        EXPECT_TRUE(manifestBooleanValue(yes)) << yes;
    }
    for (const char* no : {"", "NO", "false", "0", " -0", "x1", "0.5"}) {
        EXPECT_FALSE(manifestBooleanValue(no)) << no;
    }
    // Surrounding spaces are accepted. An exponent, a unit, a special name or a second number
    // makes the whole text no number.
    EXPECT_EQ(manifestDecimalValue(" 12.5 "), 12.5);
    EXPECT_EQ(manifestDecimalValue("-3"), -3.0);
    for (const char* bad : {"", "12,5", "1e3", "nan", "inf", "12.5ms", "1 2"}) {
        EXPECT_FALSE(manifestDecimalValue(bad).has_value()) << bad;
    }
}

// A getter without a value means that no manifest is in force, which differs from the empty list
// or map of a manifest that was read but lacks the entry.
TEST_F(ManifestServiceTest, BeforeTheFirstFetchOnlyTheStoreAddressCanAnswer) {
    settings_->address = "https://127.0.0.1:1/nothing-listens-here";
    auto manifest = service();
    EXPECT_TRUE(manifest->checkManifestVersion());
    EXPECT_FALSE(manifest->referralUrl());
    EXPECT_FALSE(manifest->referralIsActivated());
    EXPECT_FALSE(manifest->minimalVersion());
    EXPECT_FALSE(manifest->currentVersion());
    EXPECT_FALSE(manifest->referralImage());
    EXPECT_FALSE(manifest->networks());
    EXPECT_FALSE(manifest->pingLevels());
    EXPECT_FALSE(manifest->packetLostLevels());

    // cleanManifest silences the getters again, but not the store address.
    settings_->address = server_.address(kPath);
    serve(manifestWithMinimal("1.0"));
    ASSERT_TRUE(manifest->checkManifestVersion());
    ASSERT_EQ(manifest->minimalVersion(), "1.0");
    manifest->cleanManifest();
    EXPECT_FALSE(manifest->minimalVersion());
    EXPECT_FALSE(manifest->networks());
    EXPECT_EQ(manifest->getAppStoreURL(), "https://store.test/ombrel");
}

TEST_F(ManifestServiceTest, TheReferralImageIsDownloadedOncePerRunAndDeliveredOnTheMainThread) {
    server_.setRoute("/referral.png", {200, "image bytes"});
    serve("<ombrel><mac><versions minimal=\"1.0\"/><referral image=\"" +
          server_.address("/referral.png") + "\"/></mac></ombrel>");
    auto manifest = service();
    // Atomic because the thread that calls the listener is itself under test.
    std::atomic<int> deliveries{0};
    std::atomic<bool> onMainThread{false};
    // Set before the first check, since that check starts the download.
    manifest->setReferralImageListener([&] {
        onMainThread = mainQueue_.queue().isMainThread();
        ++deliveries;
    });

    ASSERT_TRUE(manifest->checkManifestVersion());
    // The check does not wait for the image, whose delivery comes through this queue; without
    // running it the listener would not be called.
    ASSERT_TRUE(mainQueue_.queue().runUntil([&] { return deliveries > 0; }, 10s));
    EXPECT_TRUE(onMainThread);
    EXPECT_EQ(manifest->referralImage(), "image bytes");

    ASSERT_TRUE(manifest->checkManifestVersion());
    // A condition that stays false just runs the queue for 300 ms, which gives a second download
    // or delivery time to show itself.
    mainQueue_.queue().runUntil([] { return false; }, 300ms);
    EXPECT_EQ(server_.requestCount("/referral.png"), 1);
    EXPECT_EQ(deliveries, 1);
}

// The image has 64 bytes against a cap of 16. It is requested and then dropped, while the manifest
// that named it stays in force.
TEST_F(ManifestServiceTest, AReferralImageOverItsCapIsNotKept) {
    server_.setRoute("/referral.png", {200, std::string(64, 'x')});
    serve("<ombrel><mac><versions minimal=\"1.0\"/><referral image=\"" +
          server_.address("/referral.png") + "\"/></mac></ombrel>");
    auto manifest = freshService([](ManifestSettings& s) { s.maximumImageBytes = 16; });
    ASSERT_TRUE(manifest->checkManifestVersion());
    ASSERT_TRUE(mainQueue_.queue().runUntil(
        [&] { return server_.requestCount("/referral.png") == 1; }, 10s));
    // The server's count does not tell whether the client has finished with the answer, so the
    // queue runs a little longer before the image is checked.
    mainQueue_.queue().runUntil([] { return false; }, 300ms);
    EXPECT_FALSE(manifest->referralImage().has_value());
    EXPECT_EQ(manifest->minimalVersion(), "1.0");
}

// The fetch runs on a log-in handler's queue while screens read on the main thread;
// the tsan preset runs this case.
TEST_F(ManifestServiceTest, AFetchOnAQueueAndReadsFromTheMainThreadDoNotRace) {
    serve(
        "<ombrel><common><networkinfos><ping level1=\"1\"/></networkinfos></common>"
        "<mac><versions minimal=\"1.0\" current=\"2.0\"/></mac></ombrel>");
    auto manifest = service();
    std::atomic<bool> done{false};
    std::thread handlerQueue([&] {
        for (int i = 0; i < 5; ++i) {
            manifest->checkManifestVersion();
        }
        done = true;
    });
    // Reads without pause until the five fetches are over, so that reads overlap with the manifest
    // being replaced. The results are discarded because only the overlap matters.
    while (!done) {
        (void)manifest->currentVersion();
        (void)manifest->pingLevels();
        (void)manifest->networks();
        (void)manifest->compareCurrentVersionWithMinimal();
    }
    // A std::thread has to be joined before it is destroyed, and the lambda uses `done` and
    // `manifest` by reference until then.
    handlerQueue.join();
    EXPECT_EQ(manifest->currentVersion(), "2.0");
}

}  // namespace
