// The vCard reader and the file and folder sources over it, on cards written to a
// temporary folder, and on broken and truncated input.
#include "platform/addressbook/VCardAddressBook.h"
#include "platform/addressbook/VCardReader.h"
#include "platform/error/PlatformErrors.h"
#include "platform/log/Log.h"
#include "tests/support/Base64Text.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using platform::addressbook::VCardAddressBook;
using platform::addressbook::VCardLimits;
using platform::addressbook::VCardReader;
using platform::addressbook::VCardRecord;

// The eight bytes of the PNG signature and 200 filler bytes, 208 in all. It need not be a real
// image, since the tests only compare bytes.
const std::string kPhotoBytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x07');

// vCard 3.0 with CRLF line ends: a folded photo, groups, escapes.
std::string version3Cards() {
    // 208 bytes become 280 base64 characters, laid out below as pieces of 40, 60 and 180. One
    // continuation line starts with a space and the other with a tab, and both must be dropped for
    // the photo to decode.
    const std::string photo = ombrel::testing::base64Text(kPhotoBytes);
    // A doubled backslash in this source is a single one in the card, so \\n is the vCard escape
    // for a line break, while \r\n is a real line end.
    std::string text =
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "N:Durand;\xC3\x89milie;;;\r\n"
        "FN:\xC3\x89milie Durand\r\n"
        "NICKNAME:Mimi\\, la grande,Em\r\n"
        "EMAIL;TYPE=INTERNET,HOME:emilie@example.org\r\n"
        "item1.EMAIL;type=\"work;office\":emilie.work@example.com\r\n"
        "item1.X-ABLabel:bureau\r\n"
        "TEL;TYPE=CELL:+33 6 12 34 56 78\r\n"
        "NOTE:first line\\nsecond\\; third\\\\\r\n"
        "UID:uid-emilie\r\n"
        "PHOTO;ENCODING=b;TYPE=PNG:" +
        photo.substr(0, 40) + "\r\n " + photo.substr(40, 60) + "\r\n\t" + photo.substr(100) +
        "\r\n"
        "END:VCARD\r\n"
        // Folded inside a word, and an escaped separator in a structured value.
        "BEGIN:VCARD\r\n"
        "VERSION:3.0\r\n"
        "N:O\\;Neil;Se\r\n \xC3\xA1n;;;\r\n"
        "EMAIL:sean@exa\r\n mple.org\r\n"
        "END:VCARD\r\n";
    return text;
}

// vCard 4.0 with LF line ends: a data: photo, a card without N or UID.
std::string version4Cards() {
    // The first photo is embedded in the card and the second is only an address, so one text
    // covers both forms.
    return "BEGIN:VCARD\n"
           "VERSION:4.0\n"
           "FN:Zo\xC3\xAB Martin\n"
           "EMAIL;PREF=1:zoe@example.net\n"
           "TEL;VALUE=uri;TYPE=voice:tel:+1-555-0100\n"
           "PHOTO:data:image/png;base64," +
           ombrel::testing::base64Text(kPhotoBytes) +
           "\n"
           "END:VCARD\n"
           "BEGIN:VCARD\n"
           "VERSION:4.0\n"
           "FN:Remote\n"
           "PHOTO;MEDIATYPE=image/jpeg:https://photos.example.com/remote.jpg\n"
           "EMAIL:remote@example.net\n"
           "END:VCARD\n";
}

// Gives each test its own folder and its own captured log, so that files and messages of one test
// cannot satisfy another.
class VCardReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { folder_ = ombrel::testing::makeTemporaryFolder("vcard-test"); }
    void TearDown() override {
        // The overload with an error code does not throw when the removal fails, so the clean-up
        // cannot fail a test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path write(const std::string& name, const std::string& bytes) {
        std::filesystem::path path = folder_ / name;
        // Binary mode keeps CRLF and odd bytes as they are. The stream is a temporary, closed at
        // the end of this statement, so the file is complete when the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    platform::log::ScopedCapture capture_;
    std::filesystem::path folder_;
};

