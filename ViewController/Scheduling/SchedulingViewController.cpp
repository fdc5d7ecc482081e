/*
 * Turns what is entered in a form into one request for a scheduled conference. The constructor
 * builds the widgets; awakeFromNib then registers the answers to requests, loads the contacts and
 * fills the form. Typed text goes through search into searchResults_, which the table reads back
 * through its data source methods, and a touched row becomes a token. The calendar and the time
 * list both rewrite selectedDate_, from which the date line, the recurrence labels, the start and
 * the rule are derived. scheduleAction checks recipients and start before sending; success closes
 * the form, failure shows an error.
 */
#include "ViewController/Scheduling/SchedulingViewController.h"

#include "ViewController/Contacts/ContactPickerTokenView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/SelectViewController.h"
#include "ViewController/Controls/TableView.h"
#include "ViewController/Controls/TextRecolouring.h"
#include "ViewController/Import/ContactsCellView.h"
#include "ViewController/Popups/Popover.h"
#include "ViewController/Scheduling/ContactSearch.h"
#include "ViewController/Scheduling/InstructionView.h"
#include "ViewController/Scheduling/MyDatePicker.h"
#include "ViewController/Scheduling/NSDateAdditions.h"
#include "ViewController/Scheduling/SchedulingChoices.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/PlatformViewController.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Shell/ViewEffects.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/model/Contact.h"
#include "core/model/Profile.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTStringEmail.h"
#include "ui_SchedulingViewController.h"

#include <QDate>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

using Choices = SchedulingChoices;

// The popover shows a list that the form keeps: it lends the list's view and takes it
// out again, never deleting it.
class ChoiceListInPopover final : public PlatformViewController {
  public:
    explicit ChoiceListInPopover(SelectViewController& list) : list_(&list) {}
    QWidget* view() override { return list_; }

  private:
    // Becomes null by itself when the form destroys the list, so a popover that still holds this
    // controller answers a null view rather than a dangling one.
    QPointer<SelectViewController> list_;
};

// A popover is as tall as its rows up to the maximum: 4 recurrences take 96 and 7 durations 168,
// while the 96 times would take 2304 and are cut to 400, so that list has to scroll.
constexpr int kChoiceRowHeight = 24;
constexpr int kChoiceListMaximumHeight = 400;

// The lists keep their rows as QVariant. Holding plain strings in them also lets
// refreshRecurrenceChoices compare old and new rows by value.
std::vector<QVariant> asItems(const std::vector<std::string>& texts) {
    std::vector<QVariant> items;
    items.reserve(texts.size());
    for (const std::string& text : texts) {
        items.emplace_back(QString::fromStdString(text));
    }
    return items;
}

// The labels of the times of day, the same whatever today's summer time: read off a
// day in UTC, which has all 96.
std::vector<QVariant> timeItems() {
    // The same UTC context both makes the times and formats them. With two different zones the
    // labels would be shifted against their index, and selectDidChangedForSelect computes the time
    // from the index alone.
    KTDateContext utc;
    utc.timeZone = "UTC";
    std::vector<QVariant> items;
    for (const auto& time : Choices::timesOfDay(Choices::Date{}, utc)) {
        items.emplace_back(
            QString::fromStdString(Choices::format(time, Choices::kTimePattern, utc)));
    }
    return items;
}

}  // namespace

// Nothing here may call weakAs: it needs shared_from_this, which throws until a shared_ptr owns
// the object. Whatever hands the screen out as a delegate therefore waits for awakeFromNib, or
// sits in a lambda that runs later.
SchedulingViewController::SchedulingViewController()
    : ui_(std::make_unique<Ui::SchedulingViewController>()) {
    ui_->setupUi(contentView());
    resize(500, 700);
    connect(ui_->schedulingButton, &QPushButton::clicked, this, [this] { scheduleAction(); });
    connect(ui_->closeButton, &QPushButton::clicked, this, [this] { closeAction(); });
    connect(ui_->getStartedButton, &QPushButton::clicked, this, [this] { showGetStarted(); });
    connect(ui_->datePicker, &QCalendarWidget::clicked, this,
            [this](QDate day) { datePickerDidPick(day); });
    makeResultsList();
    makeScheduleView();
}

