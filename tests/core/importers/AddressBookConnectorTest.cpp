// The address-book connector on vCard files: the persons it makes of the cards, the
// pictures it keeps, the no-access alert; and the order of persons.
#include "core/model/AddressBookPerson.h"
#include "core/services/AvatarImage.h"
#include "core/services/KTAddressBookConnector.h"
#include "platform/log/Log.h"
#include "platform/runloop/ScopedMainQueue.h"
#include "tests/core/importers/ImportFixture.h"
#include "tests/support/Base64Text.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace ombrel::testing {
namespace {

// Encodes a real 4 by 4 picture, so the image layer accepts it and the test can compare the avatar
// with these very bytes.
std::string pngPhoto() {
    AvatarImage::Pixels pixels;
    pixels.width = 4;
    pixels.height = 4;
    // Four bytes for each of the 16 pixels, 64 in all; a buffer of another length would not match
    // the width and height set above.
    pixels.rgba.assign(4 * 4 * 4, 0x80);
    return AvatarImage::encodePng(pixels).value();
}

// Forty lines, from TEL:555-010 to TEL:555-0139, which alone exceed the cap of 30 properties that
// SetUp sets. They end in LF like the card they are put into.
std::string manyPhones() {
    std::string lines;
    for (int i = 0; i < 40; ++i) {
        lines += "TEL:555-01" + std::to_string(i) + "\n";
    }
    return lines;
}

// vCard 3.0 in CRLF with a folded photo, then vCard 4.0 in LF.
std::string addressBookCards(const std::string& photo) {
    // The photo's text is cut after 30 characters and goes on after a CRLF and one space, which is
    // a vCard fold: the reader has to drop all three to get the base64 back. The text must have at
    // least 30 characters, since substr(30) throws on a shorter one.
    const std::string text = base64Text(photo);
    // Eight cards for six expected persons: Nobody has only a malformed address, and the last card
    // has too many properties. The others each lack something, so that the name has to come from
    // another property. A hex escape runs on as long as hex digits follow, so text put after \x89
    // or \xAB must not start with one.
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Durand;\xC3\x89milie;;;\r\nFN:E. Durand\r\n"
           "EMAIL:emilie@example.org\r\nitem1.EMAIL:me@example.org\r\nitem2.EMAIL:not-an-"
           "address\r\n"
           "TEL:+33 6 12 34 56 78\r\nTEL:01 02\r\nUID:uid-emilie\r\n"
           "PHOTO;ENCODING=b;TYPE=PNG:" +
           text.substr(0, 30) + "\r\n " + text.substr(30) +
           "\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nobody;Noemail;;;\r\nEMAIL:broken@@example\r\n"
           "TEL:555\r\nEND:VCARD\r\n"
           "BEGIN:VCARD\nVERSION:4.0\nFN:Zo\xC3\xAB Martin\nEMAIL:zoe@example.net\n"
           "PHOTO:data:image/png;base64," +
           base64Text("not an image") +
           "\nEND:VCARD\n"
           "BEGIN:VCARD\nVERSION:4.0\nN:;Paul;;;\nNICKNAME:Polo\nEMAIL:paul@example.net\n"
           "END:VCARD\n"
           "BEGIN:VCARD\nVERSION:4.0\nN:Smith;;;;\nEMAIL:smith@example.net\nEND:VCARD\n"
           "BEGIN:VCARD\nVERSION:4.0\nNICKNAME:Bee\nEMAIL:bee@example.net\nEND:VCARD\n"
           "BEGIN:VCARD\nVERSION:4.0\nEMAIL:only@example.net\nEND:VCARD\n"
           "BEGIN:VCARD\nVERSION:4.0\n" +
           manyPhones() + "EMAIL:crowded@example.net\nEND:VCARD\n";
}

// Gives each test its own folder, connector and recording alert. The main queue is declared first
// and so destroyed last, after the connector.
class AddressBookConnectorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = makeTemporaryFolder("ombrel-connector");
        connector_.settings = std::make_shared<AddressBookSettings>();
        // Only the path is set here; the test writes the file, or points the source elsewhere,
        // before it loads.
        connector_.settings->source = folder_ / "contacts.vcf";
        // Émilie's card, with ten properties between its BEGIN and END, stays well under this; the
        // crowded one, with a version, forty phones and an address, has 42.
        connector_.settings->limits.maximumPropertiesPerCard = 30;
        connector_.imageSettings = std::make_shared<AvatarImageSettings>();
        connector_.accessAlert = alert_;
    }
    void TearDown() override {
        // With an error code remove_all reports a failure there instead of throwing, so a leftover
        // folder does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    platform::ScopedMainQueue mainQueue_;
    platform::log::ScopedCapture capture_;
    std::filesystem::path folder_;
    std::shared_ptr<RecordingAccessAlert> alert_ = std::make_shared<RecordingAccessAlert>();
    KTAddressBookConnector connector_;
};