TEST_F(VCardReaderTest, ReadsBothVersionsWithFoldsGroupsEscapesAndPhotos) {
    VCardReader::Result first = VCardReader().read(version3Cards(), "three.vcf");
    ASSERT_EQ(first.cards.size(), 2U);
    EXPECT_EQ(first.skipped, 0U);
    const VCardRecord& emilie = first.cards[0];
    EXPECT_EQ(emilie.uid, "uid-emilie");
    EXPECT_EQ(emilie.familyName, "Durand");
    EXPECT_EQ(emilie.givenName, "\xC3\x89milie");
    EXPECT_EQ(emilie.formattedName, "\xC3\x89milie Durand");
    // Only the first nickname of the list is kept. The escaped comma belongs to it, while the
    // plain comma before "Em" ends it.
    EXPECT_EQ(emilie.nickname, "Mimi, la grande");
    // Addresses keep the order of the file. The "item1." group is no part of the property name,
    // and the semicolon inside the quoted parameter does not split it.
    EXPECT_EQ(emilie.emails,
              (std::vector<std::string>{"emilie@example.org", "emilie.work@example.com"}));
    EXPECT_EQ(emilie.phones, std::vector<std::string>{"+33 6 12 34 56 78"});
    EXPECT_EQ(emilie.photo, kPhotoBytes);
    const VCardRecord& sean = first.cards[1];
    // The escaped semicolon stays in the family name; only the plain one after "Neil" starts the
    // given name. The fold inside "Seán" leaves no space behind.
    EXPECT_EQ(sean.familyName, "O;Neil");
    EXPECT_EQ(sean.givenName, "Se\xC3\xA1n");
    EXPECT_EQ(sean.emails, std::vector<std::string>{"sean@example.org"});
    // Without UID: its place in the file, the same at every read.
    EXPECT_EQ(sean.uid, "three.vcf#2");

    VCardReader::Result second = VCardReader().read(version4Cards(), "four.vcf");
    ASSERT_EQ(second.cards.size(), 2U);
    EXPECT_EQ(second.cards[0].formattedName, "Zo\xC3\xAB Martin");
    // A card with FN alone gets no family name: the formatted name is not split to guess one.
    EXPECT_TRUE(second.cards[0].familyName.empty());
    // The "tel:" of the URI form is removed, so both versions give plain numbers.
    EXPECT_EQ(second.cards[0].phones, std::vector<std::string>{"+1-555-0100"});
    EXPECT_EQ(second.cards[0].photo, kPhotoBytes);
    EXPECT_EQ(second.cards[0].uid, "four.vcf#1");
    // A remote photo is never fetched.
    EXPECT_TRUE(second.cards[1].photo.empty());
    EXPECT_EQ(second.cards[1].emails, std::vector<std::string>{"remote@example.net"});
}

TEST_F(VCardReaderTest, UnescapesTheFourEscapesAndKeepsOtherCharacters) {
    // Both \n and \N give a line break and a double backslash gives one. An unknown escape such as
    // \: loses its backslash, while a lone backslash at the very end stays.
    EXPECT_EQ(VCardReader::unescapeText("a\\,b\\;c\\nd\\Ne\\\\f\\:g\\"), "a,b;c\nd\ne\\f:g\\");
}

// One row of the table below; the name shows up in the trace when its case fails.
struct BrokenInput {
    const char* name;
    std::string bytes;
    std::size_t cards;  // the cards still read
};

// Cards around one broken card (or broken bytes alone): the broken one is skipped
// and logged, the others read.
std::string around(const std::string& broken) {
    // With an empty argument this gives two readable cards, the base count for the table. A broken
    // part must end its own last line, or the BEGIN after it would be glued to that line.
    return "BEGIN:VCARD\nVERSION:3.0\nFN:Before\nEMAIL:before@example.org\nEND:VCARD\n" + broken +
           "BEGIN:VCARD\nVERSION:4.0\nFN:After\nEMAIL:after@example.org\nEND:VCARD\n";
}

