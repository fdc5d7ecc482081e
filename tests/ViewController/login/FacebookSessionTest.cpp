// The Facebook session over a page that only records what it is asked to load: the
// cached token and when it is good enough, the authorize and dialog pages, the token
// a success page hands back, the cache's invalidation with the real cookies of the
// log-in pages' profile, and Graph requests against a local HTTPS server.
#include "ViewController/Login/FacebookSession.h"
#include "ViewController/Login/FacebookSessionDelegate.h"
#include "ViewController/Web/SocialLoginPage.h"
#include "ViewController/Web/WebEngineCookieStore.h"
#include "ViewController/Web/WebProfile.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/secrets/MemorySecretStore.h"
#include "tests/ViewController/login/LocalPages.h"
#include "tests/ViewController/support/UiTest.h"
#include "tests/support/SecretScan.h"
#include "toolkit/KTKeychainWrapper.h"

#include <QNetworkCookie>
#include <QUrlQuery>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::LocalPages;
using Clock = FacebookAccessToken::Clock;

// One of the two token values that TearDown() searches for in the log and the files. A test using
// a different token would escape that search unless it is added there.
constexpr const char* kToken = "EAAB-token-of-the-session";

// What the session asked the web view to show.
class RecordingPage final : public WebPageLoader {
  public:
    // Loads nothing, so the number of entries tells how many pages the session asked for and a
    // test can read their addresses at once.
    void loadPage(const QUrl& address) override { loaded.push_back(address); }
    std::vector<QUrl> loaded;
};

// Keeps what the session reports, in order of arrival. The lists grow until a test clears them, so
// sizes count from the start of the test or from the last clear.
class RecordingDelegate final : public FacebookSessionDelegate {
  public:
    void tokenResult(const FacebookTokenResult& result) override { tokens.push_back(result); }
    void requestResult(const FacebookRequestResult& result) override { requests.push_back(result); }
    // Records the page before answering, so authentications also counts the pages the session goes
    // on to load itself. Returning true tells the session that the delegate takes care of the
    // page.
    bool needsAuthentication(const QUrl& page, const QString& scope) override {
        authentications.emplace_back(page, scope);
        return handlesAuthentication;
    }
    void didDismissUI(FacebookSession& /*session*/) override { ++dismissals; }

    std::vector<FacebookTokenResult> tokens;
    std::vector<FacebookRequestResult> requests;
    std::vector<std::pair<QUrl, QString>> authentications;
    // False lets the session load the authorize page into the web view, which most tests here rely
    // on.
    bool handlesAuthentication = false;
    int dismissals = 0;
};

// A credential store that cannot be written, as a locked keyring is.
class LockedSecretStore final : public platform::secrets::SecretStore {
  public:
    // Reads as an empty store and leaves the error untouched.
    std::optional<std::string> read(std::string_view, platform::Error* = nullptr) override {
        return std::nullopt;
    }
    // Reports the failure twice, by the return value and by the error when the caller passes one.
    // The error's text is what the test later looks for in the log.
    bool write(std::string_view, std::string_view, platform::Error* error = nullptr) override {
        if (error != nullptr) {
            *error = platform::Error("SecretErrorDomain", 1, "the keyring is locked");
        }
        return false;
    }
    bool remove(std::string_view, platform::Error* = nullptr) override { return false; }
    std::map<std::string, std::string> attributes(std::string_view) const override { return {}; }
};

// Gives each test an empty secret store, local pages and a recording delegate, and builds the
// session on first use. The token cache is split in two: the token goes to the secret store, its
// permissions and expiry to the user defaults.
class FacebookSessionTest : public ombrel::testing::UiTest {
  protected:
    // The engine starts once for the suite: its profile outlives the tests' folders.
    static void SetUpTestSuite() { profile_ = std::make_shared<WebProfile>(); }
    static void TearDownTestSuite() { profile_.reset(); }

