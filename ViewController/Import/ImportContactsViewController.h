#pragma once

#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Controls/TableViewDataSource.h"
#include "ViewController/Import/ContactsCellDelegate.h"
#include "core/services/AccountService.h"
#include "core/services/ContactService.h"
#include "core/services/ManifestService.h"
#include "platform/di/Injections.h"
#include "platform/urlopener/UrlOpener.h"
#include "toolkit/KTRequestIdentifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactsCellView;
class ImportAddressBookViewController;
class ImportFacebookViewController;
class ImportGooglePlusViewController;
class MyTableView;
class NSButtonColor;
class NSTextFieldColor;
class QLabel;
class QScrollArea;
class ShortProfile;

namespace Ui {
class ImportContactsViewController;
}

// The import hub of the side area, from which the user grows the contact list: a
// search of members by name with an "Invite" on each member found, an invitation by
// e-mail of people who are no members yet, with a personal message, the three import
// screens and the referral programme's page. Made once a log-in; it keeps its search,
// its unsent addresses and its sent label between openings.
class ImportContactsViewController : public BaseViewController,
                                     public NSTextFieldValidationDelegate,
                                     public TokensViewDelegate,
                                     public TableViewDataSource,
                                     public ContactsCellDelegate {
    Q_OBJECT

  public:
    using Profiles = std::vector<std::shared_ptr<ShortProfile>>;

    static constexpr int kRowHeight = 34;
    static constexpr int kMaximumListHeight = 180;

    static void declareInjections(platform::di::Injections<ImportContactsViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("contactService", &ImportContactsViewController::contactService_);
        in.property("accountService", &ImportContactsViewController::accountService_);
        in.property("manifestService", &ImportContactsViewController::manifestService_);
        in.property("urlOpener", &ImportContactsViewController::urlOpener_);
    }

    ImportContactsViewController();
    ~ImportContactsViewController() override;

    void awakeFromNib() override;

    // Actions.
    void searchAction();
    void inviteAction();
    void importAction();
    void importAddressBookAction();
    void importGooglePlusAction();
    void learnMoreAction();
    void closeAction();

    // The addresses an invitation goes to now, in order and each once: the tokens',
    // then one typed in the token field without Return, then the e-mail field's;
    // only those that pass the e-mail rule.
    std::vector<std::string> invitationAddresses() const;

    // The validity of the search and e-mail fields and of the token field's input.
    void externErrorForTextField(NSTextFieldColor& field, bool result) override;
    void enterPressedTextField(NSTextFieldColor& field) override;
    // The token field.
    void externEnterPressedForTextField(NSTextFieldColor& field) override;
    void deselectContact(const std::shared_ptr<Contact>& contact) override;

    // The results list.
    int numberOfRowsInTableView(TableView& tableView) override;
    QWidget* tableViewViewForRow(TableView& tableView, int row) override;
    double tableViewHeightOfRow(TableView& tableView, int row) override;

    // Results of the searches that are not the latest are dropped.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    const std::optional<Profiles>& searchResults() const { return searchResults_; }
    // Shows the members found, or hides the list without any.
    void setSearchResults(std::optional<Profiles> profiles);
    const ContactService::Contacts& contactArray() const { return contactArray_; }

    NSTextFieldColor* searchEmailField() const;
    NSTextFieldColor* inviteEmailField() const;
    NSTextFieldColor* inviteMessageField() const;
    TokensView* tokensView() const;
    NSButtonColor* searchButton() const;
    NSButtonColor* inviteButton() const;
    NSButtonColor* importButton() const;
    NSButtonColor* importAddressBookButton() const;
    NSButtonColor* importGooglePlusButton() const;
    NSButtonColor* learnMoreButton() const;
    NSButtonColor* closeButton() const;
    MyTableView* contactsTable() const;
    QWidget* mainContentView() const;
    QLabel* foundLabel() const;
    QLabel* emailSentLabel() const;
    QLabel* referralCountSentLabel() const;
    QLabel* referralCountQualifiedLabel() const;
    // The height that the results list is given.
    int constraint() const;

    const std::shared_ptr<ImportFacebookViewController>& importFacebookViewController() const {
        return importFacebookViewController_;
    }
    const std::shared_ptr<ImportAddressBookViewController>& importAddressBookViewController()
        const {
        return importAddressBookViewController_;
    }
    const std::shared_ptr<ImportGooglePlusViewController>& importGooglePlusViewController() const {
        return importGooglePlusViewController_;
    }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The screen as one of the interfaces it answers, held weakly by whoever it tells.
    template <typename Interface>
    std::weak_ptr<Interface> weakAs() {
        return std::shared_ptr<Interface>(std::static_pointer_cast<ImportContactsViewController>(shared_from_this()));
    }
    void setUpControls();
    void registerRequestHandlers();
    void makeImportScreens();
    template <typename Screen>
    void openImportScreen(const std::shared_ptr<Screen>& screen);
    ContactsCellView* makeContactsCell();
    // Shows the results of the last search, or hides the list without any.
    void layoutResults();
    void hideResults();
    void setListHeight(int height);
    void updateInviteButton();
    void invitationsDidSucceed();
    void invitationsDidFail(const platform::Error& error);
    void askReferralCounts();

    std::unique_ptr<Ui::ImportContactsViewController> ui_;
    ContactService::Contacts contactArray_;
    std::optional<Profiles> searchResults_;
    std::optional<KTRequestIdentifier> latestSearch_;
    bool bIsLoaded_ = false;
    bool referralAsked_ = false;
    std::shared_ptr<ImportFacebookViewController> importFacebookViewController_;
    std::shared_ptr<ImportAddressBookViewController> importAddressBookViewController_;
    std::shared_ptr<ImportGooglePlusViewController> importGooglePlusViewController_;

    std::shared_ptr<ContactService> contactService_;
    std::shared_ptr<AccountService> accountService_;
    std::shared_ptr<ManifestService> manifestService_;
    std::shared_ptr<platform::urlopener::UrlOpener> urlOpener_;
};
