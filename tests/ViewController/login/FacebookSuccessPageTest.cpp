// The checks the Facebook page makes of an address before it takes a token from it,
// the addresses it builds for the pages, the certificate pin and the token record.
#include "ViewController/Login/FacebookAccessToken.h"
#include "ViewController/Login/FacebookSuccessPage.h"
#include "ViewController/Web/CertificatePin.h"
#include "ViewController/Web/PageAddress.h"
#include "tests/ViewController/login/LocalPages.h"
#include "tests/ViewController/support/UiTest.h"

#include <QUrl>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using ombrel::testing::LocalPages;

constexpr const char* kFacebookSuccess = "https://www.facebook.com/connect/login_success.html";

TEST(FacebookSuccessPage, OnlyTheExactHttpsPageOfTheConfiguredHostMatches) {
    const FacebookSuccessPage page(kFacebookSuccess, false);
    struct Row {
        const char* address;
        bool matches;
    };
    for (const Row& row : {
             Row{"https://www.facebook.com/connect/login_success.html#access_token=T", true},
             Row{"https://WWW.Facebook.COM/connect/login_success.html?error=x", true},
             Row{"https://www.facebook.com:443/connect/login_success.html", true},
             Row{"http://www.facebook.com/connect/login_success.html#access_token=T", false},
             Row{"https://www.facebook.com:8443/connect/login_success.html", false},
             Row{"https://www.facebook.com.evil.example/connect/login_success.html", false},
             Row{"https://evil.example/connect/login_success.html#access_token=T", false},
             Row{"https://www.facebook.com@evil.example/connect/login_success.html", false},
             Row{"https://evil.example/?next=https://www.facebook.com/connect/login_success.html",
                 false},
             Row{"https://www.facebook.com/connect/login_success.html/access_token=T", false},
             Row{"https://www.facebook.com/connect/login_success.htmlx", false},
             Row{"https://www.facebook.com/connect/LOGIN_success.html", false},
             Row{"https://www.facebook.com/", false},
             Row{"javascript:alert('https://www.facebook.com/connect/login_success.html')", false},
             Row{"data:text/html,https://www.facebook.com/connect/login_success.html", false},
             Row{"", false},
         }) {
        EXPECT_EQ(page.matches(QUrl(QString::fromLatin1(row.address))), row.matches) << row.address;
    }
}

TEST(FacebookSuccessPage, PlainHttpCountsOnlyOnLoopbackAndOnlyWhenTheTestsAllowIt) {
    const char* success = "https://127.0.0.1:4443/connect/login_success.html";
    struct Row {
        const char* configured;
        bool allow;
        const char* address;
        bool matches;
    };
    for (const Row& row : {
             Row{success, false, "http://127.0.0.1:4443/connect/login_success.html", false},
             Row{success, true, "http://127.0.0.1:4443/connect/login_success.html", true},
             Row{success, true, "https://127.0.0.1:4443/connect/login_success.html", true},
             Row{success, true, "http://127.0.0.1:4444/connect/login_success.html", false},
             Row{success, true, "http://localhost:4443/connect/login_success.html", false},
             Row{kFacebookSuccess, true, "http://www.facebook.com/connect/login_success.html",
                 false},
         }) {
        const FacebookSuccessPage page(row.configured, row.allow);
        EXPECT_EQ(page.matches(QUrl(QString::fromLatin1(row.address))), row.matches)
            << row.address << (row.allow ? " (http allowed)" : "");
    }
}

TEST(FacebookSuccessPage, TheTokenItsLifeAndTheErrorAreWholeParameters) {
    struct Row {
        const char* tail;
        std::optional<QString> token;
        double expiresIn;
        std::optional<QString> error;
    };
    const std::optional<QString> none;
    for (const Row& row : {
             Row{"#access_token=T1&expires_in=5183999", "T1", 5183999, none},
             Row{"#ACCESS_TOKEN=T2&EXPIRES_IN=60", "T2", 60, none},
             Row{"#expires_in=60&state=x&access_token=T3", "T3", 60, none},
             Row{"#access_token=T4", "T4", 0, none},
             Row{"?error_reason=user_denied&error=access_denied"
                 "&error_description=Permissions+error",
                 none, 0, "Permissions error"},
             Row{"#state=access_token%3DT5", none, 0, none},
             Row{"#next=access_token=T6", none, 0, none},
             Row{"#xaccess_token=T7&access_tokens=T8", none, 0, none},
             Row{"#access_token=&expires_in=60", none, 60, none},
             Row{"#access_token=a%2Bb%20c+d&expires_in=soon", "a+b c d", 0, none},
             Row{"#access_token=first&access_token=second", "first", 0, none},
             Row{"?access_token=Q#expires_in=10", "Q", 10, none},
             Row{"#access_token=T9&expires_in=nan", "T9", 0, none},
             Row{"#access_token=T10&expires_in=1e400", "T10", 0, none},
             Row{"?error_description=%E2%9C%93%20d%C3%A9j%C3%A0", none, 0,
                 QString::fromUtf8("\u2713 d\u00e9j\u00e0")},
         }) {
        const QUrl address(QString::fromLatin1(kFacebookSuccess) + QString::fromLatin1(row.tail));
        const FacebookRedirect redirect = FacebookSuccessPage::redirectOf(address);
        EXPECT_EQ(redirect.accessToken, row.token) << row.tail;
        EXPECT_EQ(redirect.expiresIn, row.expiresIn) << row.tail;
        EXPECT_EQ(redirect.errorDescription, row.error) << row.tail;
    }
}