    void SetUp() override {
        UiTest::SetUp();
        secrets_ = std::make_shared<platform::secrets::MemorySecretStore>();
        // The wrapper and secrets_ share one store, so the tests can plant a token for the session
        // to find and read back what the session wrote.
        KTKeychainWrapper::setStore(secrets_);
        pages_ = std::make_unique<LocalPages>(folder() / "pages");
        // A copy, which a test may change before it first calls session().
        settings_ = pages_->settings();
        defaults_ = platform::defaults::UserDefaults::standard();
        delegate_ = std::make_shared<RecordingDelegate>();
    }
    void TearDown() override {
        // The order matters. The session goes first, so that anything it writes on its way out is
        // still scanned; the scan needs the log and the folder, so it comes before the base class
        // tears down.
        session_.reset();
        ombrel::testing::expectNoSecretInLogOrFiles({kToken, "cached-token"}, log(), folder());
        pages_.reset();
        // The store is held by the wrapper for the whole process, not by the fixture, so it has to
        // be taken out by hand or it would outlive the test.
        KTKeychainWrapper::setStore(nullptr);
        UiTest::TearDown();
    }

    // Built at the first call from the settings as they stand then. A test that needs other
    // settings changes them before that call, or resets session_ and calls again.
    FacebookSession& session() {
        if (!session_) {
            // The delegate stays the fixture's: the session holds it weakly.
            session_ =
                std::make_unique<FacebookSession>(QString::fromStdString(settings_.facebookAppId),
                                                  delegate_, page_, settings_, defaults_, profile_);
        }
        return *session_;
    }

    // Writes the cache by hand in the form the session reads, without going through
    // setAccessToken(). The expiry is stored as seconds since the clock's epoch, as a double.
    void cacheToken(const char* token, const char* permissions,
                    std::optional<Clock::time_point> expiry) {
        secrets_->write(FacebookSession::kTokenKey, token);
        defaults_->setValue(FacebookSession::kPermissionsKey, permissions);
        if (expiry) {
            defaults_->setValue(FacebookSession::kExpiryKey,
                                std::chrono::duration<double>(expiry->time_since_epoch()).count());
        } else {
            // Removed and not just left unset: in the table test the row without an expiry follows
            // one that stored an hour ahead.
            defaults_->removeValue(FacebookSession::kExpiryKey);
        }
    }
    std::optional<std::string> cachedToken() { return secrets_->read(FacebookSession::kTokenKey); }

    // Static, so the derived Graph suite uses the same member. The suite functions run once per
    // suite: one suite drops its profile at the end and the next creates its own.
    static std::shared_ptr<WebProfile> profile_;
    std::shared_ptr<platform::secrets::MemorySecretStore> secrets_;
    std::unique_ptr<LocalPages> pages_;
    LoginPagesSettings settings_;
    std::shared_ptr<platform::defaults::UserDefaults> defaults_;
    std::shared_ptr<RecordingDelegate> delegate_;
    // Handed to the session by reference. Members are destroyed in reverse order, so declaring it
    // above session_ lets it outlive the session.
    RecordingPage page_;
    // Null until session() is called; a test resets it to get a session without a token in memory.
    std::unique_ptr<FacebookSession> session_;
};

std::shared_ptr<WebProfile> FacebookSessionTest::profile_;

