/*
 * Tests what is handed to the desktop: which addresses may be opened, what the log says of a
 * refused one, and how notification text is escaped. No row or call here opens a browser, since
 * the address table goes through the check alone and the one open() call is refused.
 */
#include "platform/log/Log.h"
#include "platform/notifications/Notifier.h"
#include "platform/urlopener/UrlOpener.h"

#include <gtest/gtest.h>

namespace {

TEST(UrlOpenerTest, OnlyWebAddressesWithAHostAreOpened) {
    struct Case {
        const char* address;
        bool opened;
    };
    // Schemes match in any letter case. The https rows that fail do so by an empty host or a space
    // in it.
    const Case cases[] = {
        {"https://ombrel.example.org/download", true},
        {"http://ombrel.example.org/eula", true},
        {"HTTPS://ombrel.example.org/", true},
        {"file:///etc/passwd", false},
        {"ombrel-update://install", false},
        {"javascript:alert(1)", false},
        {"smb://server/share", false},
        {"https:///no-host", false},
        {"https://exa mple.org/", false},
        {"", false},
        {"/copyright", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::urlopener::isWebAddress(c.address), c.opened) << c.address;
    }
}

TEST(UrlOpenerTest, ARefusedAddressIsLoggedByItsSchemeAlone) {
    platform::log::ScopedCapture capture;
    platform::urlopener::DesktopUrlOpener opener;
    EXPECT_FALSE(opener.open("file:///home/user/secret-token"));
    EXPECT_TRUE(capture.sink().contains("scheme \"file\""));
    EXPECT_FALSE(capture.sink().contains("secret-token"));
}

TEST(NotificationTextTest, MarkupCharactersBecomeEntities) {
    // The & of an entity must not be escaped again: < becomes &lt;, not &amp;lt;.
    EXPECT_EQ(platform::notifications::escapeMarkup("from <b>Eve</b> & \"Co\" 'x'"),
              "from &lt;b&gt;Eve&lt;/b&gt; &amp; &quot;Co&quot; &apos;x&apos;");
    EXPECT_EQ(platform::notifications::escapeMarkup("from Zoë"), "from Zoë");
}

}  // namespace