TEST_F(VCardReaderTest, BrokenInputIsSkippedAndTheRestIsRead) {
    // The caps are small so that short inputs can cross them, and far enough apart for a case to
    // aim at one of them.
    VCardLimits limits;
    limits.maximumLineBytes = 256;
    limits.maximumPropertiesPerCard = 8;
    limits.maximumPhotoBytes = 64;
    limits.maximumCardsPerFile = 4;
    // One byte over the photo cap of 64. Its base64 text has 88 characters, so the line stays
    // under the 256 of the line cap and the photo cap is the one tested.
    const std::string bigPhoto = ombrel::testing::base64Text(std::string(65, 'x'));
    std::string manyPhones;
    // Nine phone lines are already more than the eight properties a card may have, before VERSION
    // is counted.
    for (int i = 0; i < 9; ++i) {
        manyPhones += "TEL:555-0" + std::to_string(i) + "\n";
    }
    // An expected count of 2 means that only the cards from around() survive. The binary case
    // gives its length because the text starts with a zero byte, where a plain C string would end.
    // In "folded over the cap" each piece of about 200 characters fits under 256, and only the
    // joined line is too long. "too many cards" holds five well-formed cards against a cap of
    // four, so the count stops at 4.
    const std::vector<BrokenInput> cases = {
        {"empty", "", 0},
        {"binary", std::string("\x00\xFF\xFE\x01\r\n\r\n\x80", 9), 0},
        {"no end", around("BEGIN:VCARD\nVERSION:3.0\nFN:Open\n"), 2},
        {"truncated at the end", "BEGIN:VCARD\nVERSION:3.0\nFN:Cut\nEMAIL:cut@exa", 0},
        {"line without value", around("BEGIN:VCARD\nVERSION:3.0\nFN Nobody\nEND:VCARD\n"), 2},
        {"nested card", around("BEGIN:VCARD\nVERSION:3.0\nAGENT:\nBEGIN:VCARD\nFN:In\nEND:VCARD\n"),
         3},
        {"not UTF-8", around("BEGIN:VCARD\nVERSION:3.0\nFN:\xC3\x28\nEND:VCARD\n"), 2},
        {"overlong UTF-8", around("BEGIN:VCARD\nVERSION:3.0\nFN:\xC0\xAF\nEND:VCARD\n"), 2},
        {"version 2.1", around("BEGIN:VCARD\nVERSION:2.1\nFN:Old\nEND:VCARD\n"), 2},
        {"line over the cap",
         around("BEGIN:VCARD\nVERSION:3.0\nNOTE:" + std::string(300, 'n') + "\nEND:VCARD\n"), 2},
        {"folded over the cap",
         around("BEGIN:VCARD\nVERSION:3.0\nNOTE:" + std::string(200, 'n') + "\n " +
                std::string(200, 'n') + "\nEND:VCARD\n"),
         2},
        {"too many properties", around("BEGIN:VCARD\nVERSION:3.0\n" + manyPhones + "END:VCARD\n"),
         2},
        {"photo over the cap",
         around("BEGIN:VCARD\nVERSION:3.0\nPHOTO;ENCODING=b:" + bigPhoto + "\nEND:VCARD\n"), 2},
        {"open quote",
         around("BEGIN:VCARD\nVERSION:3.0\nEMAIL;TYPE=\"home:x@example.org\nEND:VCARD\n"), 2},
        {"bad group", around("BEGIN:VCARD\nVERSION:3.0\n.EMAIL:x@example.org\nEND:VCARD\n"), 2},
        {"end before begin", "END:VCARD\n" + around(""), 2},
        {"too many cards",
         around("BEGIN:VCARD\nVERSION:3.0\nFN:Two\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nFN:"
                "Three\nEND:VCARD\n") +
             "BEGIN:VCARD\nVERSION:3.0\nFN:Five\nEND:VCARD\n",
         4},
        {"only folds", " \n\t\n \r\n", 0},
    };
    for (const BrokenInput& input : cases) {
        SCOPED_TRACE(input.name);
        // Without this, a message logged for an earlier case could satisfy the check below, as all
        // cases use the same file name.
        capture_.sink().clear();
        VCardReader::Result result = VCardReader(limits).read(input.bytes, "broken.vcf");
        EXPECT_EQ(result.cards.size(), input.cards);
        // Some inputs, such as the empty one, may have nothing to skip, so a log line is asked for
        // only when the reader reports a skip.
        if (result.skipped > 0) {
            EXPECT_TRUE(capture_.sink().contains("broken.vcf"));
        }
    }
}

