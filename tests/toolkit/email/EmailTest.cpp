/*
 * Checks two separate helpers for mail addresses. isValidMail() decides whether the whole text is
 * an address, with no trimming of spaces or line ends. getStandardEmail() cuts the address out of
 * a form with a display name and does not judge what it returns.
 */
#include "toolkit/KTStringEmail.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MailCase {
    // A std::string with an explicit length can carry a zero byte, as the last row does; a plain C
    // string would end there.
    std::string text;
    bool valid;
};

// Many rows come in pairs around a limit. The last label of a domain name may have 2 to 20
// letters, so 20 pass and 21 fail. A numeric domain needs exactly four parts of up to three
// digits, each at most 255, and leading zeros are allowed. The literal before "e" is split because
// e is a hex digit and would otherwise be read as part of the escape.
const MailCase kMailCases[] = {
    // Local parts.
    {"a@example.org", true},
    {"ab@example.org", true},
    {"a_b-c@example.org", true},
    {"first.last@example.org", true},
    {"1.2@example.org", true},
    {"x-@example.org", true},
    {"7@example.org", false},
    {"-@example.org", false},
    {"_@example.org", false},
    {".ab@example.org", false},
    {"ab.@example.org", false},
    {"a..b@example.org", false},
    {"@example.org", false},
    {"a+tag@example.org", false},
    {"j\xC3\xBCrgen@example.org", true},  // word characters are not only ASCII
    {"\xC3\xA9@example.org", false},      // a one-character local part must be an ASCII letter
    // Domains.
    {"ab@x.org", false},
    {"ab@mail.example.org", true},
    {"ab@e-x_1.org", true},
    {"ab@1x.org", false},
    {"ab@-x.org", false},
    {"ab@example.o", false},
    {"ab@example.abcdefghijklmnopqrst", true},
    {"ab@example.abcdefghijklmnopqrstu", false},
    {"ab@example.or9", false},
    {"ab@example", false},
    {"ab@example.org.", false},
    {"ab@exa@mple.org", false},
    {"ab@192.168.0.1", true},
    {"ab@255.255.255.255", true},
    {"ab@256.1.1.1", false},
    {"ab@099.0.0.1", true},
    {"ab@1.2.3", false},
    {"ab@1.2.3.4.5", false},
    {"ab@1234.1.1.1", false},
    // Case, spaces, bytes.
    {"AB@EXAMPLE.ORG", true},
    // Letters that fold to ASCII ones without regard to case: KELVIN SIGN, LONG S.
    {"\xE2\x84\xAA@example.org", true},
    {"ab@example.\xC5\xBF" "e", true},
    {"Ada.Lovelace@Example.Org", true},
    {"ab @example.org", false},
    {"ab@example.org ", false},
    {" ab@example.org", false},
    {"ab@example.org\n", false},
    {"", false},
    {"ab\xFF@example.org", false},
    {std::string("ab\0@example.org", 15), false},
};

TEST(EmailTest, AcceptsTheClientsAddressForm) {
    for (const MailCase& c : kMailCases) {
        EXPECT_EQ(KTStringEmail::isValidMail(c.text), c.valid) << c.text;
    }
}

// Inputs that make a backtracking matcher of the same pattern run for ages; here
// they are decided in one pass (bench/toolkit measures it).
TEST(EmailTest, AdversarialAddressesAreDecided) {
    // 20000 pairs make a local part that is well formed up to the very end, where the "!" added
    // below spoils it.
    std::string dottedLocal;
    for (int i = 0; i < 20000; ++i) {
        dottedLocal += "a.";
    }
    std::string longLabels = "ab@";
    for (int i = 0; i < 20000; ++i) {
        longLabels += "aa";
    }
    EXPECT_FALSE(KTStringEmail::isValidMail(dottedLocal + "!@example.org"));
    EXPECT_FALSE(KTStringEmail::isValidMail(longLabels + ".org!"));
    // The same text without the "!" is valid, which also shows that a label of 40000 letters is
    // not refused for its length.
    EXPECT_TRUE(KTStringEmail::isValidMail(longLabels + ".org"));
    EXPECT_FALSE(KTStringEmail::isValidMail(std::string(100000, 'a') + "@"));
}

TEST(EmailTest, StandardEmailTakesTheAddressOutOfItsBrackets) {
    struct Case {
        const char* text;
        const char* address;
    };
    const Case cases[] = {
        {"Ada Lovelace <ada@example.org>", "ada@example.org"},
        {"ada@example.org", "ada@example.org"},
        {"<ada@example.org>", "ada@example.org"},
        {"\"Ada\" <ada@example.org> (work)", "ada@example.org"},
        {"x > y <ada@example.org>", " y "},
        {"Ada <ada@example.org", "ada@example.org"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KTStringEmail::getStandardEmail(c.text), c.address) << c.text;
    }
}

}  // namespace
