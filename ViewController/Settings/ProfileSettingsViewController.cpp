/*
 * Shows the own profile's fields, avatar and addresses, and turns edits and clicks into requests.
 * viewDidAppear loads the profile; an unset emailsArray_ tells it to attach as delegate and fill
 * the fields, and unload clears that list so that the next appearance does so again. Edits of
 * fields and picture set flags that startProfileUpdating reads, while address actions send their
 * request directly. Answers arrive in the handlers set by registerRequestHandlers, and profile
 * notifications rebuild the address list through reloadEmails. The table pulls its rows from this
 * class, so a change to emailsArray_ needs a reloadTable after it.
 */
#include "ViewController/Settings/ProfileSettingsViewController.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/TableView.h"
#include "ViewController/Settings/ProfileSettingsCellView.h"
#include "ViewController/Shell/LocalizedStrings.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Email.h"
#include "core/model/UserProfile.h"
#include "core/requests/AccountRequests.h"
#include "core/requests/ProfileRequests.h"
#include "core/requests/ValueResults.h"
#include "platform/log/Log.h"
#include "ui_ProfileSettingsCreatorCell.h"
#include "ui_ProfileSettingsViewController.h"

#include <QBuffer>

namespace {

constexpr std::string_view kTag = "ProfileSettings";
constexpr int kAddressRowHeight = 20;
constexpr int kAddRowHeight = 40;
// The same identifier registers the factory in the constructor and requests the add row in
// tableViewViewForRow; the two uses must agree.
constexpr const char* kCreatorCell = "creatorCell";

QString localized(const char* key) {
    return ombrel::ui::localizedString(QString::fromLatin1(key));
}

// toStdString encodes as UTF-8, so accented names pass unharmed into the model's std::string
// fields.
std::string textOf(const NSTextFieldColor* field) {
    return field->getText().toStdString();
}

}  // namespace

// The add row's factory must be registered before awakeFromNib attaches the data source, because
// even an empty address list asks for that row. The request handlers are likewise in place before
// a request can go out.
ProfileSettingsViewController::ProfileSettingsViewController()
    : ui_(std::make_unique<Ui::ProfileSettingsViewController>()) {
    ui_->setupUi(this);
    ui_->emailsTable->viewport()->setAutoFillBackground(false);
    ui_->emailsTable->registerNib([this] { return makeCreatorCell(); }, kCreatorCell);
    registerRequestHandlers();
}

// Removal goes by raw pointer, which still identifies this object here, whereas a weak pointer to
// an object under destruction can no longer be locked.
ProfileSettingsViewController::~ProfileSettingsViewController() {
    if (profile_) {
        profile_->removeDelegate(this);
    }
}

void ProfileSettingsViewController::awakeFromNib() {
    BaseSettingsViewController::awakeFromNib();
    ui_->emailsTable->setDataSource(weakSelf());
    viewDidAppear();
}