// Each row plants a cached token and asks for "email,user_friends". Either the token comes back to
// the delegate and no page loads, or no token comes and exactly one authorize page does.
TEST_F(FacebookSessionTest, ACachedTokenGoodForTheScopeIsUsedAndAnyOtherLeadsToTheAuthorizePage) {
    // Read once, so all the expiries are relative to one moment: an hour ahead is good, one second
    // behind has passed.
    const auto now = Clock::now();
    struct Row {
        const char* name;
        const char* permissions;
        std::optional<Clock::time_point> expiry;
        bool cached;
        bool used;
    };
    for (const Row& row : {
             // Permissions compare without regard to case, so "EMAIL,User_Friends" covers
             // "email,user_friends".
             Row{"permissions differing in letter case", "EMAIL,User_Friends", now + 1h, true,
                 true},
             Row{"no expiry", "email,user_friends", std::nullopt, true, true},
             Row{"an expiry that has passed", "email,user_friends", now - 1s, true, false},
             Row{"other permissions", "email", now + 1h, true, false},
             Row{"the cache not to be used", "email,user_friends", now + 1h, false, false},
         }) {
        // A new session has no token in memory from the row before, and clearing both recorders
        // makes the counts below belong to this row.
        session_.reset();
        page_.loaded.clear();
        delegate_->tokens.clear();
        cacheToken("cached-token", row.permissions, row.expiry);

        session().getAccessTokenForPermissions(
            QStringList{QStringLiteral("email"), QStringLiteral("user_friends")}, row.cached);

        if (row.used) {
            // No events are processed before this check: a cached token reaches the delegate
            // within the call itself.
            ASSERT_EQ(delegate_->tokens.size(), 1u) << row.name;
            EXPECT_TRUE(delegate_->tokens[0].valid) << row.name;
            ASSERT_TRUE(session().authToken()) << row.name;
            EXPECT_EQ(session().authToken()->authenticationToken(), "cached-token") << row.name;
            EXPECT_TRUE(page_.loaded.empty()) << row.name;
            continue;
        }
        EXPECT_TRUE(delegate_->tokens.empty()) << row.name;
        EXPECT_FALSE(session().authToken()) << row.name;
        ASSERT_EQ(page_.loaded.size(), 1u) << row.name;
        const QUrl authorize = page_.loaded[0];
        // The address is compared without its query and the parameters one by one, so their order
        // does not matter.
        EXPECT_EQ(authorize.toString(QUrl::RemoveQuery),
                  QString::fromStdString(pages_->address("/oauth/authorize")))
            << row.name;
        const QUrlQuery query(authorize);
        EXPECT_EQ(query.queryItemValue("client_id"), "123456789012345");
        // Decoded in full, because the page address is itself an address and may be
        // percent-encoded inside the query.
        EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
                  QString::fromStdString(settings_.facebookSuccessPage));
        EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "email,user_friends");
        EXPECT_EQ(query.queryItemValue("type"), "user_agent");
        EXPECT_EQ(query.queryItemValue("display"), "popup");
        EXPECT_EQ(session().requestedScope(), "email,user_friends") << row.name;
    }
}

TEST_F(FacebookSessionTest, TheAuthorizePageWithoutAScopeOrLeftToTheDelegate) {
    session().getAccessTokenForPermissions(std::nullopt, false);
    ASSERT_EQ(page_.loaded.size(), 1u);
    EXPECT_FALSE(QUrlQuery(page_.loaded[0]).hasQueryItem("scope"));
    // Without a scope, client_id, redirect_uri, type and display remain. The parameter is left out
    // altogether, not sent empty.
    EXPECT_EQ(QUrlQuery(page_.loaded[0]).queryItems().size(), 4);

    // The delegate is asked both times, hence two authentications, but the second time it takes
    // the page over and the count of loaded pages stays at 1.
    delegate_->handlesAuthentication = true;
    session().getAccessTokenForPermissions(QStringList{QStringLiteral("email")}, false);
    EXPECT_EQ(page_.loaded.size(), 1u) << "the delegate shows the page itself";
    ASSERT_EQ(delegate_->authentications.size(), 2u);
    EXPECT_EQ(delegate_->authentications[1].second, "email");
}

TEST_F(FacebookSessionTest, TheDialogTakesTheServersParametersOnTheConfiguredHost) {
    // Puts a token in memory first, so that its disappearance after the next call can be seen.
    session().setAccessToken(QString::fromLatin1(kToken), 0, QString(), std::nullopt);
    session().getAccessTokenWithServerParams(
        QStringLiteral("client_id=1&redirect_uri=https%3A%2F%2Fs.example%2Fcb&state=%23x"));
    EXPECT_FALSE(session().authToken()) << "a new log-in drops the token in memory";
    ASSERT_EQ(page_.loaded.size(), 1u);
    // Compared fully encoded to show that the server's parameters pass through unchanged. Were
    // "%23x" decoded on the way, its # would start a fragment and the state would be lost from the
    // query.
    EXPECT_EQ(page_.loaded[0].toString(QUrl::FullyEncoded),
              QString::fromStdString(pages_->address("/dialog/oauth")) +
                  "?display=popup&client_id=1&redirect_uri=https%3A%2F%2Fs.example%2Fcb"
                  "&state=%23x");
}

