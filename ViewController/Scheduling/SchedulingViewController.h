#pragma once

#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Controls/MyTableView.h"
#include "ViewController/Controls/SelectDelegate.h"
#include "ViewController/Controls/TableViewDataSource.h"
#include "ViewController/Import/ContactsCellDelegate.h"
#include "ViewController/Popups/Popover.h"
#include "ViewController/Scheduling/InstructionView.h"
#include "core/services/ConferenceService.h"
#include "core/services/ContactService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTDateAdditions.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContactsCellView;
class MyDatePicker;
class NSButtonColor;
class NSTextFieldColor;
class QDate;
class QLabel;
class SelectViewController;

namespace Ui {
class SchedulingViewController;
}

// The form of the side area that schedules a conference: recipients picked from the
// contacts or typed as addresses, a title and a description, a day in the calendar, a
// time, a duration and a recurrence from three lists, then one button. Made once; it
// keeps what the user entered from one opening to the next, and after a scheduling.
class SchedulingViewController : public BaseViewController,
                                 public SelectDelegate,
                                 public TokensViewDelegate,
                                 public TableViewDataSource,
                                 public ContactsCellDelegate {
    Q_OBJECT

  public:
    using Date = KTDateAdditions::Date;

    static void declareInjections(platform::di::Injections<SchedulingViewController>& in) {
        in.inherit<BaseViewController>();
        in.property("conferenceService", &SchedulingViewController::conferenceService_);
        in.property("contactService", &SchedulingViewController::contactService_);
    }

    // The results list holds this many rows before it scrolls.
    static constexpr int kVisibleResults = 4;
    // The least the recipients area shows: one row of tokens.
    static constexpr int kMinimumRecipientsHeight = 32;

    SchedulingViewController();
    ~SchedulingViewController() override;

    void awakeFromNib() override;

    // Where dates are read and when now is: the user's time zone and the present
    // moment, unless a test pins them.
    void setDateContext(KTDateContext context) { pinnedContext_ = std::move(context); }
    KTDateContext dateContext() const;

    // Actions; a list action without a control only builds its list.
    void showTimeList(QWidget* control);
    void showDurationList(QWidget* control);
    void showRecurringList(QWidget* control);
    void scheduleAction();
    void closeAction();
    void showGetStarted();
    // The calendar's pick: its day, with the chosen time kept.
    void datePickerDidPick(const QDate& day);

    // SelectDelegate.
    void selectDidChangedForSelect(SelectViewController& select) override;
    // TokensViewDelegate: every check of the typed text searches.
    bool externValidationForTextField(NSTextFieldColor& field) override;
    void externErrorForTextField(NSTextFieldColor& field, bool result) override;
    void deselectContact(const std::shared_ptr<Contact>& contact) override;
    // ContactsCellDelegate.
    bool answersContactDidTouched() const override { return true; }
    void contactDidTouched(const std::shared_ptr<Contact>& contact) override;
    bool showsRowButton() const override { return false; }
    // TableViewDataSource.
    int numberOfRowsInTableView(TableView& tableView) override;
    QWidget* tableViewViewForRow(TableView& tableView, int row) override;
    double tableViewHeightOfRow(TableView& tableView, int row) override;

    // What a scheduling sends now.
    struct Recipients {
        std::vector<std::string> userIds;
        std::vector<std::string> emails;
    };
    Recipients recipients() const;
    std::string recurrenceRule() const;
    std::int64_t startTime() const;
    std::int64_t duration() const;

    const std::optional<Date>& selectedDate() const { return selectedDate_; }
    std::int64_t selectedRecurringCase() const { return selectedRecurringCase_; }
    const ContactService::Contacts& searchResults() const { return searchResults_; }
    const std::optional<ContactService::Contacts>& contactsArray() const { return contactsArray_; }
    bool areResultsShown() const;

    TokensView* tokensView() const;
    NSTextFieldColor* titleSchedulingTextField() const;
    NSTextFieldColor* descriptionTextField() const;
    NSTextFieldColor* timeTextField() const;
    NSTextFieldColor* durationTextField() const;
    NSTextFieldColor* recurringTextField() const;
    QLabel* selectedDateText() const;
    QLabel* timeZoneText() const;
    MyDatePicker* datePicker() const;
    QWidget* contactsResultsView() const { return contactsResultsView_; }
    MyTableView* contactsTable() const { return contactsTable_; }
    NSButtonColor* closeButton() const;
    NSButtonColor* schedulingButton() const;
    NSButtonColor* getStartedButton() const;
    QWidget* scheduleView() const { return scheduleView_; }
    InstructionView* instructionOverlay() const { return instructionView_; }
    SelectViewController* timeController() const { return timeController_.get(); }
    SelectViewController* durationController() const { return durationController_.get(); }
    SelectViewController* recurringController() const { return recurringController_.get(); }
    Popover* myPopover() const { return myPopover_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The screen as one of the interfaces it answers, held weakly by whoever it tells.
    template <typename Interface>
    std::weak_ptr<Interface> weakAs() {
        return std::shared_ptr<Interface>(std::static_pointer_cast<SchedulingViewController>(shared_from_this()));
    }
    void prepareForm();
    void registerRequestHandlers();
    void makeResultsList();
    void makeScheduleView();
    ContactsCellView* makeContactsCell();
    // Writes the date line and answers it; sets the date to now when it is unset.
    QString dateText();
    void refreshDateLine();
    // The monthly choice names the chosen date's week and weekday.
    void refreshRecurrenceChoices();
    void showList(std::unique_ptr<SelectViewController>& list, QWidget* control,
                  const std::function<void(SelectViewController&)>& build);
    void search(const QString& text);
    void showResults();
    void hideResults();
    void placeResults();
    void refreshRecipientsArea();
    void watchClicks(NSTextFieldColor& field);

    std::unique_ptr<Ui::SchedulingViewController> ui_;
    std::optional<ContactService::Contacts> contactsArray_;
    ContactService::Contacts searchResults_;
    TokensView::Contacts selectedContacts_;
    std::optional<Date> selectedDate_;
    std::int64_t selectedRecurringCase_ = -1;
    std::unique_ptr<SelectViewController> timeController_;
    std::unique_ptr<SelectViewController> durationController_;
    std::unique_ptr<SelectViewController> recurringController_;
    QPointer<Popover> myPopover_;
    QPointer<QWidget> contactsResultsView_;
    QPointer<MyTableView> contactsTable_;
    QPointer<QWidget> scheduleView_;
    QPointer<InstructionView> instructionView_;
    std::optional<KTDateContext> pinnedContext_;
    bool prepared_ = false;

    std::shared_ptr<ConferenceService> conferenceService_;
    std::shared_ptr<ContactService> contactService_;
};