// Defined here, where the ui_ header is included, because unique_ptr needs the complete type to
// delete it and the class header only declares it.
SchedulingViewController::~SchedulingViewController() = default;

// Without a pinned context each call asks for the current one again, so "now" moves on between
// calls. A method that needs one consistent moment keeps a copy, as dateText does.
KTDateContext SchedulingViewController::dateContext() const {
    return pinnedContext_ ? *pinnedContext_ : KTDateContext::current();
}

void SchedulingViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    // Result rows made later run this again, as loading their file would.
    if (prepared_) {
        return;
    }
    prepared_ = true;
    // The handlers come first because prepareForm starts loading the contacts, and their answer
    // needs a handler to arrive at.
    registerRequestHandlers();
    prepareForm();
}

void SchedulingViewController::registerRequestHandlers() {
    // A later answer replaces the whole list of contacts. The search is then run again on the text
    // in the input token, so the user need not type another letter to see matches.
    onRequestSuccess<LoadContactsRequest, ContactsLoadedResult>(
        [this](const std::shared_ptr<ContactsLoadedResult>& loaded) {
            contactsArray_ = loaded->contacts;
            // What is typed already finds the contacts that have just come.
            if (ContactPickerTokenView* input = ui_->tokensView->inputTokenView()) {
                search(input->nameLabel()->getText());
            }
        });
    // A failed load is silent: contactsArray_ stays as it was, and addresses can still be typed.
    onRequestFailure<LoadContactsRequest>([](const platform::Error&) {});
    onRequestSuccess<CreateScheduledRequest>([this] { closeAction(); });
    // The form stays open with its entries after a failure, so the user can press the button
    // again.
    onRequestFailure<CreateScheduledRequest>([this](const platform::Error&) {
        displayHUDWithText(QStringLiteral("Scheduling error !"));
    });
}

// Runs once, from awakeFromNib. The order matters in the middle: dateText gives selectedDate_ a
// value, and the lists built after it read that date.
void SchedulingViewController::prepareForm() {
    // Keeps what the service returns straight away, if anything; the success handler overwrites it
    // when the request is answered.
    contactsArray_ = contactService_->loadContacts(weakAs<KTAsyncRequestDelegate>());
    titleTextField()->setText(QStringLiteral("Schedule a conference"));
    for (NSTextFieldColor* field :
         {ui_->timeTextField, ui_->durationTextField, ui_->recurringTextField}) {
        // These three fields act as buttons: they can't be typed in, and a click on them opens the
        // matching list through eventFilter.
        field->setBackgroundColor(Qt::transparent);
        field->setEditable(false);
        watchClicks(*field);
    }
    for (NSTextFieldColor* field :
         {ui_->titleSchedulingTextField, ui_->descriptionTextField, ui_->timeTextField,
          ui_->durationTextField, ui_->recurringTextField}) {
        field->setBorder(1.0, ombrelLightGreyColor());
        field->setCornerRadius(0);
    }
    for (QLabel* label : {ui_->recipientsLabel, ui_->aboutLabel, ui_->whenLabel}) {
        label->setFont(Theme::boldDefaultFontOfSize(15));
        ombrel::ui::recolourTextField(*label, ombrelDefaultTextColor());
    }
    for (QLabel* label :
         {ui_->timeLabel, ui_->durationLabel, ui_->recurringLabel, ui_->selectedDateText}) {
        label->setFont(Theme::defaultFontOfSize(13));
        ombrel::ui::recolourTextField(*label, ombrelDefaultTextColor());
    }
    ui_->timeZoneText->setFont(Theme::defaultFontOfSize(12));
    ombrel::ui::recolourTextField(*ui_->timeZoneText, ombrelMediumGreyColor());

    ui_->selectedDateText->setText(dateText());
    // A null control builds the list with its initial choice but opens no popover, so duration()
    // has a list to read even if the user never opens it.
    showTimeList(nullptr);
    showDurationList(nullptr);
    showRecurringList(nullptr);

    ui_->closeButton->setGrey();
    ui_->schedulingButton->select();
    ui_->getStartedButton->clearBackground();
    ui_->getStartedButton->setColor(ombrelGreenColor());
    ui_->descriptionTextField->setBAcceptMultiline(true);
    ui_->titleSchedulingTextField->setPlaceholder(QStringLiteral("Title"));
    ui_->descriptionTextField->setPlaceholder(QStringLiteral("Description"));

    TokensView& tokens = *ui_->tokensView;
    tokens.setBorder(1, ombrelLightGreyColor());
    tokens.setDelegate(weakAs<TokensViewDelegate>());
    tokens.setBIsEditable(true);
    tokens.setBAcceptInput(true);
    tokens.setDatas({});
    // Typed addresses go to the token field, which is where they are invited from.
    tokens.setPlaceHolder(QStringLiteral("Enter email addresses or select contacts"));
    // Comes after the tokens are emptied and the placeholder is set, since the height is measured
    // from the content.
    refreshRecipientsArea();

    // Today is taken in the context's time zone, which may be on another day than UTC. The limit
    // is set once and covers whole days only; scheduleAction compares the exact start with the
    // present moment.
    const auto today = NSDateAdditions::componentsOf(dateContext().now, dateContext());
    if (today) {
        ui_->datePicker->setMinimumDate(QDate(today->year, today->month, today->day));
    }
    ui_->datePicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
}