TEST(PageAddress, TheServersTextOnlyAddsQueryParameters) {
    struct Row {
        const char* host;
        const char* query;
    };
    for (const Row& row : {
             Row{"https://www.facebook.com", "display=popup&client_id=1"},
             Row{"https://www.facebook.com/", "display=popup&client_id=1"},
             Row{"https://www.facebook.com", "a=1#b=2"},
             Row{"https://www.facebook.com", "x=1/../../@evil.example:81/?y"},
             Row{"https://www.facebook.com", "//evil.example/path"},
         }) {
        const QUrl address = ombrel::ui::pageAddress(row.host, QStringLiteral("/dialog/oauth"),
                                                     QString::fromLatin1(row.query));
        EXPECT_EQ(address.scheme(), "https") << row.query;
        EXPECT_EQ(address.host(), "www.facebook.com") << row.query;
        EXPECT_EQ(address.port(), -1) << row.query;
        EXPECT_EQ(address.path(), "/dialog/oauth") << row.query;
        EXPECT_FALSE(address.hasFragment()) << row.query;
    }
    EXPECT_EQ(ombrel::ui::pageAddress("https://127.0.0.1:4443", QStringLiteral("/o/oauth2/auth"),
                                      QStringLiteral("a=1&b=%20"))
                  .toString(QUrl::FullyEncoded),
              "https://127.0.0.1:4443/o/oauth2/auth?a=1&b=%20");
    EXPECT_EQ(ombrel::ui::queryPair(QStringLiteral("redirect uri"),
                                    QString::fromUtf8("https://x/?a=1&b=\u00e9")),
              "redirect%20uri=https%3A%2F%2Fx%2F%3Fa%3D1%26b%3D%C3%A9");
    EXPECT_EQ(ombrel::ui::loggedAddress(QUrl(QStringLiteral(
                  "https://user:pass@www.facebook.com/connect/x.html?code=C#access_token=T"))),
              "https://www.facebook.com/connect/x.html");
}

class CertificatePinTest : public ombrel::testing::UiTest {};

TEST_F(CertificatePinTest, OnlyTheLeafWithThePinnedFingerprintIsAccepted) {
    LocalPages pages(folder() / "pages");
    const std::string fingerprint = pages.fingerprint();
    std::string spelled;  // upper case, in pairs with colons
    for (std::size_t i = 0; i < fingerprint.size(); i += 2) {
        spelled += (i ? ":" : "") +
                   QString::fromStdString(fingerprint.substr(i, 2)).toUpper().toStdString();
    }
    const QList<QSslCertificate> chain{pages.certificate()};
    EXPECT_TRUE(CertificatePin(fingerprint).accepts(chain));
    EXPECT_TRUE(CertificatePin(spelled).accepts(chain));
    EXPECT_FALSE(CertificatePin("").accepts(chain)) << "no pin, no exception";
    EXPECT_FALSE(CertificatePin(std::string(64, '0')).accepts(chain));
    EXPECT_FALSE(CertificatePin(fingerprint).accepts({}));
    LocalPages other(folder() / "other");
    EXPECT_FALSE(CertificatePin(fingerprint).accepts({other.certificate(), pages.certificate()}))
        << "only the server's own certificate counts, not one further up the chain";
}

TEST(FacebookAccessToken, AnExpiryOfZeroIsNoneAndTheScopeComparesWithoutLetterCase) {
    const auto now = FacebookAccessToken::Clock::now();
    const FacebookAccessToken unending(QStringLiteral("T"), 0, QStringLiteral("Email,User_Friends"),
                                       now);
    EXPECT_FALSE(unending.expiry());
    EXPECT_TRUE(unending.isGoodForScope(QStringLiteral("email,user_friends"), now + 10000h));
    EXPECT_FALSE(unending.isGoodForScope(QStringLiteral("email"), now));

    const FacebookAccessToken hour(QStringLiteral("T"), 3600, QStringLiteral("email"), now);
    ASSERT_TRUE(hour.expiry());
    EXPECT_EQ(*hour.expiry(), now + 1h);
    EXPECT_TRUE(hour.isGoodForScope(QStringLiteral("EMAIL"), now + 59min));
    EXPECT_FALSE(hour.isGoodForScope(QStringLiteral("email"), now + 1h));

    const FacebookAccessToken past(QStringLiteral("T"), -5, QStringLiteral(""), now);
    EXPECT_FALSE(past.isGoodForScope(QStringLiteral(""), now));
    // A life beyond any clock's reach is cut to a century, not overflowed.
    const FacebookAccessToken far(QStringLiteral("T"), 1e300, QStringLiteral(""), now);
    ASSERT_TRUE(far.expiry());
    EXPECT_GT(*far.expiry(), now + 24h * 365 * 99);
}

}  // namespace