TEST_F(AddressBookConnectorTest, MakesOnePersonPerCardWithAValidAddressInFileOrder) {
    const std::string photo = pngPhoto();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // connector reads. Binary mode keeps the CRLF and LF endings as the cards have them.
    std::ofstream(connector_.settings->source, std::ios::binary) << addressBookCards(photo);

    // The excluded address is the one Émilie's card holds under the item1 group, so the group
    // prefix must not hide it from the comparison.
    auto persons = connector_.loadAddressBookContactsWithMailAndExcludedMail("me@example.org", {});
    ASSERT_TRUE(persons);
    ASSERT_EQ(persons->size(), 6U);
    auto& emilie = *(*persons)[0];
    EXPECT_EQ(emilie.contactId(), "uid-emilie");
    EXPECT_EQ(std::get<std::string>(emilie.identifier()), "uid-emilie");
    // The parts of N, first name before last, win over the card's FN, which says "E. Durand".
    EXPECT_EQ(emilie.name(), "\xC3\x89milie Durand");
    // The excluded and the invalid address are left out; phones are taken as they are.
    EXPECT_EQ(emilie.emails(), TextList{"emilie@example.org"});
    EXPECT_EQ(emilie.phonesNumber(), (TextList{"+33 6 12 34 56 78", "01 02"}));
    // Equal byte for byte, so the fold was undone before the base64 was decoded.
    EXPECT_EQ(emilie.avatarImage(), photo);
    EXPECT_FALSE(emilie.isInvited());

    // Without N the card's formatted name; a photo the image layer refuses is none.
    EXPECT_EQ((*persons)[1]->name(), "Zo\xC3\xAB Martin");
    EXPECT_TRUE((*persons)[1]->avatarImage().empty());
    // This card has no UID, yet its person still gets an id.
    EXPECT_FALSE((*persons)[1]->contactId().empty());
    // Polo, this card's nick name, is passed over because N has a first name.
    EXPECT_EQ((*persons)[2]->name(), "Paul");   // only a first name
    EXPECT_EQ((*persons)[3]->name(), "Smith");  // only a last name
    EXPECT_EQ((*persons)[4]->name(), "Bee");    // the nick name
    // With no name of any kind the address serves as the name.
    EXPECT_EQ((*persons)[5]->name(), "only@example.net");
    // The card over the properties cap is skipped and logged.
    EXPECT_TRUE(capture_.sink().contains("more than 30 properties"));
    EXPECT_TRUE(alert_->shown.empty());

    EXPECT_EQ(connector_.getContactListFromAddressBookExcludingMail("").size(), 6U);
    EXPECT_EQ(connector_.getContactListFromAddressBookExcludingMail("")[0]->emails().size(), 2U);
}

TEST_F(AddressBookConnectorTest, AnUnreadableSourceTellsTheUserWithoutWaiting) {
    connector_.settings->source = folder_ / "missing";
    EXPECT_FALSE(connector_.isAccessible());
    EXPECT_FALSE(connector_.loadAddressBookContactsWithMailAndExcludedMail("", {}));
    // Posted to the main thread; the caller went on.
    EXPECT_TRUE(alert_->shown.empty());
    // Runs what the load posted; until then the recorded list has to stay empty, which is how the
    // test sees that the caller did not wait for the alert.
    mainQueue_.queue().drain();
    // Two calls met the missing file, but one alert is shown.
    ASSERT_EQ(alert_->shown.size(), 1U);
    EXPECT_EQ(alert_->shown[0],
              (std::vector<std::string>{KTAddressBookConnector::kNoAccessMessage, "OK",
                                        KTAddressBookConnector::kNoAccessInformativeText}));
    // This call answers with an empty list where the load above gives a false value.
    EXPECT_TRUE(connector_.getContactListFromAddressBookExcludingMail("").empty());
}

TEST_F(AddressBookConnectorTest, PersonsOrderLikeExternalContactsStrictly) {
    const std::vector<std::vector<std::string>> table = {
        {"", "", ""},      {"émile", "", ""},   {"Emile", "", ""},  {"", "b@x.org", ""},
        {"", "", "+33 1"}, {"", "A@x.org", ""}, {"zoé", "", "555"}, {"", "", ""},
    };
    std::vector<std::shared_ptr<AddressBookPerson>> persons;
    for (const auto& row : table) {
        auto person = std::make_shared<AddressBookPerson>();
        person->setName(row[0]);
        // An empty cell becomes an empty list, not a list with one empty text, so the row has no
        // address at all.
        person->setEmails(row[1].empty() ? TextList{} : TextList{row[1]});
        person->setPhonesNumber(row[2].empty() ? TextList{} : TextList{row[2]});
        persons.push_back(person);
    }
    const auto less = [](const auto& a, const auto& b) { return a->compare(*b) < 0; };
    // Checks what a sort needs of its order over the 8 x 8 x 8 triples: no person before itself,
    // no two each before the other, and a before c whenever a is before b and b before c.
    for (const auto& a : persons) {
        EXPECT_FALSE(less(a, a));
        for (const auto& b : persons) {
            EXPECT_FALSE(less(a, b) && less(b, a));
            for (const auto& c : persons) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
            }
        }
    }
    // Empty keys first; "émile" and "Emile" equal.
    EXPECT_EQ(persons[0]->compare(*persons[7]), 0);
    EXPECT_LT(persons[0]->compare(*persons[4]), 0);
    EXPECT_EQ(persons[1]->compare(*persons[2]), 0);
    EXPECT_LT(persons[5]->compare(*persons[3]), 0);
}

}  // namespace
}  // namespace ombrel::testing