// The results float over the form rather than sit in its layout, so placeResults has to position
// them. The cell factory is a lambda that runs only when the table needs a row, by which time
// weakAs works.
void SchedulingViewController::makeResultsList() {
    auto* results = new QWidget(contentView());
    auto* layout = new QVBoxLayout(results);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new MyTableView(results);
    table->setUniformRowHeight(ContactsCellView::kRowHeight);
    layout->addWidget(table);
    results->hide();
    contactsResultsView_ = results;
    contactsTable_ = table;
    table->registerNib([this] { return makeContactsCell(); }, ContactsCellView::kIdentifier);
}

void SchedulingViewController::makeScheduleView() {
    auto* view = new QWidget(this);
    auto* layout = new QVBoxLayout(view);
    layout->setSpacing(10);
    auto* title = new QLabel(QStringLiteral("Schedule a conference"), view);
    title->setFont(Theme::boldDefaultFontOfSize(17));
    layout->addWidget(title);
    for (const char* step :
         {"1. Pick your participants: type two letters of a contact's name, or type an "
          "e-mail address and press Return.",
          "2. Give the conference a title, and a description if you like.",
          "3. Choose the day in the calendar, then the time, the duration and how often "
          "it comes back.",
          "4. Press Schedule: everybody is invited, and the conference waits in your "
          "Scheduled list."}) {
        // The width is fixed below before adjustSize, so that these wrapped texts get the height
        // they need at 360 pixels.
        auto* text = new QLabel(QString::fromUtf8(step), view);
        text->setWordWrap(true);
        text->setFont(Theme::defaultFontOfSize(13));
        layout->addWidget(text);
    }
    // Finds the title as well as the steps, as all of them are children of the view. Plain text
    // keeps Qt from guessing that a label holds markup.
    for (QLabel* label : view->findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        ombrel::ui::recolourTextField(*label, ombrelDefaultTextColor());
    }
    view->setFixedWidth(360);
    view->adjustSize();
    view->hide();
    scheduleView_ = view;
}

ContactsCellView* SchedulingViewController::makeContactsCell() {
    auto* cell = new ContactsCellView(container());
    cell->setDelegate(weakAs<ContactsCellDelegate>());
    return cell;
}

// Besides answering the date line it fills in the time zone label, and the first call fixes
// selectedDate_ to the present moment. The caller puts the returned text into its label.
QString SchedulingViewController::dateText() {
    const KTDateContext context = dateContext();
    if (!selectedDate_) {
        selectedDate_ = context.now;
    }
    ui_->timeZoneText->setText(QString::fromStdString(NSDateAdditions::timeZoneName(context)));
    return QString::fromStdString(
        Choices::format(*selectedDate_, Choices::kDateLinePattern, context));
}

