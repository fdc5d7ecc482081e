/*
 * Makes the sample pages for the base screen and its popups, the panels, the text fields, the
 * tabs, the choice lists and the popover, and registers a function for each under a screenshot
 * name. The popup pages follow one path: sampleScreen puts a SampleScreen in a ScreenWindow, one
 * call on that screen opens the popup, and the window is returned. Most other pages are
 * GalleryPages with widgets at fixed coordinates, owned through their Qt parents. progressHud also
 * replaces the current UiSettings, so it reaches beyond its own page.
 */
#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Controls/MyTabsView.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Controls/SelectViewController.h"
#include "ViewController/Gallery/GalleryPage.h"
#include "ViewController/Gallery/ScreenshotRegistry.h"
#include "ViewController/Popups/NSPanelColor.h"
#include "ViewController/Popups/Popover.h"
#include "ViewController/Popups/PopupContextualViewColor.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"
#include "core/managers/ManagerRegistration.h"
#include "platform/di/Container.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace ombrel::ui {
namespace {

// The container the sample screens are made from.
platform::di::Container& galleryContainer() {
    // Built once, on the first call, and shared by the sample screens after that. The manager
    // classes are all that is registered on it here, so a screen that needs more from its
    // container needs a registration added.
    static const std::shared_ptr<platform::di::Container> container = [] {
        auto made = std::make_shared<platform::di::Container>();
        registerManagerClasses(*made);
        return made;
    }();
    return *container;
}

// A screen with a form in its content area, to show what the popups stand over.
class SampleScreen : public BaseViewController {
  public:
    SampleScreen() {
        resize(600, 420);
        titleTextField()->setText("Sign in");
        // The form's widgets are children of the content view, so their coordinates count from its
        // corner and not from the screen's.
        QWidget* content = contentView();
        auto* login = new NSTextFieldColor(content);
        login->setGeometry(150, 60, 300, 30);
        login->setPlaceholder("E-mail address");
        login->setText("ada@example.org");
        auto* password = new NSTextFieldColor(content);
        password->setGeometry(150, 110, 300, 30);
        password->setSecure();
        password->setText("password");
        auto* remember = new QCheckBox("Keep me signed in", content);
        remember->setGeometry(150, 160, 300, 24);
        // The one widget kept as a member, because awakeFromNib has to reach it after the
        // constructor is done.
        signIn_ = new NSButtonColor(QRect(150, 210, 300, 36), content);
        signIn_->setStringValue("Sign in");
        auto* note = new QLabel("Forgot your password?", content);
        note->setGeometry(150, 262, 300, 20);
        note->setAlignment(Qt::AlignCenter);
    }

    // The screen's own looks come after the base's styling.
    void awakeFromNib() override {
        BaseViewController::awakeFromNib();
        signIn_->select();
    }

  private:
    NSButtonColor* signIn_ = nullptr;
};

// Holds a screen and shows it; takes the screen's widget out again before it goes, as
// every owner of a screen does.
class ScreenWindow : public QWidget {
  public:
    explicit ScreenWindow(std::shared_ptr<BaseViewController> screen) : screen_(std::move(screen)) {
        // SampleScreen sets 600 by 420 in its constructor, and the window takes its size from the
        // screen.
        resize(screen_->size());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen_.get());
    }
    // The screen is both a child widget of this window and held by screen_. Clearing its parent
    // keeps QWidget's destructor from deleting an object that the shared_ptr also releases.
    ~ScreenWindow() override {
        layout()->removeWidget(screen_.get());
        screen_->setParent(nullptr);
    }
    // The reference is good only as long as the window lives, as the window may hold the last
    // pointer to the screen.
    BaseViewController& screen() { return *screen_; }

  private:
    std::shared_ptr<BaseViewController> screen_;
};

// Returns the window by its own type, so that the popup pages can call the screen through it
// before they pass it on as a QWidget.
std::unique_ptr<ScreenWindow> sampleScreen() {
    return std::make_unique<ScreenWindow>(
        KTBaseViewController::make<SampleScreen>(galleryContainer()));
}

// A content view for the content popups: a short text and a button.
QWidget* popupContent() {
    // Made without a parent, so nothing owns it until the caller hands it to a popup. Each call
    // gives a new view, since one widget can't sit in two popups.
    auto* view = new NSViewColor(QRect(0, 0, 320, 110), nullptr);
    view->changeColor(ombrelWhiteColor());
    auto* text = new QLabel(
        "Invite the people you talk with most, and they will be one click away in every "
        "conference.",
        view);
    text->setWordWrap(true);
    // Centred in the 320 units of the view: 16 + 288 + 16 for the text, and 100 + 120 + 100 for
    // the button below.
    text->setGeometry(16, 12, 288, 44);
    text->setFont(Theme::defaultFontOfSize(13));
    text->setAlignment(Qt::AlignCenter);
    auto* invite = new NSButtonColor(QRect(100, 66, 120, 30), view);
    invite->setStringValue("Invite");
    invite->setGreen();
    return view;
}

