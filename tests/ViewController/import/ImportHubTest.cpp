// The import hub in the application against the stand-in: the member search and its
// list, the contact request of a row, and the invitations by e-mail, with Grace's core
// at the other end of a request.
#include "ViewController/Contacts/ContactPickerTokenView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Import/ContactsCellView.h"
#include "ViewController/Import/ImportContactsViewController.h"
#include "ViewController/Placeholders/ImportAddressBookViewController.h"
#include "ViewController/Popups/MyPopupOver.h"
#include "core/model/PaginatedSearch.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/ServerScript.h"
#include "tests/ViewController/import/PeopleFixture.h"

#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

namespace ombrel::testing {
namespace {

using ombrel::server::RequestAction;

class ImportHubTest : public PeopleFixture {
  protected:
    void SetUp() override {
        PeopleFixture::SetUp();
        // A fatal assertion ends just the function it stands in, so a failure in the base set-up
        // still returns here. Without this check the log-in would run against an application that
        // is not ready.
        if (HasFatalFailure()) {
            return;
        }
        // Last on purpose: its assertions are fatal, and after a fatal failure in SetUp() the test
        // body does not run, so nothing needs checking behind it.
        logInAlice();
    }

    ImportContactsViewController& openHub() {
        app().displayImportContacts();
        settle();
        hub_ = app().screen<ImportContactsViewController>();
        return *hub_;
    }

    // Types key by key after whatever the field already holds, so "g" followed by "race" leaves
    // "grace".
    void typeSearch(const char* text) {
        QTest::keyClicks(hub_->searchEmailField()->textfield(), text);
        settle();
    }
    // Null while the table gives no view for the row, or one of another type, so tests can poll it
    // until the answer has filled the list.
    ContactsCellView* row(int index) {
        return qobject_cast<ContactsCellView*>(hub_->contactsTable()->viewAtColumn(0, index, true));
    }
    // Rebuilt from the journal at each call and never reset within a test. Its size therefore
    // counts the searches since the start, and the wait loops poll it.
    std::vector<OMSearchContactsRequest> searches() {
        std::vector<OMSearchContactsRequest> sent;
        for (const auto& entry :
             server().journal().entriesOfKind(OMRequestRoot::kSearchContactsRequestFieldNumber)) {
            sent.push_back(entry.request.GetExtension(OMRequestRoot::search_contacts_request));
        }
        return sent;
    }
    std::vector<OMSendMailInvitationsRequest> invitations() {
        std::vector<OMSendMailInvitationsRequest> sent;
        for (const auto& entry : server().journal().entriesOfKind(
                 OMRequestRoot::kSendMailInvitationsRequestFieldNumber)) {
            sent.push_back(
                entry.request.GetExtension(OMRequestRoot::send_mail_invitations_request));
        }
        return sent;
    }
    // Keeps the order of the request, so comparing with a vector also checks in which order the
    // hub collected the addresses.
    static std::vector<std::string> addressesOf(const OMSendMailInvitationsRequest& request) {
        std::vector<std::string> addresses;
        for (const auto& invitation : request.invitations()) {
            addresses.push_back(invitation.email());
        }
        return addresses;
    }
    // The random id keeps profiles apart even when a test gives them all the same nickname, as the
    // list height test does.
    std::shared_ptr<ShortProfile> member(const char* nickName) {
        auto profile = container().object<ShortProfile>();
        profile->setUserId(KTGUID::random());
        profile->setNickName(nickName);
        return profile;
    }

