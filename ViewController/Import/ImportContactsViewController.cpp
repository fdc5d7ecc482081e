/*
 * Runs a hub that searches members by name, sends e-mail invitations and opens three import
 * screens. Construction only wires the buttons; awakeFromNib then does the one-time setup that
 * needs the injected services and a weak handle on this screen. Requests go out with the screen as
 * their delegate, and their replies pass a filter on search identifiers before reaching the
 * handlers registered per request type. Search replies end in setSearchResults, which stores the
 * members, sizes the list and reloads the table, whose rows are then read from that same store.
 * The invite button and the sending of invitations both rely on invitationAddresses, so the button
 * is enabled for the same addresses that would be sent.
 */
#include "ViewController/Import/ImportContactsViewController.h"

#include "ViewController/Contacts/ContactPickerTokenView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Import/ContactsCellView.h"
#include "ViewController/Placeholders/ImportAddressBookViewController.h"
#include "ViewController/Placeholders/ImportFacebookViewController.h"
#include "ViewController/Placeholders/ImportGooglePlusViewController.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/connection/requests/ServerResponseError.h"
#include "core/model/Contact.h"
#include "core/model/ExternalInvitation.h"
#include "core/model/PaginatedSearch.h"
#include "core/model/ShortProfile.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/AccountResults.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "platform/log/Log.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTStringEmail.h"
#include "ui_ImportContactsViewController.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr const char* kTag = "IMPORT";
// The cause of a refused invitation that the hub explains in a popup of its own.
constexpr std::int32_t kInvitationRefusedCause = 1;

// Keys are read as Latin-1, so they must stay plain ASCII or Latin-1 literals.
QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

std::string trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

}  // namespace

// Only widgets may be touched here. The services are injected as properties after construction,
// and weakAs depends on shared_from_this, which needs an owning shared pointer that does not exist
// yet. Each connection names this screen as its context, so Qt drops it when the screen is
// destroyed.
ImportContactsViewController::ImportContactsViewController()
    : ui_(std::make_unique<Ui::ImportContactsViewController>()) {
    ui_->setupUi(contentView());
    resize(500, 700);
    ui_->foundLabel->hide();
    connect(ui_->searchButton, &QPushButton::clicked, this, [this] { searchAction(); });
    connect(ui_->inviteButton, &QPushButton::clicked, this, [this] { inviteAction(); });
    connect(ui_->importButton, &QPushButton::clicked, this, [this] { importAction(); });
    connect(ui_->importAddressBookButton, &QPushButton::clicked, this,
            [this] { importAddressBookAction(); });
    connect(ui_->importGooglePlusButton, &QPushButton::clicked, this,
            [this] { importGooglePlusAction(); });
    connect(ui_->learnMoreButton, &QPushButton::clicked, this, [this] { learnMoreAction(); });
    connect(ui_->closeButton, &QPushButton::clicked, this, [this] { closeAction(); });
}

// Defined here because the header only forward-declares the generated Ui class, and destroying the
// unique_ptr needs its full definition.
ImportContactsViewController::~ImportContactsViewController() = default;

void ImportContactsViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    // This stands before the guard, so it is repeated on each awakening, unlike the setup below.
    ui_->closeButton->unselect();
    // A second pass would register the handlers again, empty the token list and replace the three
    // import screens with new ones.
    if (bIsLoaded_) {
        return;
    }
    bIsLoaded_ = true;
    titleTextField()->setText(QStringLiteral("Add contacts"));
    // The service may hand contacts back at once, and these serve as the first list. A reply that
    // reaches the LoadContactsRequest handler later replaces the whole array rather than merging
    // into it.
    if (auto contacts = contactService_->loadContacts(weakAs<KTAsyncRequestDelegate>())) {
        contactArray_ = std::move(*contacts);
    }
    registerRequestHandlers();
    setUpControls();
    makeImportScreens();
}