std::unique_ptr<QWidget> popupMessage() {
    auto window = sampleScreen();
    // The popup is opened before the window is shown, so it is there from the first picture on;
    // the other popup pages do the same.
    window->screen().displayForTitle("Error", "An error occurred. Please try again.");
    return window;
}

std::unique_ptr<QWidget> popupContentWithTitle() {
    auto window = sampleScreen();
    window->screen().displayPopupWithView(popupContent(), "Invite your contacts");
    return window;
}

std::unique_ptr<QWidget> popupContentWithImage() {
    auto window = sampleScreen();
    // No title is passed, and the popup then shows its image instead, which is the whole
    // difference from popupContentWithTitle.
    window->screen().displayPopupWithView(popupContent());
    return window;
}

std::unique_ptr<QWidget> popupNetworkError() {
    auto window = sampleScreen();
    window->screen().displayNetworkError();
    return window;
}

std::unique_ptr<QWidget> popupWaiting() {
    auto window = sampleScreen();
    window->screen().displayWaitingPopupForTitle("Reconnecting");
    return window;
}

std::unique_ptr<QWidget> popupWaitingWithSubtitle() {
    auto window = sampleScreen();
    window->screen().displayWaitingPopupForTitle("Signing in", "ada@example.org");
    return window;
}

std::unique_ptr<QWidget> progressHud() {
    // The HUD would close at once with every animation scaled away: it stays a minute.
    UiSettings settings = UiSettings::current();
    // The settings are a copy that is changed and set again as a whole, so the fields not named
    // here keep their values. A scale of 1 lets the minute count in full, and fades of zero put
    // the HUD at full strength at once.
    settings.animationDurationScale = 1;
    settings.hudFade = std::chrono::milliseconds(0);
    settings.hudDisplay = std::chrono::minutes(1);
    settings.popupFade = std::chrono::milliseconds(0);
    // Set before the screen is made and the HUD is shown, so that both find the new durations. The
    // settings stay in force after this function returns, also for pages made later in the same
    // run.
    UiSettings::setCurrent(settings);
    auto window = sampleScreen();
    window->screen().displayHUDWithText("Your profile was saved");
    return window;
}

std::unique_ptr<QWidget> contextualPanel() {
    auto page = std::make_unique<GalleryPage>(420, 320);
    page->heading("PopupContextualViewColor over its bar", 16, 12);
    // Placed at 260 with a height of 60, the bar ends at the page's lower edge of 320.
    auto* bar = new NSViewColor(QRect(0, 260, 420, 60), page.get());
    bar->changeColor(ombrelNavigationBarColor());
    // The coordinates count from the bar: 14 + 32 + 14 fills its height of 60, so the button sits
    // in the middle.
    auto* button = new NSButtonColor(QRect(16, 14, 120, 32), bar);
    button->setStringValue("Presence");
    button->setTabBar();
    auto* menu = new QWidget();
    menu->resize(200, 150);
    const char* entries[] = {"Available", "Away", "Busy", "Hidden"};
    // The bound has to follow the number of entries, and the menu's height too: the rows start at
    // 14, 44, 74 and 104, and the last ends at 130 of 150.
    for (int i = 0; i < 4; ++i) {
        auto* entry = new NSButtonColor(QRect(12, 14 + i * 30, 176, 26), menu);
        entry->setStringValue(entries[i]);
        entry->clearBackground();
    }
    // Comes last, when the menu has its size and entries and the button already stands in its bar
    // on the page.
    PopupContextualViewColor::initForButton(button, menu);
    return page;
}

std::unique_ptr<QWidget> panel() {
    auto window = std::make_unique<GalleryPage>(360, 240);
    // Qt works out the palette's other roles from this one colour, so the whole page is tinted and
    // not just its background.
    window->setPalette(QPalette(ombrelLightGreyColor()));
    // The page is the panel's parent and so deletes it, although the panel stands as a window of
    // its own on the screen.
    auto* shown = new NSPanelColor(QRect(40, 40, 280, 160), window.get());
    // As large as the panel itself, with no parent until setContentView takes it.
    auto* content = new NSViewColor(QRect(0, 0, 280, 160), nullptr);
    content->changeColor(ombrelWhiteColor());
    auto* text = new QLabel("A borderless panel\nwith rounded corners", content);
    text->setGeometry(20, 50, 240, 60);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(Theme::defaultFontOfSize(14));
    shown->setContentView(content);
    // A window of its own: shown with the page, beside it on the screen.
    shown->show();
    return window;
}