// The date line goes first: dateText makes sure that a date is set, and refreshRecurrenceChoices
// does nothing without one.
void SchedulingViewController::refreshDateLine() {
    ui_->selectedDateText->setText(dateText());
    refreshRecurrenceChoices();
}

// Does nothing until the recurrence list exists, which is the case while prepareForm is still
// building the time list.
void SchedulingViewController::refreshRecurrenceChoices() {
    if (!recurringController_ || !selectedDate_) {
        return;
    }
    std::vector<QVariant> choices =
        asItems(Choices::recurrenceChoices(*selectedDate_, dateContext()));
    // Many date changes leave the labels alone, for instance a new time on the same day. Returning
    // here keeps the list and its selection untouched.
    if (choices == recurringController_->datasArray()) {
        return;
    }
    recurringController_->setDatasArray(choices);
    if (selectedRecurringCase_ == Choices::kMonthly) {
        // The shown choice follows its new label.
        recurringController_->setSelectedItem(choices[Choices::kMonthly]);
    }
}

// Builds the list on first use, then shows it in the one popover that all three lists share. The
// form owns the list through the unique_ptr, so its choice survives the closing of the popover.
void SchedulingViewController::showList(std::unique_ptr<SelectViewController>& list,
                                        QWidget* control,
                                        const std::function<void(SelectViewController&)>& build) {
    if (!list) {
        // The list is stored before build runs, because selectDidChangedForSelect recognises a
        // list by its address; a selection reported during build would otherwise match none of the
        // three.
        list = std::make_unique<SelectViewController>(weakAs<SelectDelegate>());
        list->hide();
        build(*list);
    }
    if (control == nullptr) {
        return;
    }
    if (!myPopover_) {
        myPopover_ = new Popover(this);
    }
    myPopover_->setContentViewController(std::make_shared<ChoiceListInPopover>(*list));
    const int width = static_cast<int>(list->getMaxWidth());
    const int height = std::min(kChoiceRowHeight * static_cast<int>(list->datasArray().size()),
                                kChoiceListMaximumHeight);
    myPopover_->setContentSize(QSize(width, height));
    myPopover_->showRelativeToRect(control->rect(), control, Popover::Edge::MaxX);
}

void SchedulingViewController::showTimeList(QWidget* control) {
    showList(timeController_, control, [](SelectViewController& list) {
        std::vector<QVariant> items = timeItems();
        list.setDatasArray(items);
        // 9 * 60 / 15 gives index 36, the row for 09:00.
        list.setSelectedItem(items[Choices::kInitialHour * 60 / Choices::kMinutesPerTimeStep]);
    });
}

void SchedulingViewController::showDurationList(QWidget* control) {
    showList(durationController_, control, [](SelectViewController& list) {
        std::vector<QVariant> items;
        for (std::string_view duration : Choices::kDurations) {
            // The size is passed along because a string_view does not promise a terminating zero.
            items.emplace_back(QString::fromUtf8(duration.data(), duration.size()));
        }
        list.setDatasArray(items);
        list.setSelectedItem(
            QString::fromUtf8(Choices::kInitialDuration.data(), Choices::kInitialDuration.size()));
    });
}

void SchedulingViewController::showRecurringList(QWidget* control) {
    showList(recurringController_, control, [this](SelectViewController& list) {
        // Needs selectedDate_ to be set, as the monthly label is made from it; prepareForm sees to
        // that by calling dateText before this.
        std::vector<QVariant> items =
            asItems(Choices::recurrenceChoices(*selectedDate_, dateContext()));
        list.setDatasArray(items);
        list.setSelectedItem(items[Choices::kNonRecurring]);
    });
}