TEST_F(FacebookSessionTest, ASuccessPageTokenIsCachedAndOneWithoutLeavesTheCacheAsItWas) {
    // Takes the token, its lifetime in seconds, the permissions and an error. The lifetime becomes
    // a point in time in the cache, here 3600 seconds from now.
    session().setAccessToken(QString::fromLatin1(kToken), 3600, QStringLiteral("email"),
                             std::nullopt);
    ASSERT_EQ(delegate_->tokens.size(), 1u);
    EXPECT_TRUE(delegate_->tokens[0].valid);
    EXPECT_EQ(cachedToken(), kToken);
    EXPECT_EQ(defaults_->value(FacebookSession::kPermissionsKey), nlohmann::json("email"));
    ASSERT_TRUE(defaults_->value(FacebookSession::kExpiryKey));
    const double expiry = defaults_->value(FacebookSession::kExpiryKey)->get<double>();
    const double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    // The session read the clock a little earlier than the test does; 60 seconds leaves room for a
    // slow machine.
    EXPECT_NEAR(expiry, now + 3600, 60);

    // No token and an error text, as after a refused log-in: the delegate gets an invalid result
    // and the token in memory goes, but the cache is not touched.
    session().setAccessToken(std::nullopt, 0, QStringLiteral("email"),
                             QStringLiteral("Permissions error"));
    ASSERT_EQ(delegate_->tokens.size(), 2u);
    EXPECT_FALSE(delegate_->tokens[1].valid);
    EXPECT_EQ(delegate_->tokens[1].error, "Permissions error");
    EXPECT_FALSE(session().authToken());
    EXPECT_EQ(cachedToken(), kToken) << "the cache keeps the previous entries";
    EXPECT_TRUE(defaults_->value(FacebookSession::kExpiryKey));

    // A token without expiry leaves no expiry in the cache.
    session().setAccessToken(QString::fromLatin1(kToken), 0, QStringLiteral("email"), std::nullopt);
    // The expiry from the first call was still there until now. Left in place, it would end the
    // new token at the old one's time.
    EXPECT_FALSE(defaults_->value(FacebookSession::kExpiryKey));
}

TEST_F(FacebookSessionTest, ACacheThatCannotBeWrittenIsLoggedAndTheTokenStillServes) {
    // Replaces the store installed in SetUp() before the session exists; TearDown() takes this one
    // out in the same way.
    KTKeychainWrapper::setStore(std::make_shared<LockedSecretStore>());
    session().setAccessToken(QString::fromLatin1(kToken), 0, QString(), std::nullopt);
    // Caching is a convenience: the failed write neither makes the result invalid nor keeps the
    // token out of memory.
    ASSERT_EQ(delegate_->tokens.size(), 1u);
    EXPECT_TRUE(delegate_->tokens[0].valid);
    ASSERT_TRUE(session().authToken());
    EXPECT_EQ(session().authToken()->authenticationToken(), kToken);
    EXPECT_TRUE(log().contains("The token is not cached: the keyring is locked"));
}