    // Null until openHub(). The shared ownership keeps the screen alive for the rest of the test.
    std::shared_ptr<ImportContactsViewController> hub_;
};

// One letter is too short for the button but not for Enter, so the two ways of searching are
// checked apart. The field then grows to "grace", is searched with the button, and is emptied
// again.
TEST_F(ImportHubTest, OneCharacterLeavesSearchInactiveYetEnterSearchesAndEmptyingHidesTheList) {
    openHub();
    typeSearch("g");
    EXPECT_TRUE(hub_->searchButton()->isDesactivated());
    QTest::keyClick(hub_->searchEmailField()->textfield(), Qt::Key_Return);
    // The wait is fatal if it fails, which also protects the index 0 read below.
    ASSERT_TRUE(processEventsUntil([&] { return searches().size() == 1; }));
    EXPECT_EQ(searches()[0].fullname(), "g");

    typeSearch("race");
    EXPECT_FALSE(hub_->searchButton()->isDesactivated());
    hub_->searchButton()->click();
    // The first search's answer may show the label too: wait for the second search to
    // reach the stand-in as well.
    ASSERT_TRUE(processEventsUntil(
        [&] { return searches().size() == 2 && hub_->foundLabel()->isVisibleTo(hub_.get()); }));
    EXPECT_EQ(searches().back().fullname(), "grace");
    // A new search starts at page 0 and asks for 5 entries.
    EXPECT_EQ(searches().back().page_id(), 0);
    EXPECT_EQ(searches().back().page_length(), 5);
    EXPECT_EQ(hub_->foundLabel()->text(), "Found : 1");
    // One member found makes one row, 34 points high.
    EXPECT_EQ(hub_->constraint(), 34);

    // "g" and "race" make five letters, so five Backspaces empty the field, passing through "grac"
    // down to "g".
    for (int typed = 5; typed > 0; --typed) {
        QTest::keyClick(hub_->searchEmailField()->textfield(), Qt::Key_Backspace);
    }
    settle();
    EXPECT_FALSE(hub_->foundLabel()->isVisibleTo(hub_.get()));
    EXPECT_FALSE(hub_->contactsTable()->isVisibleTo(hub_.get()));
    EXPECT_EQ(hub_->constraint(), 0);
    // The count also covers the shorter texts on the way: typing or deleting alone sends no
    // search, so the two from Enter and the button remain.
    EXPECT_EQ(searches().size(), 2U) << "emptying asks nothing";
}

// Five rows need 5 x 34 = 170 points and fit; six would need 204 and are held at 180. With no rows
// the table is hidden as well as flat.
TEST_F(ImportHubTest, TheListGrowsBy34PointsARowUpTo180) {
    openHub();
    const struct {
        int members;
        int height;
    } cases[] = {{0, 0}, {1, 34}, {5, 170}, {6, 180}};
    for (const auto& c : cases) {
        ImportContactsViewController::Profiles found;
        for (int index = 0; index < c.members; ++index) {
            found.push_back(member("Member"));
        }
        // The results are set directly, without the server. The same hub serves all the cases, so
        // each call has to replace the previous list and not add to it.
        hub_->setSearchResults(found);
        EXPECT_EQ(hub_->constraint(), c.height) << c.members;
        EXPECT_EQ(hub_->contactsTable()->isVisibleTo(hub_.get()), c.members > 0);
    }
}

// The answer of an earlier search that arrives late, after the latest search's own,
// is dropped.
TEST_F(ImportHubTest, ALateAnswerOfAnEarlierSearchDoesNotReplaceTheLatest) {
    openHub();
    typeSearch("grace");
    hub_->searchButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return hub_->foundLabel()->isVisibleTo(hub_.get()); }));

    auto stale = std::make_shared<SearchContactsResult>();
    stale->paginatedSearch = container().object<PaginatedSearch>();
    // Two profiles against the one already shown: were this answer taken, the size would be 2 and
    // the label would no longer read "Found : 1".
    stale->paginatedSearch->profiles = {member("Someone"), member("Else")};
    // Handed straight to the hub's callback under an identifier made here, of the search request
    // type but not the one its own search runs under. The type alone must not be enough for an
    // answer to be accepted.
    hub_->requestWithIdDidSucceedWithResult(
        KTRequestIdentifier(KTBaseViewController::requestTypeOf<SearchContactsRequest>()),
        std::shared_ptr<ResponseBase>(stale));
    // A late failure takes the same path and must leave the shown results alone too.
    hub_->requestWithIdDidFailWithError(
        KTRequestIdentifier(KTBaseViewController::requestTypeOf<SearchContactsRequest>()),
        platform::Error{});
    settle();
    // Fatal, because the next line dereferences the results.
    ASSERT_TRUE(hub_->searchResults());
    ASSERT_EQ(hub_->searchResults()->size(), 1U);
    EXPECT_EQ(hub_->foundLabel()->text(), "Found : 1");
}