// Takes a choice from any of the three lists, copies its text to the matching field and closes the
// popover.
void SchedulingViewController::selectDidChangedForSelect(SelectViewController& select) {
    if (&select == timeController_.get()) {
        const int index = select.getIndexValue();
        if (index >= 0 && selectedDate_) {
            // The row number stands for the time: row 37 is 555 minutes, so 9 hours and 15
            // minutes. A negative index, with no row chosen, leaves the date alone.
            const int minutes = index * Choices::kMinutesPerTimeStep;
            selectedDate_ = NSDateAdditions::dateWithHour(*selectedDate_, minutes / 60,
                                                          minutes % 60, 0, dateContext());
            refreshDateLine();
        }
        ui_->timeTextField->setText(select.getStringValue());
    } else if (&select == durationController_.get()) {
        ui_->durationTextField->setText(select.getStringValue());
    } else if (&select == recurringController_.get()) {
        // The row number is stored as the case itself, so the order of the recurrence choices must
        // stay that of the constants, from kNonRecurring at 0 to kMonthly at 3.
        selectedRecurringCase_ = select.getIndexValue();
        ui_->recurringTextField->setText(select.getStringValue());
    }
    if (myPopover_) {
        myPopover_->performClose();
    }
}

// The counterpart of the time list: it swaps the day and keeps the clock time, so the two can be
// chosen in either order.
void SchedulingViewController::datePickerDidPick(const QDate& day) {
    if (!day.isValid()) {
        return;
    }
    if (!selectedDate_) {
        selectedDate_ = dateContext().now;
    }
    selectedDate_ = NSDateAdditions::dayWithDay(*selectedDate_, day.day(), day.month(), day.year(),
                                                dateContext());
    refreshDateLine();
}

// Qt sends a mouse event to the innermost widget under the pointer, so the filter goes on the
// inner text field as well as on its frame.
void SchedulingViewController::watchClicks(NSTextFieldColor& field) {
    field.installEventFilter(this);
    if (QWidget* inner = field.textfield()) {
        inner->installEventFilter(this);
    }
}

bool SchedulingViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (NSTextFieldColor* field :
             {ui_->timeTextField, ui_->durationTextField, ui_->recurringTextField}) {
            if (watched == field || watched == field->textfield()) {
                // A disabled field opens nothing; leaving the loop passes the event on to the base
                // class.
                if (!field->isEnabled()) {
                    break;
                }
                if (field == ui_->timeTextField) {
                    showTimeList(field);
                } else if (field == ui_->durationTextField) {
                    showDurationList(field);
                } else {
                    showRecurringList(field);
                }
                // The release is consumed here, so the field does not handle it too.
                return true;
            }
        }
    }
    return BaseViewController::eventFilter(watched, event);
}

// Accepts whatever is typed; the check serves as the moment to search.
bool SchedulingViewController::externValidationForTextField(NSTextFieldColor& field) {
    search(field.getText());
    return true;
}

void SchedulingViewController::externErrorForTextField(NSTextFieldColor& field, bool /*result*/) {
    search(field.getText());
}

// Too short a text and a search without matches both end with an empty searchResults_ and a hidden
// list. Contacts that have not come yet count as none.
void SchedulingViewController::search(const QString& text) {
    const std::string typed = text.toStdString();
    if (text.size() < static_cast<qsizetype>(ContactSearch::kMinimumLength)) {
        searchResults_.clear();
        hideResults();
        return;
    }
    searchResults_ =
        ContactSearch::matches(contactsArray_.value_or(ContactService::Contacts{}), typed);
    if (searchResults_.empty()) {
        hideResults();
        return;
    }
    contactsTable_->setDataSource(weakAs<TableViewDataSource>());
    // The rows are read from searchResults_, so the table is reloaded after the new matches are
    // stored and before the list appears.
    contactsTable_->reloadData();
    showResults();
}

void SchedulingViewController::placeResults() {
    if (!contactsResultsView_) {
        return;
    }
    const QRect field = ui_->tokensView->geometry();
    // Two matches give two rows and ten give kVisibleResults, which is 4, with the rest reached by
    // scrolling. The height never falls below one row.
    const int rows = std::min(static_cast<int>(searchResults_.size()), kVisibleResults);
    contactsResultsView_->setGeometry(field.x(), field.bottom() + 2, field.width(),
                                      std::max(rows, 1) * ContactsCellView::kRowHeight + 2);
    // Overlapping siblings are drawn in stacking order, so the list is brought to the front to lie
    // over the fields below the recipients.
    contactsResultsView_->raise();
}