TEST_F(FacebookSessionTest, InvalidatingDropsTheCacheAndTheCookiesOfFacebooksSiteOnly) {
    cacheToken("cached-token", "email", std::nullopt);
    // Set before the first session() call, as the cookies to remove are those of this host's site.
    settings_.facebookWebHost = "https://www.facebook.com";
    // The store serves once a page of the profile has loaded, as a log-in page does.
    SocialLoginPage page(profile_->profile(), CertificatePin(""));
    bool loaded = false;
    // The result flag is ignored: what counts is that a load has finished, not how.
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { loaded = true; });
    page.setHtml(QStringLiteral("<p>Log in</p>"));
    ASSERT_TRUE(processEventsUntil([&] { return loaded; }));
    QWebEngineCookieStore& cookies = *profile_->profile().cookieStore();
    auto cookie = [](const char* name, const char* domain, bool secure) {
        QNetworkCookie made(name, "v");
        made.setDomain(QString::fromLatin1(domain));
        made.setPath(QStringLiteral("/"));
        made.setSecure(secure);
        return made;
    };
    // The two Facebook cookies differ in form: one is secure and set for the www host over https,
    // the other is not secure and set for the whole domain over http. Invalidation has to find
    // both.
    cookies.setCookie(cookie("c_user", "www.facebook.com", true),
                      QUrl(QStringLiteral("https://www.facebook.com")));
    cookies.setCookie(cookie("datr", ".facebook.com", false),
                      QUrl(QStringLiteral("http://www.facebook.com")));
    cookies.setCookie(cookie("other", "example.org", false),
                      QUrl(QStringLiteral("http://example.org")));
    // The engine stores cookies asynchronously. Without waiting for all three, the later wait for
    // a single cookie could pass before the others had even arrived.
    ASSERT_TRUE(processEventsUntil([&] { return profile_->cookies().size() == 3; }));

    // Loads the planted token into memory, so that the invalidation has both a held token and a
    // cache to drop.
    session().getAccessTokenForPermissions(QStringList{QStringLiteral("email")}, true);
    ASSERT_TRUE(session().authToken());
    session().invalidateCachedToken();
    EXPECT_FALSE(session().authToken());
    EXPECT_FALSE(cachedToken());
    EXPECT_FALSE(defaults_->value(FacebookSession::kPermissionsKey));
    EXPECT_FALSE(defaults_->value(FacebookSession::kExpiryKey));
    // Removal is asynchronous as well, so the count is polled; the one cookie left must be the
    // foreign one.
    ASSERT_TRUE(processEventsUntil([&] { return profile_->cookies().size() == 1; }));
    EXPECT_EQ(profile_->cookies()[0].name(), "other");

    // The core empties the store from its request threads.
    WebEngineCookieStore store;
    // The profile is filled in by hand here, before the store is used.
    store.webProfile = profile_;
    // join() blocks this thread, which runs the event loop, so deleteAllCookies() must return
    // without waiting for it. The cookies go once events are processed again, in the wait that
    // follows.
    std::thread([&] { store.deleteAllCookies(); }).join();
    EXPECT_TRUE(processEventsUntil([&] { return profile_->cookies().empty(); }));
    // An off-the-record profile keeps its cookies in memory and writes none to disk.
    EXPECT_TRUE(profile_->profile().isOffTheRecord());
}

TEST_F(FacebookSessionTest, DismissingThePageTellsTheDelegate) {
    session().didDismissUI();
    EXPECT_EQ(delegate_->dismissals, 1);
}

// Graph requests against the local server standing in for the Graph host.
class FacebookGraphTest : public FacebookSessionTest {
  protected:
    // Sets the answer for one path: status 200 with a JSON body declared as UTF-8.
    void serve(const std::string& path, const std::string& body) {
        pages_->server().setRoute(
            path, {200, body, false, {{"Content-Type", "application/json; charset=utf-8"}}});
    }
    // Counts all the answers since the start of the test, so a second request waits for 2, not for
    // 1.
    bool answered(std::size_t count) {
        return processEventsUntil([&] { return delegate_->requests.size() >= count; });
    }
    // The pairs of a form body, decoded.
    static std::map<QString, QString> formValues(const std::string& body) {
        // A name that occurs twice keeps its last value, and at() on a missing name throws, which
        // fails the test.
        std::map<QString, QString> values;
        for (const auto& [name, value] :
             QUrlQuery(QString::fromStdString(body)).queryItems(QUrl::FullyDecoded)) {
            values[name] = value;
        }
        return values;
    }
};

