#pragma once

#include "ViewController/Avatar/AvatarViewController.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSTextFieldValidationDelegate.h"
#include "ViewController/Controls/TableViewDataSource.h"
#include "ViewController/Settings/BaseSettingsViewController.h"
#include "core/connection/sessions/UserSessionHolder.h"
#include "core/services/AccountService.h"
#include "core/services/ProfileService.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Email;
class TableView;
class NSViewColor;
class ProfileSettingsCellView;
class TableCellView;
class UserProfile;

namespace Ui {
class ProfileSettingsViewController;
class ProfileSettingsCreatorCell;
}  // namespace Ui

// The "Profile" tab: the own profile's avatar, names, place and work, kept here
// until the window's Apply sends them, and its e-mail addresses, whose actions go
// to the server at once. The address list follows the profile, which the e-mail
// handlers change once the server has accepted a change. At most five addresses:
// from the fifth on there is no row to add one.
class ProfileSettingsViewController : public BaseSettingsViewController,
                                      public NSTextFieldValidationDelegate,
                                      public KTBusinessObjectUpdateDelegate,
                                      public AvatarViewDelegate,
                                      public TableViewDataSource {
    Q_OBJECT

  public:
    static constexpr std::size_t kMaximumEmails = 5;
    static constexpr int kSavedAvatarSide = 256;
    static constexpr int kSavedAvatarQuality = 90;

    static void declareInjections(platform::di::Injections<ProfileSettingsViewController>& in) {
        in.inherit<BaseSettingsViewController>();
        in.property("profileService", &ProfileSettingsViewController::profileService_);
        in.property("accountService", &ProfileSettingsViewController::accountService_);
        in.property("sessionHolder", &ProfileSettingsViewController::sessionHolder_);
    }

    ProfileSettingsViewController();
    ~ProfileSettingsViewController() override;

    void awakeFromNib() override;
    // Sets the tab up on every appearance.
    void viewDidAppear() override;
    void viewWillDisappear() override { unload(); }
    void unload();

    bool isChanged() const { return isChanged_; }
    bool profileHasChanged() const { return profileHasChanged_; }
    void startProfileUpdating();

    void addEmail();
    void primaryAction(ProfileSettingsCellView& row);
    void removeEmail(ProfileSettingsCellView& row);

    // The picture scaled to 256 × 256 and written as JPEG at quality 90; none when
    // there is no picture to scale.
    static std::optional<std::string> avatarData(const std::optional<QImage>& picture);

    // NSTextFieldValidationDelegate.
    bool externValidationForTextField(NSTextFieldColor& field) override;
    void externErrorForTextField(NSTextFieldColor& field, bool result) override;
    // KTBusinessObjectUpdateDelegate.
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& object,
                                  const std::string& propertyName,
                                  const std::any& oldValue) override;
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& object) override;
    // AvatarViewDelegate.
    void avatarViewDidChanged() override { isChanged_ = true; }
    // TableViewDataSource: the addresses, then the add row.
    int numberOfRowsInTableView(TableView& tableView) override;
    QWidget* tableViewViewForRow(TableView& tableView, int row) override;
    double tableViewHeightOfRow(TableView& tableView, int row) override;

    const std::shared_ptr<UserProfile>& profile() const { return profile_; }
    const std::shared_ptr<AvatarViewController>& avatarViewController() const {
        return avatarViewController_;
    }
    const std::optional<std::vector<std::shared_ptr<Email>>>& emailsArray() const {
        return emailsArray_;
    }
    NSTextFieldColor* field(const char* name) const;
    // The address rows and the add row, top down.
    TableView* emailsTable() const;
    int rowCount() const;
    int rowHeight(int row) const;
    // The address row at `row`, or none.
    ProfileSettingsCellView* emailRow(int row) const;
    // The add row's field and button, while the table shows the add row.
    NSTextFieldColor* creatorField() const;
    NSButtonColor* creatorButton() const { return creatorButton_; }

  private:
    // The seven fields in the order a save writes them.
    struct Fields {
        std::string nickName, firstName, lastName, city, country, company, jobTitle;
    };

    void registerRequestHandlers();
    void reloadEmails();
    void reloadTable();
    ProfileSettingsCellView* rowOfAddress(const std::string& address) const;
    TableCellView* makeCreatorCell();
    ProfileSettingsCellView* makeAddressRow(int index);
    std::size_t addressCount() const { return emailsArray_ ? emailsArray_->size() : 0; }
    void fillFields();
    void setUpRules();
    Fields fieldsOfProfile() const;
    void applyFields(const Fields& fields);
    void startAvatarUpdate();
    void hideWaitingPopup();
    void showError(const platform::Error& error);
    std::weak_ptr<ProfileSettingsViewController> weakSelf() {
        return weakAs<ProfileSettingsViewController>();
    }

    std::unique_ptr<Ui::ProfileSettingsViewController> ui_;
    std::shared_ptr<ProfileService> profileService_;
    std::shared_ptr<AccountService> accountService_;
    std::shared_ptr<UserSessionHolder> sessionHolder_;
    std::shared_ptr<UserProfile> profile_;
    std::shared_ptr<AvatarViewController> avatarViewController_;
    std::optional<std::vector<std::shared_ptr<Email>>> emailsArray_;
    QPointer<QWidget> cellCreateView_;
    QPointer<NSTextFieldColor> creatorField_;
    QPointer<NSButtonColor> creatorButton_;
    QPointer<ProfileSettingsCellView> currentCellView_;
    // The table is reloaded on every profile update and every appearance (a resize of
    // the window counts), and an address row is made anew each time, so a row forgets
    // its state: the addresses whose validation mail went out again are kept here, and
    // their rows made inactive on each reload.
    // The address of the resend on its way, since its row may be gone by its answer.
    std::optional<std::string> resendingAddress_;
    std::set<std::string> resentAddresses_;
    // What the profile held before the fields last sent, put back when refused.
    std::optional<Fields> sentFrom_;
    bool isChanged_ = false;
    bool profileHasChanged_ = false;
    bool rulesSet_ = false;
    // The add button's own "valid" report after a free address starts no new check.
    bool markingAddressValid_ = false;
};