TEST_F(ImportHubTest, InviteSendsAContactRequestAndAFailureOffersItAgain) {
    // Needed before requestAtGrace(), which reads the core created here. It also has Grace's core
    // following its pushes before Alice sends anything.
    logInGrace();
    openHub();
    typeSearch("grace");
    hub_->searchButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return row(0) != nullptr; }));
    // The reference is used to the end of the test, through the refused request and the accepted
    // one, so the row must keep the same view throughout.
    ContactsCellView& cell = *row(0);
    ASSERT_TRUE(cell.addButton()->isVisibleTo(&cell));
    EXPECT_EQ(cell.addButton()->text(), "Invite");

    // A failed request first: the row offers it again.
    RequestAction refusal;
    refusal.kind = RequestAction::Kind::Error;
    // Asking for the mutable extension already marks it as present, so the error needs no field of
    // its own.
    refusal.error.MutableExtension(OMResponseRoot::internal_server_error_response);
    refusal.times = 1;
    server().script().set(OMRequestRoot::kContactSubscriptionRequestFieldNumber, refusal);
    cell.addButton()->click();
    // Checked right after the click, with no events processed in between: the row says the
    // invitation is sent before any answer has come.
    EXPECT_TRUE(cell.invitationSentLabel()->isVisibleTo(&cell));
    ASSERT_TRUE(processEventsUntil([&] { return cell.addButton()->isVisibleTo(&cell); }));
    EXPECT_FALSE(cell.invitationSentLabel()->isVisibleTo(&cell));
    EXPECT_FALSE(cell.bIsSent());

    cell.addButton()->click();
    // The two waits look at the two ends: Grace's core holding the request, then Alice's row
    // turning to "Added".
    ASSERT_TRUE(processEventsUntil([&] { return requestAtGrace() != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] { return cell.addButton()->text() == "Added"; }));
    EXPECT_TRUE(cell.invitationSentLabel()->isVisibleTo(&cell));
    // The button takes its new text but stays hidden behind the label.
    EXPECT_FALSE(cell.addButton()->isVisibleTo(&cell));
}

// Every typed address that passes the e-mail rule is invited, from the tokens, from the
// token field's input left without Return, and from the e-mail field; nothing else.
TEST_F(ImportHubTest, TheInvitationCarriesTheTypedAddressesAndTheMessage) {
    openHub();
    EXPECT_TRUE(hub_->inviteButton()->isDesactivated());
    NSTextFieldColor& input = *hub_->tokensView()->inputTokenView()->nameLabel();
    QTest::keyClicks(input.textfield(), "guest@example.org");
    settle();
    // Return turns the typed address into a token, which is why datas() holds one entry below and
    // the invite button becomes active.
    QTest::keyClick(input.textfield(), Qt::Key_Return);
    settle();
    ASSERT_EQ(hub_->tokensView()->datas().size(), 1U);
    EXPECT_FALSE(hub_->inviteButton()->isDesactivated());
    QTest::keyClicks(hub_->inviteMessageField()->textfield(), "Come and talk");
    hub_->inviteButton()->click();
    ASSERT_TRUE(
        processEventsUntil([&] { return hub_->emailSentLabel()->isVisibleTo(hub_.get()); }));
    ASSERT_EQ(invitations().size(), 1U);
    EXPECT_EQ(addressesOf(invitations()[0]), std::vector<std::string>{"guest@example.org"});
    // Nothing but an address was typed, so the address serves as the nickname too.
    EXPECT_EQ(invitations()[0].invitations(0).nick_name(), "guest@example.org");
    EXPECT_EQ(invitations()[0].message(), "Come and talk");
    // Success clears the form: without tokens there is no address left, which makes the button
    // inactive again, and the waiting popup is gone.
    EXPECT_TRUE(hub_->tokensView()->datas().empty());
    EXPECT_TRUE(hub_->inviteButton()->isDesactivated());
    EXPECT_EQ(hub_->myPopupOver(), nullptr);

    // An address left in the token input, one in the e-mail field, and a word that is
    // no address; Enter in the e-mail field invites and searches nothing.
    NSTextFieldColor& next = *hub_->tokensView()->inputTokenView()->nameLabel();
    QTest::keyClicks(next.textfield(), "left@example.org");
    QTest::keyClicks(hub_->inviteEmailField()->textfield(), "typed@example.org");
    settle();
    // The token input comes before the e-mail field, whatever the order of typing.
    EXPECT_EQ(hub_->invitationAddresses(),
              (std::vector<std::string>{"left@example.org", "typed@example.org"}));
    QTest::keyClick(hub_->inviteEmailField()->textfield(), Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return invitations().size() == 2; }));
    EXPECT_EQ(addressesOf(invitations()[1]),
              (std::vector<std::string>{"left@example.org", "typed@example.org"}));
    // Empty because the first sending cleared its message; "Come and talk" must not go out a
    // second time.
    EXPECT_EQ(invitations()[1].message(), "");
    EXPECT_TRUE(searches().empty());

    // No address at all: nothing goes.
    ASSERT_TRUE(processEventsUntil([&] { return hub_->inviteEmailField()->getText().isEmpty(); }));
    // Typed only after the wait above has seen the field empty; before that, the text would be
    // appended to the previous address.
    QTest::keyClicks(hub_->inviteEmailField()->textfield(), "not an address");
    settle();
    EXPECT_TRUE(hub_->inviteButton()->isDesactivated());
    // Called directly, past the inactive button, to show that the action itself sends nothing
    // without an address.
    hub_->inviteAction();
    settle();
    EXPECT_EQ(invitations().size(), 2U);
}