TEST_F(FacebookGraphTest, APostValueWithSpacesAndLettersBeyondAsciiReachesTheServerIntact) {
    serve("/me/feed", R"({"id":"1_2","message":"Zoë & Łukasz"})");
    // Besides letters beyond ASCII it holds the characters with a meaning in a form body: & would
    // end the value and a bare % would start an escape. QUrlQuery leaves a plus as it is, so
    // spaces sent as plus signs would show up as a difference.
    const QString message = QString::fromUtf8("Grüße aus Köln & Łódź = 100%+ sûr");
    session().setAccessToken(QString::fromLatin1(kToken), 0, QString(), std::nullopt);
    session().sendRequest(QStringLiteral("/me/feed"),
                          {{QStringLiteral("message"), message},
                           {QStringLiteral("link"), QStringLiteral("https://x.example/?a=1&b=2")}},
                          true);
    ASSERT_TRUE(answered(1));

    const auto received = pages_->server().received();
    // Fatal, since the checks below index the first request.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].target(), "/me/feed");
    EXPECT_NE(received[0].head.find("POST "), std::string::npos);
    EXPECT_NE(received[0].head.find("application/x-www-form-urlencoded"), std::string::npos);
    const auto values = formValues(received[0].body);
    EXPECT_EQ(values.at("access_token"), kToken);
    EXPECT_EQ(values.at("message"), message);
    EXPECT_EQ(values.at("link"), "https://x.example/?a=1&b=2");

    const FacebookRequestResult& result = delegate_->requests[0];
    EXPECT_EQ(result.request, "/me/feed");
    EXPECT_EQ(result.result, QString::fromUtf8(R"({"id":"1_2","message":"Zoë & Łukasz"})"))
        << "read as UTF-8";
    ASSERT_TRUE(result.raw);
    // The raw bytes are compared separately from the decoded text, so a wrong conversion can be
    // told from a damaged answer.
    EXPECT_EQ(result.raw->toStdString(), R"({"id":"1_2","message":"Zoë & Łukasz"})");
    EXPECT_EQ(result.sender, session_.get());
}

TEST_F(FacebookGraphTest, ARequestWithoutATokenCallsNothingBackAndAGetCarriesTheToken) {
    serve("/me", R"({"id":"1"})");
    // Sent before any token is set. The second request differs by having one, so a single answer
    // at the end shows that this call did nothing.
    session().sendRequest(QStringLiteral("me?fields=id,name"), {}, false);
    session().setAccessToken(QString::fromLatin1(kToken), 0, QString(), std::nullopt);
    session().sendRequest(QStringLiteral("me?fields=id,name"),
                          {{QStringLiteral("locale"), QStringLiteral("fr FR")}}, false);
    ASSERT_TRUE(answered(1));
    // Both requests were made in order on one thread: the second's answer means the
    // first would have been sent before it.
    processEvents();
    EXPECT_EQ(delegate_->requests.size(), 1u) << "the request before the token sent nothing";
    const auto received = pages_->server().received();
    ASSERT_EQ(received.size(), 1u);
    // The path already has a query, so the token is joined with & and not with a second question
    // mark. The parameters follow it, the space in "fr FR" as %20, and the missing leading slash
    // is added.
    EXPECT_EQ(received[0].target(),
              std::string("/me?fields=id,name&access_token=") + kToken + "&locale=fr%20FR");
}

TEST_F(FacebookGraphTest, AnUnpinnedCertificateOrNoServerGivesAnEmptyAnswer) {
    serve("/me", R"({"id":"1"})");
    // Cleared before the session is built, so it starts without the pin that makes the local
    // server's certificate acceptable.
    settings_.pinnedCertificateSha256.clear();
    session().setAccessToken(QString::fromLatin1(kToken), 0, QString(), std::nullopt);
    session().sendRequest(QStringLiteral("me"), {}, false);
    ASSERT_TRUE(answered(1));
    // A failed request still calls the delegate, with the request's own name and an empty text.
    // The absent raw data is what tells it from a server that answered with nothing.
    EXPECT_EQ(delegate_->requests[0].result, "");
    EXPECT_EQ(delegate_->requests[0].request, "me");
    EXPECT_FALSE(delegate_->requests[0].raw);
    EXPECT_EQ(pages_->server().requestCount("/me"), 0) << "refused before any request";

    // The running session was built with the old settings; a new one is needed for the changed
    // host, and it needs its token set again.
    session_.reset();
    // A loopback port where no server is expected, so the connection itself fails rather than the
    // certificate check.
    settings_.facebookGraphHost = "https://127.0.0.1:9";
    session().setAccessToken(QString::fromLatin1(kToken), 0, QString(), std::nullopt);
    session().sendRequest(QStringLiteral("me"), {}, false);
    ASSERT_TRUE(answered(2));
    EXPECT_FALSE(delegate_->requests[1].raw);
}

}  // namespace