// The page owns the field; the pointer is returned so that the caller can add one more setting to
// it in the same line.
NSTextFieldColor* field(QWidget& page, const QRect& frame, const QString& text) {
    auto* made = new NSTextFieldColor(&page);
    made->setGeometry(frame);
    made->setText(text);
    return made;
}

std::unique_ptr<QWidget> textFields() {
    auto page = std::make_unique<GalleryPage>(720, 560);
    page->heading("NSTextFieldColor: states and error bubbles", 16, 12);
    page->caption("valid", 16, 48);
    field(*page, QRect(16, 66, 260, 30), "ada@example.org");
    page->caption("placeholder", 16, 108);
    // The text stays empty, as a placeholder shows only while nothing is typed.
    field(*page, QRect(16, 126, 260, 30), {})->setPlaceholder("E-mail address");
    page->caption("secure", 16, 168);
    field(*page, QRect(16, 186, 260, 30), "password")->setSecure();
    page->caption("disabled", 16, 228);
    field(*page, QRect(16, 246, 260, 30), "read only")->setEnabled(false);
    page->caption("multi-line", 16, 288);
    auto* notes = field(*page, QRect(16, 306, 260, 60), {});
    // Multi-line input is switched on before the text with its line break goes in, which is why
    // the field is made empty.
    notes->setBAcceptMultiline(true);
    notes->setText("First line\nSecond line");

    page->caption("error, bubble on the right", 300, 48, 260);
    auto* right = field(*page, QRect(300, 66, 220, 30), "ada@");
    // This only adds the rule and its message; validationCheck then tests the text and brings up
    // the bubble. "ada@" has no domain and so fails as an e-mail address.
    right->addValidationType(NSTextFieldColor::kValidateEmail,
                             "Please enter a valid e-mail address");
    right->validationCheck();
    page->caption("error, bubble under the field", 300, 148, 260);
    // The field runs from 300 to 700 on a page 720 wide, which leaves 20 units beside it and no
    // room for a bubble there. The field above ends at 520 and leaves 200. The text has 3
    // characters where the rule asks for 6.
    auto* under = field(*page, QRect(300, 166, 400, 30), "abc");
    under->addValidationType(NSTextFieldColor::kValidateMinimumLength,
                             "Your password needs at least 6 characters", 6);
    under->validationCheck();
    page->caption("error near the bottom edge, beside the field", 300, 490, 300);
    // The field ends at 550 on a page 560 high, so there are only 10 units below it, while 200 are
    // free on its right. Its empty text is what breaks the rule.
    auto* low = field(*page, QRect(300, 520, 220, 30), {});
    low->addValidationType(NSTextFieldColor::kValidateNotEmpty,
                           "This field is required, and the bubble stays inside the page");
    low->validationCheck();
    return page;
}

// A tab's controller: a page with its title.
class SampleTab : public QWidget, public PlatformViewController {
  public:
    explicit SampleTab(const QString& text) {
        auto* label = new QLabel(text, this);
        label->setGeometry(20, 20, 400, 24);
        label->setFont(Theme::defaultFontOfSize(14));
    }
    // The widget and its controller are one object, so the view lives exactly as long as the tab
    // does.
    QWidget* view() override { return this; }
};

class TabsPage : public GalleryPage {
  public:
    TabsPage() : GalleryPage(500, 300) {
        host_ = new QWidget(this);
        host_->setGeometry(0, 0, 500, 300);
        tabs_ = new MyTabsView(*host_);
        for (const char* title : {"Profile", "Authentication", "Audio", "Version"}) {
            auto tab = std::make_shared<SampleTab>(QString("The %1 tab").arg(title));
            tabs_->addTabForViewController(tab, title);
        }
        // Called once, after all four tabs are added and before one is chosen. The choice goes by
        // title, so the text passed next must match one in the list above.
        tabs_->reloadTabs();
        tabs_->pushTabForTitle("Audio");
    }

  private:
    QWidget* host_ = nullptr;
    MyTabsView* tabs_ = nullptr;
};

std::unique_ptr<QWidget> tabView() {
    return std::make_unique<TabsPage>();
}