void ImportContactsViewController::setUpControls() {
    for (NSButtonColor* button : {ui_->importButton, ui_->importAddressBookButton,
                                  ui_->learnMoreButton, ui_->searchButton, ui_->inviteButton}) {
        button->select();
    }
    // This must follow the loop above, which selects these two buttons along with the others. They
    // start inactive because there is no search text and no valid address yet.
    ui_->searchButton->desactive();
    ui_->inviteButton->desactive();
    for (QLabel* title : {ui_->searchTitleLabel, ui_->inviteTitleLabel, ui_->importTitleLabel,
                          ui_->referralTitleLabel}) {
        title->setFont(Theme::boldDefaultFontOfSize(15));
        ombrel::ui::recolourTextField(*title, ombrelDefaultTextColor());
    }
    ui_->importGooglePlusButton->select();

    // Both fields report to this one delegate, so externErrorForTextField tells them apart by
    // comparing the field's address.
    const auto self = weakAs<NSTextFieldValidationDelegate>();
    NSTextFieldColor& search = *ui_->searchEmailField;
    search.setPlaceholder(QStringLiteral("Type your friend's name"));
    search.addValidationType(NSTextFieldColor::kValidateMinimumLength, QString(), 2);
    search.setValidationDelegate(self);
    search.setAsExternalError(true);
    search.setNotDisplayInternalErrors(true);
    search.setValidOnChange(true);

    NSTextFieldColor& mail = *ui_->inviteEmailField;
    mail.setPlaceholder(QStringLiteral("Type your friend's email address here"));
    mail.addValidationType(NSTextFieldColor::kValidateEmail, localized("email_invalid_key"));
    mail.setValidationDelegate(self);
    mail.setAsExternalError(true);
    mail.setValidOnChange(true);

    ui_->inviteMessageField->setPlaceholder(
        QStringLiteral("Add a personal message to your email invitation."));
    ui_->inviteMessageField->setBAcceptMultiline(true);
    for (NSTextFieldColor* field : {&search, &mail, ui_->inviteMessageField}) {
        field->setBorder(1.0, ombrelLightGreyColor());
        field->setCornerRadius(0);
    }

    setListHeight(0);
    ui_->foundLabel->hide();
    ombrel::ui::recolourTextField(*ui_->foundLabel, ombrelDefaultTextColor());
    ombrel::ui::recolourTextField(*ui_->emailSentLabel, ombrelGreenColor());
    ui_->emailSentLabel->hide();
    // The counts stay hidden until a referral reply has filled both labels; a failed request
    // leaves them hidden.
    ui_->referralCountsView->hide();

    TokensView& tokens = *ui_->tokensView;
    tokens.setBorder(1, ombrelLightGreyColor());
    tokens.setDelegate(weakAs<TokensViewDelegate>());
    tokens.setBIsEditable(true);
    tokens.setBAcceptInput(true);
    tokens.setDatas({});
    tokens.setPlaceHolder(QStringLiteral("Enter emails addresses"));

    MyTableView& table = *ui_->contactsTable;
    // Without a frame, rows of 34 points fill the list's height exactly.
    table.setFrameShape(QFrame::NoFrame);
    table.setUniformRowHeight(kRowHeight);
    // The table builds rows through this factory under the cell's identifier. tableViewViewForRow
    // asks for the same identifier and casts the result without a check, so the two must keep
    // naming the same cell class.
    table.registerNib([this] { return makeContactsCell(); }, ContactsCellView::kIdentifier);
    table.setDataSource(weakAs<TableViewDataSource>());
}

ContactsCellView* ImportContactsViewController::makeContactsCell() {
    // The cell takes the container because it fetches its own contact service from it to send
    // contact requests.
    auto* cell = new ContactsCellView(container());
    // The hub's interface file names the hub as the rows' delegate.
    cell->setDelegate(weakAs<ContactsCellDelegate>());
    return cell;
}