void SchedulingViewController::showResults() {
    placeResults();
    QWidget& results = *contactsResultsView_;
    // Only a hidden list starts from transparent. One that is already visible keeps its opacity,
    // so it does not flicker at each letter.
    if (results.isHidden()) {
        ombrel::ui::setViewAlpha(results, 0);
        results.show();
    }
    ombrel::ui::fadeView(results, 1, ombrel::ui::UiSettings::current().searchResultsFade);
}

void SchedulingViewController::hideResults() {
    if (!contactsResultsView_ || contactsResultsView_->isHidden()) {
        return;
    }
    // The fade may outlast the view, so its last step holds a guarded pointer and checks it before
    // hiding.
    QPointer<QWidget> results = contactsResultsView_;
    ombrel::ui::fadeView(*results, 0, ombrel::ui::UiSettings::current().searchResultsFade,
                         [results] {
                             if (results) {
                                 results->hide();
                             }
                         });
}

bool SchedulingViewController::areResultsShown() const {
    // isVisibleTo asks whether the list would be seen if the content view were, so the answer
    // holds even when the screen itself is not displayed. A list that is fading out counts as
    // shown until its opacity reaches 0.
    return contactsResultsView_ && contactsResultsView_->isVisibleTo(contentView()) &&
           ombrel::ui::viewAlpha(*contactsResultsView_) > 0;
}

void SchedulingViewController::resizeEvent(QResizeEvent* event) {
    BaseViewController::resizeEvent(event);
    // A hidden list is skipped, since showResults places it again before showing it.
    if (contactsResultsView_ && !contactsResultsView_->isHidden()) {
        placeResults();
    }
}

// Turns the touched row into a token, fits the recipients area to it and ends the search.
void SchedulingViewController::contactDidTouched(const std::shared_ptr<Contact>& contact) {
    if (!contact) {
        return;
    }
    ui_->tokensView->addContact(contact);
    refreshRecipientsArea();
    searchResults_.clear();
    hideResults();
}

void SchedulingViewController::deselectContact(const std::shared_ptr<Contact>& /*contact*/) {
    // The token leaves the picker once this call has returned.
    ombrel::ui::animations::after(this, std::chrono::milliseconds(0),
                                  [this] { refreshRecipientsArea(); });
}

void SchedulingViewController::refreshRecipientsArea() {
    TokensView& tokens = *ui_->tokensView;
    // The content's height plus the frame above and below: 50 with a frame of 1 gives 52, while 20
    // gives 22 and is raised to the minimum of 32.
    const int height =
        std::max(tokens.content()->height() + 2 * tokens.frameWidth(), kMinimumRecipientsHeight);
    tokens.setFixedHeight(height);
}

int SchedulingViewController::numberOfRowsInTableView(TableView& /*tableView*/) {
    return static_cast<int>(searchResults_.size());
}

QWidget* SchedulingViewController::tableViewViewForRow(TableView& tableView, int row) {
    // searchResults_ can be emptied without a reload, as contactDidTouched does, so the table may
    // still ask for a row that is gone.
    if (row < 0 || row >= static_cast<int>(searchResults_.size())) {
        return nullptr;
    }
    // The cast relies on makeContactsCell being the factory registered under this identifier. A
    // cell can be reused, so contact and profile are both set each time.
    auto* cell = static_cast<ContactsCellView*>(
        tableView.makeViewWithIdentifier(ContactsCellView::kIdentifier, this));
    const std::shared_ptr<Contact>& match = searchResults_[static_cast<std::size_t>(row)];
    cell->setContact(match);
    cell->setProfile(match->profile());
    return cell;
}

double SchedulingViewController::tableViewHeightOfRow(TableView& /*tableView*/, int /*row*/) {
    return ContactsCellView::kRowHeight;
}