TEST_F(VCardReaderTest, AnUndecodablePhotoIsLeftOutAndTheCardKept) {
    VCardReader::Result result =
        VCardReader().read(around("BEGIN:VCARD\nVERSION:3.0\nFN:Bad photo\nEMAIL:p@example.org\n"
                                  "PHOTO;ENCODING=b:@@not*base64\nEND:VCARD\n"),
                           "photo.vcf");
    ASSERT_EQ(result.cards.size(), 3U);
    // Index 1 is the card between "Before" and "After". A bad photo costs the card its photo only,
    // and the name is still there.
    EXPECT_EQ(result.cards[1].formattedName, "Bad photo");
    EXPECT_TRUE(result.cards[1].photo.empty());
}

TEST_F(VCardReaderTest, EveryTruncationAndCorruptionOfAFileReadsWithoutHarm) {
    const std::string whole = version3Cards() + version4Cards();
    // Cuts in steps of three bytes fall inside folds, escapes, multi-byte characters and base64
    // text. The whole text holds four cards, so no prefix may give more.
    for (std::size_t length = 0; length <= whole.size(); length += 3) {
        VCardReader::Result result = VCardReader().read(whole.substr(0, length), "cut.vcf");
        EXPECT_LE(result.cards.size(), 4U);
    }
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::uint32_t seed = 12345;
    for (int round = 0; round < 300; ++round) {
        std::string corrupted = whole;
        for (int flip = 0; flip < 8; ++flip) {
            // The unsigned arithmetic wraps at 32 bits by design. The seed carries on from round
            // to round, while the text starts whole each time, so a round changes at most eight
            // bytes.
            seed = seed * 1664525U + 1013904223U;
            corrupted[seed % corrupted.size()] = static_cast<char>(seed >> 24);
        }
        VCardReader::Result result = VCardReader().read(corrupted, "corrupt.vcf");
        // The bound leaves room for one entry more than the four cards of the undamaged text.
        EXPECT_LE(result.cards.size() + result.skipped, 5U);
    }
}

TEST_F(VCardReaderTest, AFileOrAFolderIsASourceAndAnythingElseIsNotAccessible) {
    // The prefixes "a-" and "b-" make the order checkable: the cards of the first file must come
    // before those of the second.
    std::filesystem::path three = write("a-three.vcf", version3Cards());
    write("b-four.VCF", version4Cards());
    // Holds readable cards under another extension, so reading it would raise the count from 4 to
    // 6. The upper-case .VCF above does count.
    write("notes.txt", version4Cards());
    // A folder with a matching name must be passed over and must not fail the read.
    std::filesystem::create_directory(folder_ / "sub.vcf");

    platform::Error error;
    auto single = VCardAddressBook(three).readCards(&error);
    ASSERT_TRUE(single);
    EXPECT_EQ(single->size(), 2U);

    auto all = VCardAddressBook(folder_).readCards(&error);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 4U);
    EXPECT_EQ((*all)[0].uid, "uid-emilie");
    // Index 2 is the first card of the second file, after the two of a-three.vcf.
    EXPECT_EQ((*all)[2].formattedName, "Zo\xC3\xAB Martin");
    EXPECT_FALSE(error.isSet());

    // A missing path gives no list at all, which a caller can tell apart from a source that has no
    // cards.
    auto missing = VCardAddressBook(folder_ / "missing.vcf").readCards(&error);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(error.is(platform::addressbook::kErrorDomain,
                         platform::addressbook::AddressBookError::NotAccessible));
}

TEST_F(VCardReaderTest, FilesOverTheirCapsAreLeftOutOfAFolder) {
    VCardLimits limits;
    // The cap equals the size of the second file, which must still be read: a file is left out
    // only when it is larger than the cap.
    limits.maximumFileBytes = version4Cards().size();
    write("a-three.vcf", version3Cards());  // larger than the cap
    write("b-four.vcf", version4Cards());
    auto cards = VCardAddressBook(folder_, limits).readCards(nullptr);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->size(), 2U);
    EXPECT_TRUE(capture_.sink().contains("a-three.vcf is over"));

    // One mebibyte takes the file cap out of play, so that only the cap on the whole source can
    // act.
    limits.maximumFileBytes = 1 << 20;
    // The first file fits with ten bytes to spare, too few for the second one.
    limits.maximumSourceBytes = version3Cards().size() + 10;
    cards = VCardAddressBook(folder_, limits).readCards(nullptr);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->size(), 2U);  // the second file is past what the source may take
}

}  // namespace