// The screens are made up front and kept for the life of the hub, so the import actions use them
// without a null test. Those actions therefore need awakeFromNib to have run.
void ImportContactsViewController::makeImportScreens() {
    importFacebookViewController_ =
        KTBaseViewController::make<ImportFacebookViewController>(container());
    importAddressBookViewController_ =
        KTBaseViewController::make<ImportAddressBookViewController>(container());
    importGooglePlusViewController_ =
        KTBaseViewController::make<ImportGooglePlusViewController>(container());
    // The hub owns the three screens, so they are given a weak pointer back to it; a strong one
    // would form a cycle and keep all of them alive.
    const auto hub = weakAs<BaseViewController>();
    importFacebookViewController_->setBaseViewController(hub);
    importAddressBookViewController_->setBaseViewController(hub);
    importGooglePlusViewController_->setBaseViewController(hub);
}

// Handlers are chosen by request type, not by individual request, which is why searches need the
// identifier check in the two overrides below. The handlers capture this directly and belong to
// this screen's own dispatch.
void ImportContactsViewController::registerRequestHandlers() {
    onRequestSuccess<LoadContactsRequest, ContactsLoadedResult>(
        [this](const std::shared_ptr<ContactsLoadedResult>& loaded) {
            contactArray_ = loaded->contacts;
        });
    // A failed load changes nothing: the contacts already held remain in use for marking members
    // as friends.
    onRequestFailure<LoadContactsRequest>([](const platform::Error&) {});
    onRequestSuccess<SearchContactsRequest, SearchContactsResult>(
        [this](const std::shared_ptr<SearchContactsResult>& found) {
            // A reply without a page of results counts as an empty list, while a failed search
            // stores no list at all. Both give zero rows and hide the table.
            setSearchResults(found->paginatedSearch ? found->paginatedSearch->profiles
                                                    : Profiles{});
        });
    onRequestFailure<SearchContactsRequest>(
        [this](const platform::Error&) { setSearchResults(std::nullopt); });
    onRequestSuccess<SendMailInvitationsRequest>([this] { invitationsDidSucceed(); });
    onRequestFailure<SendMailInvitationsRequest>(
        [this](const platform::Error& error) { invitationsDidFail(error); });
    onRequestSuccess<LoadReferralProgramRequest, ReferralProgramResult>(
        [this](const std::shared_ptr<ReferralProgramResult>& referral) {
            ui_->referralCountQualifiedLabel->setText(
                QString::number(referral->qualifiedInvitations));
            ui_->referralCountSentLabel->setText(QString::number(referral->sentInvitations));
            ombrel::ui::recolourTextField(*ui_->referralCountQualifiedLabel, ombrelGreenColor());
            ombrel::ui::recolourTextField(*ui_->referralCountSentLabel, ombrelGreenColor());
            ui_->referralCountsView->show();
        });
    onRequestFailure<LoadReferralProgramRequest>([](const platform::Error&) {});
}

// Drops the reply of an overtaken search before the base class dispatches it. If "an" is searched
// and then "ann", latestSearch_ holds the second identifier, so a late answer to "an" cannot
// replace the results of "ann". After the field is emptied latestSearch_ is unset and every search
// reply is dropped. Other request types pass straight through.
void ImportContactsViewController::requestWithIdDidSucceedWithResult(
    const KTRequestIdentifier& identifier, const std::any& result) {
    if (identifier.requestType() == requestTypeOf<SearchContactsRequest>() &&
        !(latestSearch_ && *latestSearch_ == identifier)) {
        return;
    }
    BaseViewController::requestWithIdDidSucceedWithResult(identifier, result);
}

// The same filter for failures: without it, an old search that fails late would clear the results
// of a newer one that succeeded.
void ImportContactsViewController::requestWithIdDidFailWithError(
    const KTRequestIdentifier& identifier, const platform::Error& error) {
    if (identifier.requestType() == requestTypeOf<SearchContactsRequest>() &&
        !(latestSearch_ && *latestSearch_ == identifier)) {
        return;
    }
    BaseViewController::requestWithIdDidFailWithError(identifier, error);
}

void ImportContactsViewController::showEvent(QShowEvent* event) {
    BaseViewController::showEvent(event);
    askReferralCounts();
}