// Sorts the tokens into user ids and addresses. A contact with an id is invited by it; the others
// go through addMail, which drops invalid addresses and exact repeats without a message.
SchedulingViewController::Recipients SchedulingViewController::recipients() const {
    Recipients recipients;
    auto addMail = [&recipients](const std::string& address) {
        if (KTStringEmail::isValidMail(address) &&
            std::find(recipients.emails.begin(), recipients.emails.end(), address) ==
                recipients.emails.end()) {
            recipients.emails.push_back(address);
        }
    };
    for (const auto& contact : ui_->tokensView->datas()) {
        if (auto id = KTGUID::stringWithCFUUIDRef(contact->userId())) {
            recipients.userIds.push_back(*id);
        } else {
            // A typed address: the picker makes it a contact of that nick name.
            addMail(contact->nickName());
        }
    }
    // Text still in the input counts too, so an address typed without pressing Return is invited.
    // If it repeats a token's address exactly, it is sent once.
    if (ContactPickerTokenView* input = ui_->tokensView->inputTokenView()) {
        addMail(input->nameLabel()->getText().trimmed().toStdString());
    }
    return recipients;
}

std::string SchedulingViewController::recurrenceRule() const {
    if (!selectedDate_) {
        return {};
    }
    return Choices::recurrenceRule(selectedRecurringCase_, *selectedDate_, dateContext());
}

std::int64_t SchedulingViewController::startTime() const {
    return selectedDate_ ? Choices::millisSince1970(*selectedDate_) : 0;
}

// Read from the list's selected text, not from a stored number: "60 mins" gives 3,600,000
// milliseconds.
std::int64_t SchedulingViewController::duration() const {
    if (!durationController_) {
        return 0;
    }
    return Choices::durationInMillis(durationController_->getStringValue().toStdString());
}

void SchedulingViewController::scheduleAction() {
    selectedContacts_ = ui_->tokensView->datas();
    const Recipients to = recipients();
    if (to.userIds.empty() && to.emails.empty()) {
        displayHUDWithText(QStringLiteral("Add a participant first"));
        return;
    }
    // Checked when the button is pressed, since the form may have been open for a while: a start
    // at 10:00 passes at 09:59 and is refused from 10:00 on.
    if (!selectedDate_ || *selectedDate_ <= dateContext().now) {
        displayHUDWithText(QStringLiteral("Choose a start in the future"));
        return;
    }
    conferenceService_->createScheduledWithContacts(
        to.userIds, to.emails, ui_->titleSchedulingTextField->getText().toStdString(),
        ui_->descriptionTextField->getText().toStdString(), duration(), recurrenceRule(),
        startTime(), weakAs<KTAsyncRequestDelegate>());
}

// Without a delegate nothing happens. The entries are not cleared here, so they are still there at
// the next opening.
void SchedulingViewController::closeAction() {
    if (auto navigation = delegate()) {
        navigation->closeSideView();
    }
}

void SchedulingViewController::showGetStarted() {
    // The guarded pointer is null if the earlier overlay has already been destroyed, so it is
    // never deleted twice, and there is one overlay at a time.
    if (instructionView_) {
        delete instructionView_;
    }
    instructionView_ = new InstructionView(*contentView());
    instructionView_->setContentView(scheduleView_);
}

// Defines an accessor for a widget of the form. The name must be both a member of ui_ and a method
// declared in the class; callers then need not include the generated ui_ header.
#define SCHEDULING_OUTLET(Type, name)              \
    Type* SchedulingViewController::name() const { \
        return ui_->name;                          \
    }
SCHEDULING_OUTLET(TokensView, tokensView)
SCHEDULING_OUTLET(NSTextFieldColor, titleSchedulingTextField)
SCHEDULING_OUTLET(NSTextFieldColor, descriptionTextField)
SCHEDULING_OUTLET(NSTextFieldColor, timeTextField)
SCHEDULING_OUTLET(NSTextFieldColor, durationTextField)
SCHEDULING_OUTLET(NSTextFieldColor, recurringTextField)
SCHEDULING_OUTLET(QLabel, selectedDateText)
SCHEDULING_OUTLET(QLabel, timeZoneText)
SCHEDULING_OUTLET(MyDatePicker, datePicker)
SCHEDULING_OUTLET(NSButtonColor, closeButton)
SCHEDULING_OUTLET(NSButtonColor, schedulingButton)
SCHEDULING_OUTLET(NSButtonColor, getStartedButton)
#undef SCHEDULING_OUTLET