// Scripts three kinds of refusal in turn on one open hub. The cause carried by a not-authorized
// error selects the first title, another server error the second, and an answer of the wrong type
// closes the waiting popup silently.
TEST_F(ImportHubTest, AnInvitationRefusedShowsTheRightPopup) {
    openHub();
    RequestAction refusedMail;
    refusedMail.kind = RequestAction::Kind::Error;
    refusedMail.error.MutableExtension(OMResponseRoot::not_authorized_error_response)
        ->set_cause(OMNotAuthorizedError::CAUSE_MAIL_INVITATION_REFUSED);
    RequestAction otherRefusal;
    otherRefusal.kind = RequestAction::Kind::Error;
    otherRefusal.error.MutableExtension(OMResponseRoot::internal_server_error_response);
    RequestAction wrongAnswer;
    wrongAnswer.kind = RequestAction::Kind::WrongPayload;
    const struct {
        const char* name;
        RequestAction action;
        const char* title;  // none: the waiting popup closes and nothing else shows
    } cases[] = {
        {"refused by cause 1", refusedMail, "An error occurred"},
        {"another server error", otherRefusal, "Error"},
        {"no server error", wrongAnswer, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server().script().set(OMRequestRoot::kSendMailInvitationsRequestFieldNumber, c.action);
        hub_->inviteEmailField()->setText("guest@example.org");
        // The journal keeps the earlier rows' requests, so the wait compares with the count before
        // this one: 0, 1, then 2.
        const std::size_t before = invitations().size();
        hub_->inviteAction();
        ASSERT_NE(hub_->myPopupOver(), nullptr) << "the waiting popup";
        // Kept for comparison only and not dereferenced, since the popup may be gone by then. The
        // wait ends when the hub has another popup or none.
        MyPopupOver* waiting = hub_->myPopupOver();
        ASSERT_TRUE(processEventsUntil(
            [&] { return invitations().size() == before + 1 && hub_->myPopupOver() != waiting; }));
        settle();
        if (c.title == nullptr) {
            EXPECT_EQ(hub_->myPopupOver(), nullptr);
        } else {
            ASSERT_NE(hub_->myPopupOver(), nullptr);
            EXPECT_EQ(hub_->myPopupOver()->titlePopup()->text(), c.title);
            // Closes the error popup so that the next row starts without one and its check for the
            // waiting popup means something.
            hub_->hidePopup();
            settle();
        }
        EXPECT_EQ(hub_->inviteEmailField()->getText(), "guest@example.org") << "kept to retry";
        EXPECT_FALSE(hub_->emailSentLabel()->isVisibleTo(hub_.get()));
    }
}

TEST_F(ImportHubTest, AnImportButtonShowsItsScreenBesideAndStartsIt) {
    openHub();
    hub_->importAddressBookButton()->click();
    settle();
    auto screen = hub_->importAddressBookViewController();
    EXPECT_EQ(app().currentSideView(), screen->view());
    // The cast gives the address of the application's delegate base, which can differ from the
    // address of the object itself.
    EXPECT_EQ(screen->delegate().get(), static_cast<BaseViewDelegate*>(&app()));
    EXPECT_EQ(screen->baseViewController(), hub_);
    // Exactly one call, so a screen started twice would fail here.
    EXPECT_EQ(screen->callCount("viewDidAppear"), 1);
}

}  // namespace
}  // namespace ombrel::testing