void ImportContactsViewController::askReferralCounts() {
    // A show that comes before loading, or while the referral programme is off, leaves the flag
    // unset, so a later show tries again.
    if (referralAsked_ || !bIsLoaded_ || !manifestService_->referralIsActivated()) {
        return;
    }
    // Set before the reply is known, so the counts are requested once per screen and a failed
    // request is not repeated.
    referralAsked_ = true;
    accountService_->loadReferralProgramWithDelegate(weakAs<KTAsyncRequestDelegate>());
}

void ImportContactsViewController::searchAction() {
    platform::log::info(kTag, "searchAction");
    const QString text = ui_->searchEmailField->getText();
    // Searching for nothing clears the list and forgets the pending search, so a reply still on
    // its way cannot bring the list back.
    if (text.isEmpty()) {
        latestSearch_.reset();
        hideResults();
        return;
    }
    // The identifier is stored when the call returns, and a reply is accepted only if it matches
    // the stored one, so replies have to arrive after this assignment.
    latestSearch_ =
        contactService_->searchByFullname(text.toStdString(), weakAs<KTAsyncRequestDelegate>());
}

void ImportContactsViewController::hideResults() {
    ui_->foundLabel->hide();
    ui_->contactsTable->hide();
    setListHeight(0);
}

// A fixed height sets the widget's minimum and maximum together, which is why constraint() can
// read the value back from the maximum.
void ImportContactsViewController::setListHeight(int height) {
    ui_->contactsTable->setFixedHeight(height);
}

int ImportContactsViewController::constraint() const {
    return ui_->contactsTable->maximumHeight();
}

void ImportContactsViewController::setSearchResults(std::optional<Profiles> profiles) {
    searchResults_ = std::move(profiles);
    layoutResults();
}

// Brings the list, its height and the "Found" label in line with searchResults_. An absent list
// and an empty one are treated alike.
void ImportContactsViewController::layoutResults() {
    const int found = searchResults_ ? static_cast<int>(searchResults_->size()) : 0;
    if (found > 0) {
        ui_->contactsTable->show();
        // The list grows with its rows up to the cap and scrolls beyond it: 5 members give 5 × 34
        // = 170, while 6 would need 204 and are held to 180.
        setListHeight(std::min(kRowHeight * found, kMaximumListHeight));
        ui_->contactsTable->reloadData();
        ui_->foundLabel->setText(QStringLiteral("Found : %1").arg(found));
        ui_->foundLabel->show();
    } else {
        hideResults();
        // The table is reloaded even though it is hidden, so that it does not keep rows for
        // members no longer in searchResults_.
        ui_->contactsTable->reloadData();
    }
    // Each new outcome returns the page to its top, whatever the scroll position was before.
    ui_->mainScrollView->verticalScrollBar()->setValue(0);
}

int ImportContactsViewController::numberOfRowsInTableView(TableView& /*tableView*/) {
    return searchResults_ ? static_cast<int>(searchResults_->size()) : 0;
}

QWidget* ImportContactsViewController::tableViewViewForRow(TableView& tableView, int row) {
    // A row outside the current results gives no view, which also protects the indexing below when
    // the results have shrunk or are absent.
    if (!searchResults_ || row < 0 || row >= static_cast<int>(searchResults_->size())) {
        return nullptr;
    }
    auto* cell = static_cast<ContactsCellView*>(
        tableView.makeViewWithIdentifier(ContactsCellView::kIdentifier, this));
    const std::shared_ptr<ShortProfile>& profile = (*searchResults_)[static_cast<std::size_t>(row)];
    cell->setProfile(profile);
    const auto member = KTGUID::stringWithCFUUIDRef(profile->userId());
    // A member whose id equals that of a known contact gets the "already friends" look. Ids are
    // compared in their string form, and the test on member comes first so that two missing ids do
    // not count as a match.
    for (const auto& contact : contactArray_) {
        if (member && KTGUID::stringWithCFUUIDRef(contact->userId()) == member) {
            cell->alreadyFriends();
        }
    }
    return cell;
}

double ImportContactsViewController::tableViewHeightOfRow(TableView& /*tableView*/, int /*row*/) {
    return kRowHeight;
}