// Looks among direct children only and gives null for an unknown name. Callers in this class use
// the result unchecked, so the names they pass must match the object names in the form.
NSTextFieldColor* ProfileSettingsViewController::field(const char* name) const {
    return findChild<NSTextFieldColor*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

TableView* ProfileSettingsViewController::emailsTable() const {
    return ui_->emailsTable;
}

int ProfileSettingsViewController::rowCount() const {
    return ui_->emailsTable->numberOfRows();
}

int ProfileSettingsViewController::rowHeight(int row) const {
    return ui_->emailsTable->rectOfRow(row).height();
}

// The cast yields null for the add row, which is a plain TableCellView.
ProfileSettingsCellView* ProfileSettingsViewController::emailRow(int row) const {
    return qobject_cast<ProfileSettingsCellView*>(ui_->emailsTable->viewAtColumn(0, row, false));
}

// Can run repeatedly without an unload between: the avatar controller is created once, and fields
// are filled only while emailsArray_ is unset, so a repeated call does not overwrite what the user
// has typed. Without a connection, a profile kept from an earlier appearance is used again.
void ProfileSettingsViewController::viewDidAppear() {
    reloadTable();
    if (sessionHolder_ && sessionHolder_->isConnected()) {
        // None while the own profile is not loaded yet: the tab keeps none until
        // it is shown again.
        if (auto cached = profileService_->loadProfile(weakSelf())) {
            // The service hands back generic objects; the first one that is a UserProfile is
            // taken.
            for (const auto& object : *cached) {
                if (auto own = std::dynamic_pointer_cast<UserProfile>(object)) {
                    profile_ = own;
                    break;
                }
            }
        }
    }
    // Made before the profile check below, so that wherever profile_ is set by this method the
    // avatar controller exists too. startProfileUpdating and the update handlers rely on that and
    // use it unchecked.
    if (!avatarViewController_) {
        avatarViewController_ = std::make_shared<AvatarViewController>(0, *ui_->avatarView);
        ui_->avatarView->setBorder(0, Qt::transparent);
        ui_->avatarView->setCornerRadius(0);
        ui_->editProfileButton->hide();
        avatarViewController_->setDelegate(weakSelf());
    }
    if (!profile_) {
        return;
    }
    // Repeated on each appearance with a profile, since profile_ may have been replaced by another
    // object since the last one.
    avatarViewController_->setProfile(profile_);
    avatarViewController_->setLoadBig(true);
    avatarViewController_->loadThumbnailAvatarView();
    avatarViewController_->setEditable(true);
    // The picture is replaced by clicking it.
    avatarViewController_->avatarImageView()->setRzenabled(true);
    // On the first appearance the fields are filled before setUpRules makes this class their
    // delegate, so that first fill is not reported here as a user's edit.
    if (!emailsArray_) {
        profile_->addDelegate(weakSelf());
        reloadEmails();
        fillFields();
        setUpRules();
    }
}

void ProfileSettingsViewController::fillFields() {
    const Fields stored = fieldsOfProfile();
    // The pairs point into stored, which must therefore outlive the loop. Fields are matched by
    // name here, so the order of the pairs is free.
    const std::pair<const char*, const std::string*> fields[] = {
        {"firstNameField", &stored.firstName}, {"lastNameField", &stored.lastName},
        {"nickNameField", &stored.nickName},   {"cityField", &stored.city},
        {"countryField", &stored.country},     {"companyField", &stored.company},
        {"jobField", &stored.jobTitle}};
    for (const auto& [name, text] : fields) {
        field(name)->setText(QString::fromStdString(*text));
    }
}

// Runs its body once per controller, because the fields outlive unload and a second pass would add
// the same validation types again. The last argument is the minimum length: 2 for first and last
// name, 3 for the nickname; the other four fields get no length rule.
void ProfileSettingsViewController::setUpRules() {
    if (rulesSet_) {
        return;
    }
    rulesSet_ = true;
    const QString minimumLength = QString::fromLatin1(NSTextFieldColor::kValidateMinimumLength);
    field("firstNameField")
        ->addValidationType(minimumLength, localized("signup_invalid_firstname_key"), 2);
    field("lastNameField")
        ->addValidationType(minimumLength, localized("signup_invalid_lastname_key"), 2);
    field("nickNameField")
        ->addValidationType(minimumLength, localized("signup_invalid_nickname_key"), 3);
    for (const char* name : {"firstNameField", "lastNameField", "nickNameField", "cityField",
                             "countryField", "companyField", "jobField"}) {
        field(name)->setValidOnChange(true);
        field(name)->setValidationDelegate(weakSelf());
    }
}

// Detaches from the profile and forgets the list, but keeps profile_ for the next appearance.
// Clearing resentAddresses_ lets the rows offer a resend again when the tab is next shown.
void ProfileSettingsViewController::unload() {
    if (avatarViewController_) {
        avatarViewController_->unload();
    }
    if (profile_) {
        profile_->removeDelegate(this);
    }
    emailsArray_.reset();
    resentAddresses_.clear();
}

// Takes its own vector of the profile's addresses, so the entry addEmail appends stays out of the
// profile's list. Without a profile the result is an empty list, which still counts as set.
void ProfileSettingsViewController::reloadEmails() {
    emailsArray_ = profile_ ? profile_->emails() : std::vector<std::shared_ptr<Email>>{};
    reloadTable();
}

void ProfileSettingsViewController::reloadTable() {
    ui_->emailsTable->reloadData();
}

// With 3 addresses this gives 4 rows, the last being the add row; with 5 it gives 5 rows and no
// add row. A longer list is shown whole, since the limit affects just the add row.
int ProfileSettingsViewController::numberOfRowsInTableView(TableView&) {
    const std::size_t addresses = addressCount();
    return static_cast<int>(addresses < kMaximumEmails ? addresses + 1 : addresses);
}

QWidget* ProfileSettingsViewController::tableViewViewForRow(TableView& table, int row) {
    if (row < 0) {
        return nullptr;
    }
    if (static_cast<std::size_t>(row) < addressCount()) {
        return makeAddressRow(row);
    }
    // The one add row comes back from the table's pool with what is typed in it.
    return table.makeViewWithIdentifier(kCreatorCell, nullptr);
}

// With 3 addresses, rows 0 to 2 are 20 high and row 3, the add row, is 40. The test must match the
// one in tableViewViewForRow, or a row gets the other kind's height.
double ProfileSettingsViewController::tableViewHeightOfRow(TableView&, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < addressCount() ? kAddressRowHeight
                                                                      : kAddRowHeight;
}

// The index must be below addressCount(), which tableViewViewForRow checks; that also guarantees
// that emailsArray_ is set.
ProfileSettingsCellView* ProfileSettingsViewController::makeAddressRow(int index) {
    auto* cell = new ProfileSettingsCellView();
    cell->setEmail((*emailsArray_)[static_cast<std::size_t>(index)]);
    cell->setRow(index);
    // The row is held by QPointer because reloads replace rows: once the cell is destroyed, target
    // is null and the click does nothing.
    connect(cell->primaryButton(), &QPushButton::clicked, this,
            [this, target = QPointer<ProfileSettingsCellView>(cell)] {
                if (target) {
                    primaryAction(*target);
                }
            });
    connect(cell->secondaryButton(), &QPushButton::clicked, this,
            [this, target = QPointer<ProfileSettingsCellView>(cell)] {
                if (target) {
                    removeEmail(*target);
                }
            });
    // A rebuilt row starts with a fresh button, so the earlier resend has to be applied to it
    // again from the set.
    if (cell->email() && resentAddresses_.contains(cell->email()->email())) {
        cell->primaryButton()->desactive();
    }
    return cell;
}

// Compares address text, not Email pointers, because a profile update can put new Email objects
// into the list. The enumeration runs to its end, and the null test on found keeps the first
// match; the result is null when no available row shows the address.
ProfileSettingsCellView* ProfileSettingsViewController::rowOfAddress(
    const std::string& address) const {
    ProfileSettingsCellView* found = nullptr;
    ui_->emailsTable->enumerateAvailableRowViewsUsingBlock([&](QWidget* view, int) {
        auto* cell = qobject_cast<ProfileSettingsCellView*>(view);
        if (found == nullptr && cell && cell->email() && cell->email()->email() == address) {
            found = cell;
        }
    });
    return found;
}

TableCellView* ProfileSettingsViewController::makeCreatorCell() {
    auto* creator = new TableCellView();
    // The form object holds just pointers and may go out of scope: setupUi gives the widgets to
    // creator, which owns them. The QPointer members keep access to them and turn null when the
    // cell is destroyed.
    Ui::ProfileSettingsCreatorCell form;
    form.setupUi(creator);
    cellCreateView_ = creator;
    creatorField_ = form.emailTitle;
    creatorButton_ = form.emailButton;
    creatorField_->addValidationType(QString::fromLatin1(NSTextFieldColor::kValidateEmail),
                                     QString());
    creatorField_->setAsExternalError(true);
    creatorField_->setValidOnChange(true);
    creatorField_->setNotDisplayInternalErrors(true);
    creatorField_->setBorder(1, ombrelLightGreyColor());
    creatorField_->setPlaceholder(localized("add_email_placeholder_key"));
    // The button starts inactive and becomes usable when the server reports the typed address as
    // free.
    creatorButton_->desactive();
    connect(creatorButton_, &QPushButton::clicked, this, [this] { addEmail(); });
    // Set last, so that configuring the field above does not report to this class.
    creatorField_->setValidationDelegate(weakSelf());
    return creator;
}

// Marks the profile as edited and, once a last name exists, rebuilds the nickname from both names:
// "Ann" and "Lee" give "Ann Lee", replacing a nickname typed before. Setting the nickname cannot
// loop, since a report from that field does not meet the condition. Returning true adds no
// objection to the field's own rules.
bool ProfileSettingsViewController::externValidationForTextField(NSTextFieldColor& changed) {
    profileHasChanged_ = true;
    NSTextFieldColor* lastName = field("lastNameField");
    if ((&changed == field("firstNameField") || &changed == lastName) &&
        !lastName->getText().isEmpty()) {
        field("nickNameField")
            ->setText(QStringLiteral("%1 %2").arg(field("firstNameField")->getText(),
                                                  lastName->getText()));
    }
    return true;
}

// Receives the outcome of a field's validation. For the add field, a malformed address disables
// the button at once, while a well-formed one goes to the server, whose answer decides in the
// CheckMailAvailabilityRequest handler.
void ProfileSettingsViewController::externErrorForTextField(NSTextFieldColor& changed,
                                                            bool result) {
    if (&changed != creatorField_ || markingAddressValid_) {
        return;
    }
    if (!result) {
        creatorButton_->desactive();
        return;
    }
    accountService_->checkMail(textOf(creatorField_), weakSelf());
}

void ProfileSettingsViewController::addEmail() {
    if (!creatorField_ || creatorButton_->isDesactivated()) {
        return;
    }
    // Copied before the field is cleared below, as the request and the new list entry both need
    // it.
    const std::string address = textOf(creatorField_);
    if (address.empty()) {
        return;
    }
    creatorField_->setText(QStringLiteral(""));
    creatorButton_->desactive();
    if (emailsArray_) {
        // Makes the address visible before the server answers. The entry is local: the next
        // reloadEmails replaces the whole list with the profile's.
        emailsArray_->push_back(Email::withAddress(address));
    }
    profileService_->addEmail(address, weakSelf());
    reloadTable();
}

// One button serves two actions: a validated address becomes the default, an unvalidated one gets
// its validation mail again. An inactive button is checked here as well, so direct calls are
// refused too.
void ProfileSettingsViewController::primaryAction(ProfileSettingsCellView& row) {
    if (!row.email() || row.primaryButton()->isDesactivated()) {
        return;
    }
    currentCellView_ = &row;
    if (auto popups = popupsDelegate()) {
        popups->displayWaitingPopupForTitle(QString());
    }
    if (row.validated()) {
        profileService_->setEmailAsDefault(row.email(), weakSelf());
    } else {
        // A copy of the text rather than the row, so that the success handler can still record the
        // address after a reload.
        resendingAddress_ = row.email()->email();
        profileService_->resendValidationEmail(row.email()->email(), weakSelf());
    }
}

// The list is left unchanged here; the waiting popup stays until the RemoveEmailRequest handlers
// hide it.
void ProfileSettingsViewController::removeEmail(ProfileSettingsCellView& row) {
    if (!row.email()) {
        return;
    }
    currentCellView_ = &row;
    if (auto popups = popupsDelegate()) {
        popups->displayWaitingPopupForTitle(QString());
    }
    profileService_->removeEmail(row.email(), weakSelf());
}

// The initialiser is positional and must follow the member order of Fields. Since the members are
// all strings, a swapped pair would compile and put, say, the city into the country.
ProfileSettingsViewController::Fields ProfileSettingsViewController::fieldsOfProfile() const {
    return Fields{profile_->nickName(), profile_->firstName(), profile_->lastName(),
                  profile_->city(),     profile_->country(),   profile_->company(),
                  profile_->jobTitle()};
}

// Serves both the save and its undo. Setters for further fields belong between beginUpdate and
// commitUpdate, so that they are part of the same update.
void ProfileSettingsViewController::applyFields(const Fields& fields) {
    profile_->beginUpdate();
    profile_->setNickName(fields.nickName);
    profile_->setFirstName(fields.firstName);
    profile_->setLastName(fields.lastName);
    profile_->setCity(fields.city);
    profile_->setCountry(fields.country);
    profile_->setCompany(fields.company);
    profile_->setJobTitle(fields.jobTitle);
    profile_->commitUpdate();
}

std::optional<std::string> ProfileSettingsViewController::avatarData(
    const std::optional<QImage>& picture) {
    if (!picture || picture->isNull()) {
        platform::log::info(kTag, "Invalid Image");
        return std::nullopt;
    }
    // The aspect ratio is ignored, so a 512 × 256 picture is squeezed to 256 × 256 rather than
    // cropped. RGB32 drops the alpha channel, which JPEG cannot store.
    const QImage scaled = picture
                              ->scaled(kSavedAvatarSide, kSavedAvatarSide, Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Fails too when the image cannot be encoded; the caller then treats it like a missing
    // picture.
    if (!buffer.open(QIODevice::WriteOnly) || !scaled.save(&buffer, "JPEG", kSavedAvatarQuality)) {
        return std::nullopt;
    }
    // The string carries raw JPEG bytes, zeros included, so its size counts and it must not be
    // handled as C text.
    return bytes.toStdString();
}

// Picture and fields travel as two separate requests with their own handlers. The picture is
// prepared first, because an unusable one ends the method before the fields are applied or sent.
void ProfileSettingsViewController::startProfileUpdating() {
    if (!profile_) {
        return;
    }
    std::optional<std::string> avatar;
    if (isChanged_) {
        avatar = avatarData(avatarViewController_->avatarImageView()->image());
        if (!avatar) {
            // Nothing goes out: the user picks another picture or cancels.
            if (auto popups = popupsDelegate()) {
                popups->displayForTitle(localized("error_profile_picture_key"), QString());
            }
            return;
        }
        profileService_->changeAvatar(*avatar, weakSelf());
    }
    if (profileHasChanged_) {
        // Must be read before applyFields overwrites the profile; the failure handler restores
        // from it.
        sentFrom_ = fieldsOfProfile();
        applyFields(Fields{textOf(field("nickNameField")), textOf(field("firstNameField")),
                           textOf(field("lastNameField")), textOf(field("cityField")),
                           textOf(field("countryField")), textOf(field("companyField")),
                           textOf(field("jobField"))});
        // Still set until the server took them, so that another Apply sends them again.
        profile_->sendUpdateRequest(weakSelf());
    }
    if (auto popups = popupsDelegate()) {
        popups->displayWaitingPopupForTitle(QStringLiteral("Profile updating ..."));
    }
}

void ProfileSettingsViewController::hideWaitingPopup() {
    if (auto popups = popupsDelegate()) {
        popups->hidePopup();
    }
}

void ProfileSettingsViewController::showError(const platform::Error& error) {
    if (auto popups = popupsDelegate()) {
        popups->handleError(error);
    }
}

void ProfileSettingsViewController::registerRequestHandlers() {
    onRequestSuccess<UpdateAvatarRequest, GuidResult>(
        [this](const std::shared_ptr<GuidResult>& photo) {
            if (profile_) {
                // The answer carries the new photo's id, which is written into the local profile
                // here. The nickname is written back with its own value in the same update.
                profile_->beginUpdate();
                profile_->setPhotoId(photo->guid);
                profile_->setNickName(profile_->nickName());
                profile_->commitUpdate();
            }
            isChanged_ = false;
            hideWaitingPopup();
            closeWindowSoon();
        });
    // isChanged_ stays set, so another Apply sends the picture again.
    onRequestFailure<UpdateAvatarRequest>([this](const platform::Error&) {
        hideWaitingPopup();
        if (auto popups = popupsDelegate()) {
            popups->displayForTitle(localized("error_profile_picture_key"), QString());
        }
    });
    onRequestSuccess<UpdateProfileRequest>([this] {
        profileHasChanged_ = false;
        sentFrom_.reset();
        avatarViewController_->loadAvatarView();
        hideWaitingPopup();
        closeWindowSoon();
    });
    onRequestFailure<UpdateProfileRequest>([this](const platform::Error& error) {
        hideWaitingPopup();
        // The profile shows what the server holds; the fields keep the edits.
        if (sentFrom_ && profile_) {
            applyFields(*sentFrom_);
        }
        sentFrom_.reset();
        showError(error);
    });
    onRequestSuccess<CheckMailAvailabilityRequest, BooleanResult>(
        [this](const std::shared_ptr<BooleanResult>& free) {
            // The add row may have been destroyed while the check was under way; the QPointer is
            // then null and the answer is dropped.
            if (!creatorField_) {
                return;
            }
            if (free->value) {
                creatorButton_->select();
                // The flag encloses just setValid, whose report would otherwise reach
                // externErrorForTextField, call checkMail and lead back here in a circle.
                markingAddressValid_ = true;
                creatorField_->setValid();
                markingAddressValid_ = false;
            } else {
                creatorButton_->desactive();
                creatorField_->displayErrorWithText(localized("email_already_used_key"));
            }
        });
    // Without an answer the button keeps its state and no error is shown.
    onRequestFailure<CheckMailAvailabilityRequest>([](const platform::Error&) {});
    // Nothing to do on success: the row was already added by addEmail, and the list is rebuilt
    // when the profile reports a change.
    onRequestSuccess<AddEmailRequest>([] {});
    onRequestFailure<AddEmailRequest>([this](const platform::Error& error) { showError(error); });
    onRequestSuccess<SetEmailAsDefaultRequest>([this] {
        hideWaitingPopup();
        reloadTable();
    });
    onRequestSuccess<ResendValidationEmailRequest>([this] {
        if (resendingAddress_) {
            // Recorded even when no row is found, so that a row built later for this address
            // starts inactive.
            resentAddresses_.insert(*resendingAddress_);
            if (ProfileSettingsCellView* row = rowOfAddress(*resendingAddress_)) {
                row->primaryButton()->desactive();
            }
            resendingAddress_.reset();
        }
        hideWaitingPopup();
    });
    onRequestSuccess<RemoveEmailRequest>([this] {
        hideWaitingPopup();
        if (currentCellView_) {
            // Emptying the row makes later clicks on it harmless, since primaryAction and
            // removeEmail return when there is no address. The pointer is null if a reload has
            // already destroyed the row.
            currentCellView_->setEmail(nullptr);
        }
        reloadTable();
    });
    // Shared by the three address requests that show a waiting popup. It hides that popup before
    // showing the error, because both go through the same popups delegate.
    const auto addressRequestFailed = [this](const platform::Error& error) {
        resendingAddress_.reset();
        hideWaitingPopup();
        showError(error);
    };
    onRequestFailure<SetEmailAsDefaultRequest>(addressRequestFailed);
    onRequestFailure<ResendValidationEmailRequest>(addressRequestFailed);
    onRequestFailure<RemoveEmailRequest>(addressRequestFailed);
}

// Reloads whichever property changed, and leaves the text fields alone so that unsaved edits
// survive.
void ProfileSettingsViewController::objectHadPropertyUpdated(
    const std::shared_ptr<KTBusinessObject>&, const std::string&, const std::any&) {
    reloadEmails();
}

void ProfileSettingsViewController::objectHadMultiplePropertiesUpdated(
    const std::shared_ptr<KTBusinessObject>& object) {
    // The notified object may be a different instance from the one held; adopting it keeps later
    // reads and saves on the current profile.
    if (auto own = std::dynamic_pointer_cast<UserProfile>(object)) {
        profile_ = own;
    }
    reloadEmails();
}

// The add cell can stay alive in the table's pool while it is not shown, for instance with five
// addresses, so a non-null pointer is not enough and its row is checked too.
NSTextFieldColor* ProfileSettingsViewController::creatorField() const {
    return cellCreateView_ && ui_->emailsTable->rowForView(cellCreateView_) >= 0
               ? creatorField_.data()
               : nullptr;
}