class SelectPage : public GalleryPage {
  public:
    SelectPage() : GalleryPage(520, 460) {
        heading("SelectViewController: times, texts", 16, 12);
        times_ = new SelectViewController({}, this);
        std::vector<QVariant> items;
        // A fixed date and hour keep the picture the same from day to day, and the local time zone
        // makes the list start at 8:00 on any machine.
        const QDateTime start(QDate(2024, 5, 6), QTime(8, 0), QTimeZone::systemTimeZone());
        for (int i = 0; i < 20; ++i) {
            // Steps of half an hour: the first entry is 8:00, and the last, with i at 19, lies
            // 34200 seconds later at 17:30.
            items.emplace_back(start.addSecs(i * 30 * 60));
        }
        times_->setDateFormatString("hh:mm a");
        times_->setDatasArray(items);
        // The selection is given as a value, not as an index. Three steps after 8:00 is 9:30,
        // which equals the fourth entry.
        times_->setSelectedItem(QVariant(start.addSecs(3 * 30 * 60)));
        // The reload follows the format, the items and the selection, so that the rows are made
        // with all three in place.
        times_->reloadData();
        times_->move(16, 44);
        times_->getMaxWidth();

        durations_ = new SelectViewController({}, this);
        // These entries are texts rather than times, so this list is given no date format.
        durations_->setDatasArray(
            {QString("15 minutes"), QString("30 minutes"), QString("1 hour"), QString("2 hours")});
        durations_->setSelectedItem(QString("30 minutes"));
        durations_->reloadData();
        durations_->move(220, 44);
        durations_->getMaxWidth();
    }

  private:
    SelectViewController* times_ = nullptr;
    SelectViewController* durations_ = nullptr;
};

std::unique_ptr<QWidget> selectList() {
    return std::make_unique<SelectPage>();
}

// A choice list in a popover under the button that opened it.
class PopoverPage : public GalleryPage {
  public:
    PopoverPage() : GalleryPage(420, 300) {
        heading("Popover: a choice list under its button", 16, 12);
        button_ = new NSButtonColor(QRect(40, 60, 140, 30), this);
        button_->setStringValue("30 minutes");
        // Has no parent, unlike the lists on SelectPage, because it goes into the popover as its
        // content.
        auto* durations = new SelectViewController({});
        durations->setDatasArray(
            {QString("15 minutes"), QString("30 minutes"), QString("1 hour"), QString("2 hours")});
        durations->setSelectedItem(QString("30 minutes"));
        durations->reloadData();
        // Asked for after the texts are loaded, as the width depends on them.
        const int width = static_cast<int>(durations->getMaxWidth());
        popover_ = new Popover(this);
        popover_->setContentView(durations);
        // Four rows of 24 make a height of 96; the 4 has to follow the number of durations above.
        popover_->setContentSize(QSize(width, 4 * 24));
        // A click opens the popover by the same method as the timer does, so the page can also be
        // tried by hand.
        connect(button_, &QPushButton::clicked, this, [this] { showPopover(); });
    }

  protected:
    // The popover is placed by the button's position, so it has to wait until the page is on the
    // screen. The page is the timer's context object, so one closed within the 100 ms gets no
    // call. Each showing starts the timer anew.
    void showEvent(QShowEvent* event) override {
        GalleryPage::showEvent(event);
        // Once the window system has placed the page.
        QTimer::singleShot(100, this, [this] { showPopover(); });
    }

  private:
    void showPopover() {
        popover_->showRelativeToRect(button_->rect(), button_, Popover::Edge::MaxY);
    }

    NSButtonColor* button_ = nullptr;
    Popover* popover_ = nullptr;
};

std::unique_ptr<QWidget> popover() {
    return std::make_unique<PopoverPage>();
}

}  // namespace

// Builds no page itself: each entry passes on a function that makes a new page whenever it is
// called.
void registerScreenGallery(ScreenshotRegistry& registry) {
    registry.add("screen-base", "a screen on BaseViewController, without a popup",
                 [] { return std::unique_ptr<QWidget>(sampleScreen()); });
    registry.add("popup-message", "the message popup of a failed request", popupMessage);
    registry.add("popup-content-title", "a content popup with its title", popupContentWithTitle);
    registry.add("popup-content-image", "a content popup under the popup's image",
                 popupContentWithImage);
    registry.add("popup-network-error", "the network-error popup", popupNetworkError);
    registry.add("popup-waiting", "the waiting popup: (Reconnecting)", popupWaiting);
    registry.add("popup-waiting-subtitle", "the waiting popup with a title and a subtitle",
                 popupWaitingWithSubtitle);
    registry.add("popup-hud", "the progress HUD over a screen", progressHud);
    registry.add("popup-contextual-panel", "the contextual panel risen from its bar",
                 contextualPanel);
    registry.add("popup-panel", "NSPanelColor beside its page", panel);
    registry.add("popup-popover", "a choice list in a popover under its button", popover);
    registry.add("controls-text-fields", "validating text fields and their error bubbles",
                 textFields);
    registry.add("controls-tab-view", "MyTabsView with four tabs, the third selected", tabView);
    registry.add("controls-select-list", "SelectViewController with times and texts", selectList);
}

}  // namespace ombrel::ui