// For the search field, a valid non-empty text enables the button. Emptying the field also clears
// the list and forgets the pending search. A text that is merely too short, such as one letter
// against the minimum of two, only disables the button and leaves the earlier results in view.
void ImportContactsViewController::externErrorForTextField(NSTextFieldColor& field, bool result) {
    if (&field == ui_->searchEmailField) {
        const bool empty = field.getText().isEmpty();
        if (!result || empty) {
            if (empty) {
                latestSearch_.reset();
                hideResults();
            }
            ui_->searchButton->desactive();
        } else {
            ui_->searchButton->select();
        }
        return;
    }
    // The invitation field and the token field's input both change what Invite sends.
    updateInviteButton();
}

// Return calls the actions directly, whatever the state of the buttons, so each action checks its
// own input: inviteAction stops without a valid address, and searchAction treats an empty text as
// a request to clear.
void ImportContactsViewController::enterPressedTextField(NSTextFieldColor& field) {
    if (&field == ui_->inviteEmailField) {
        inviteAction();
    } else if (&field == ui_->searchEmailField) {
        searchAction();
    }
}

void ImportContactsViewController::externEnterPressedForTextField(NSTextFieldColor& /*field*/) {
    updateInviteButton();
}

// Counting at once would still include the departing token, so removing the last address would
// leave the invite button enabled.
void ImportContactsViewController::deselectContact(const std::shared_ptr<Contact>& /*contact*/) {
    // The token leaves the list once this call has returned.
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0),
                                  [this] { updateInviteButton(); });
}

std::vector<std::string> ImportContactsViewController::invitationAddresses() const {
    std::vector<std::string> addresses;
    // Each candidate passes here, so the first occurrence fixes the position and later repeats are
    // dropped. The comparison is exact: two spellings that differ only in letter case both stay.
    auto add = [&addresses](const std::string& address) {
        if (KTStringEmail::isValidMail(address) &&
            std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
            addresses.push_back(address);
        }
    };
    for (const auto& token : ui_->tokensView->datas()) {
        add(token->nickName());
    }
    // There may be no input token, in which case only finished tokens and the e-mail field
    // contribute. Typed text is trimmed before the check, so a stray space around an address does
    // not make it invalid.
    if (ContactPickerTokenView* input = ui_->tokensView->inputTokenView()) {
        add(trimmed(input->nameLabel()->getText()));
    }
    add(trimmed(ui_->inviteEmailField->getText()));
    return addresses;
}

void ImportContactsViewController::updateInviteButton() {
    if (invitationAddresses().empty()) {
        ui_->inviteButton->desactive();
    } else {
        ui_->inviteButton->select();
    }
}

void ImportContactsViewController::inviteAction() {
    // The addresses are gathered afresh rather than taken from the button's last update, so what
    // is sent matches the fields at this moment.
    const std::vector<std::string> addresses = invitationAddresses();
    if (addresses.empty()) {
        return;
    }
    std::vector<std::shared_ptr<ExternalInvitation>> invitations;
    for (const std::string& address : addresses) {
        // Nothing but the address is known about the person invited, so it serves as mail,
        // nickname and identifier alike.
        auto invitation = std::make_shared<ExternalInvitation>();
        invitation->mail = address;
        invitation->contactNick = address;
        invitation->idString = address;
        invitations.push_back(std::move(invitation));
    }
    QString customText = ui_->inviteMessageField->getText();
    // A message equal to the localized placeholder counts as no message and is sent as an empty
    // text.
    if (customText == localized("custom_invite_text_placeholder_key")) {
        customText.clear();
    }
    contactService_->sendMailInvitations(invitations, customText.toStdString(),
                                         weakAs<KTAsyncRequestDelegate>());
    // The waiting popup stays up until the reply: success hides it, and failure goes through
    // invitationsDidFail.
    displayWaitingPopupForTitle(QString());
}

void ImportContactsViewController::invitationsDidSucceed() {
    // An empty text, not a null one, which the fields ignore.
    ui_->inviteEmailField->setText(QStringLiteral(""));
    ui_->inviteMessageField->setText(QStringLiteral(""));
    ui_->inviteButton->desactive();
    // The list emptied, with a fresh input token to type the next address in.
    ui_->tokensView->setDatas({});
    hidePopup();
    ui_->emailSentLabel->show();
}

// Sorts a failure into three cases: one that carries no server error just closes the waiting
// popup, a refusal with the known cause gets its own message, and anything else goes to the shared
// error handling.
void ImportContactsViewController::invitationsDidFail(const platform::Error& error) {
    auto serverError = ServerResponseError::serverError(error);
    if (!serverError) {
        hidePopup();
        return;
    }
    // The extension is tested before its cause is read, so an error of another kind is not
    // mistaken for a refusal because of a default value.
    if (serverError->HasExtension(OMResponseRoot::not_authorized_error_response) &&
        serverError->GetExtension(OMResponseRoot::not_authorized_error_response).cause() ==
            kInvitationRefusedCause) {
        displayForTitle(localized("error_occured_title_key"),
                        localized("invites_error_invite_message_key"));
        return;
    }
    handleError(error);
}

// Shared opening sequence of the three import screens. The template can live in this source file
// because its only uses are the three actions below.
template <typename Screen>
void ImportContactsViewController::openImportScreen(const std::shared_ptr<Screen>& screen) {
    // The navigation delegate is passed on at each opening, so the screen works with the one the
    // hub has now, not the one it had when the screens were made.
    screen->setDelegate(delegate());
    if (auto navigation = delegate()) {
        navigation->displaySideWithView(screen->view());
    }
    // The screen is told that it appeared only after its view has been handed to the side area.
    // This call is made even when there is no delegate to display it.
    screen->viewDidAppear();
}

void ImportContactsViewController::importAction() {
    platform::log::info(kTag, "importAction");
    openImportScreen(importFacebookViewController_);
}

void ImportContactsViewController::importAddressBookAction() {
    platform::log::info(kTag, "importAddressBookAction");
    openImportScreen(importAddressBookViewController_);
}

void ImportContactsViewController::importGooglePlusAction() {
    platform::log::info(kTag, "importGooglePlusAction");
    openImportScreen(importGooglePlusViewController_);
}

void ImportContactsViewController::learnMoreAction() {
    // The address is optional; without one the button does nothing.
    if (auto address = manifestService_->referralUrl()) {
        urlOpener_->open(*address);
    }
}

void ImportContactsViewController::closeAction() {
    if (auto navigation = delegate()) {
        navigation->closeSideView();
    }
}

// Each accessor returns the widget of the same name from the generated interface, so a name listed
// here must match both the header's declaration and the object name in the .ui file. A mismatch
// fails to compile.
#define IMPORT_HUB_OUTLET(Type, name)                  \
    Type* ImportContactsViewController::name() const { \
        return ui_->name;                              \
    }
IMPORT_HUB_OUTLET(NSTextFieldColor, searchEmailField)
IMPORT_HUB_OUTLET(NSTextFieldColor, inviteEmailField)
IMPORT_HUB_OUTLET(NSTextFieldColor, inviteMessageField)
IMPORT_HUB_OUTLET(TokensView, tokensView)
IMPORT_HUB_OUTLET(NSButtonColor, searchButton)
IMPORT_HUB_OUTLET(NSButtonColor, inviteButton)
IMPORT_HUB_OUTLET(NSButtonColor, importButton)
IMPORT_HUB_OUTLET(NSButtonColor, importAddressBookButton)
IMPORT_HUB_OUTLET(NSButtonColor, importGooglePlusButton)
IMPORT_HUB_OUTLET(NSButtonColor, learnMoreButton)
IMPORT_HUB_OUTLET(NSButtonColor, closeButton)
IMPORT_HUB_OUTLET(MyTableView, contactsTable)
IMPORT_HUB_OUTLET(QWidget, mainContentView)
IMPORT_HUB_OUTLET(QLabel, foundLabel)
IMPORT_HUB_OUTLET(QLabel, emailSentLabel)
IMPORT_HUB_OUTLET(QLabel, referralCountSentLabel)
IMPORT_HUB_OUTLET(QLabel, referralCountQualifiedLabel)
#undef IMPORT_HUB_OUTLET
