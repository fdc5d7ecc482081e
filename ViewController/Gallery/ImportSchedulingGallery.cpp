/*
 * Makes the sample pages of the import hub and the scheduling form, and registers a function for
 * each under a screenshot name. hub() and form() build the plain screens from one container that
 * the pages here share; the variants then set fields, hand in results or call the screen's own
 * handlers, so none of them waits for a server's answer. SideScreenPage hosts either screen and
 * lets go of it before Qt would delete it. The form's lists are opened by a timer, the other
 * states are set before the page is returned.
 */
#include "ViewController/Contacts/TokensView.h"
#include "ViewController/Controls/NSTextFieldColor.h"
#include "ViewController/Gallery/ScreenshotRegistry.h"
#include "ViewController/Import/ImportContactsViewController.h"
#include "ViewController/Scheduling/SchedulingViewController.h"
#include "core/connection/sessions/SessionSettings.h"
#include "core/model/Contact.h"
#include "core/model/ShortProfile.h"
#include "core/requests/ContactRequests.h"
#include "core/startup/CoreRegistration.h"
#include "platform/di/Container.h"
#include "platform/urlopener/UrlOpener.h"
#include "toolkit/KTGUID.h"

#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

namespace ombrel::ui {
namespace {

// Ignores the address and reports that it wasn't opened, so a link in a sample screen starts no
// browser.
class NoUrlOpener final : public platform::urlopener::UrlOpener {
  public:
    bool open(const std::string& /*address*/) override { return false; }
};

// The container the sample screens are made from: a core whose server is nowhere (a
// loopback port that nothing serves), so the screens show what the pages give them.
platform::di::Container& sampleContainer() {
    // Built once, on the first call, and kept until the program ends, so the reference handed out
    // stays valid. What one page changes in it, the later pages find, unlike with makeSampleCore,
    // which builds a new container on each call.
    static const std::shared_ptr<platform::di::Container> container = [] {
        auto made = std::make_shared<platform::di::Container>();
        SessionSettings nowhere;
        nowhere.defaultHostPort = 1;
        made->registerInstance<SessionSettings>(std::make_shared<SessionSettings>(nowhere));
        registerCore(*made);
        made->registerInstance<platform::urlopener::UrlOpener>(std::make_shared<NoUrlOpener>());
        return made;
    }();
    return *container;
}

// Shows a screen and takes its widget out again before the screen goes.
template <typename Screen>
class SideScreenPage : public QWidget {
  public:
    explicit SideScreenPage(std::shared_ptr<Screen> screen, int extraWidth = 0)
        : screen_(std::move(screen)) {
        // The page is extraWidth wider than the screen, and the layout's right margin takes the
        // same amount, so the screen keeps its width. With 200 extra, the form fills all but the
        // last 200 units. The size is read through screen_, as the parameter has been moved from
        // and is null by now.
        resize(screen_->width() + extraWidth, screen_->height());
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, extraWidth, 0);
        layout->addWidget(screen_.get());
    }
    // The layout made this page the screen's parent. Detached here, the screen is left to screen_,
    // which is released after this body and before QWidget's destructor deletes the remaining
    // children.
    ~SideScreenPage() override {
        layout()->removeWidget(screen_.get());
        screen_->setParent(nullptr);
    }
    Screen& screen() { return *screen_; }

  private:
    std::shared_ptr<Screen> screen_;
};

using HubPage = SideScreenPage<ImportContactsViewController>;
using FormPage = SideScreenPage<SchedulingViewController>;

std::vector<std::shared_ptr<ShortProfile>> members(const std::vector<std::string>& names) {
    std::vector<std::shared_ptr<ShortProfile>> made;
    for (const auto& name : names) {
        auto profile = sampleContainer().object<ShortProfile>();
        // The ids are drawn afresh on each call, so two equal names would still be two members,
        // and no id can be relied on from one run to the next.
        profile->setUserId(KTGUID::random());
        profile->setNickName(name);
        made.push_back(std::move(profile));
    }
    return made;
}

// Returns the page by its own type rather than as a QWidget, so that the variants can reach the
// screen through it.
std::unique_ptr<HubPage> hub() {
    return std::make_unique<HubPage>(
        KTBaseViewController::make<ImportContactsViewController>(sampleContainer()));
}

std::unique_ptr<QWidget> hubEmpty() {
    return hub();
}

std::unique_ptr<QWidget> hubWithOne() {
    auto page = hub();
    page->screen().searchEmailField()->setText("bob");
    // As typing it would: the search button wakes for two characters.
    page->screen().externErrorForTextField(*page->screen().searchEmailField(), true);
    page->screen().setSearchResults(members({"Bob Marley"}));
    return page;
}

std::unique_ptr<QWidget> hubWithFive() {
    auto page = hub();
    page->screen().searchEmailField()->setText("an");
    // As typing it would: the search button wakes for two characters.
    page->screen().externErrorForTextField(*page->screen().searchEmailField(), true);
    page->screen().setSearchResults(
        members({"Anna Karina", "Andrea Bocelli", "Dan Brown", "Joanne Harris", "Ian Andrews"}));
    return page;
}

std::unique_ptr<QWidget> hubAfterInvitation() {
    auto page = hub();
    page->screen().inviteMessageField()->setText("Join me on Ombrel!");
    // The success handler is called directly, with an identifier made from the type of the
    // invitation request and an empty result. The screen reacts as if that request had been
    // answered, though none was sent. The message is typed first, so the handler meets a filled
    // field.
    page->screen().requestWithIdDidSucceedWithResult(
        KTRequestIdentifier(KTBaseViewController::requestTypeOf<SendMailInvitationsRequest>()), {});
    return page;
}

std::unique_ptr<FormPage> form() {
    // The screen is filled in through this pointer before it is moved into the page, which leaves
    // the pointer null.
    auto screen = KTBaseViewController::make<SchedulingViewController>(sampleContainer());
    auto contact = std::make_shared<Contact>();
    contact->setNickName("Bob Marley");
    contact->setUserId(KTGUID::random());
    screen->tokensView()->addContact(contact);
    screen->titleSchedulingTextField()->setText("Weekly planning");
    screen->descriptionTextField()->setText("What we ship next, and who does what.");
    // Room on the right for the lists, which open beside their fields.
    return std::make_unique<FormPage>(std::move(screen), 200);
}

std::unique_ptr<QWidget> formPlain() {
    return form();
}

// The form with one of its lists opened from its field once the page is on screen.
template <void (SchedulingViewController::*show)(QWidget*),
          NSTextFieldColor* (SchedulingViewController::*field)() const>
std::unique_ptr<QWidget> formWithList() {
    // The list and its field are template arguments, so each pair gives a plain function without
    // captures, which the registry takes like the others.
    auto page = form();
    FormPage* shown = page.get();
    // The page is the timer's context object, so a page destroyed within the 100 ms gets no call
    // and the plain pointer isn't used after it. Returning the unique_ptr doesn't move the page
    // itself, so the pointer stays good. The time counts from the making of the page, not from its
    // showing.
    QTimer::singleShot(100, shown, [shown] {
        SchedulingViewController& screen = shown->screen();
        (screen.*show)((screen.*field)());
    });
    return page;
}

std::unique_ptr<QWidget> formWithOverlay() {
    auto page = form();
    page->screen().showGetStarted();
    return page;
}

}  // namespace

void registerImportSchedulingGallery(ScreenshotRegistry& registry) {
    registry.add("import-hub", "the import hub, nothing searched yet", hubEmpty);
    registry.add("import-hub-one", "the import hub with one member found", hubWithOne);
    registry.add("import-hub-five", "the import hub with five members found", hubWithFive);
    registry.add("import-hub-sent", "the import hub after an invitation went out",
                 hubAfterInvitation);
    registry.add("scheduling", "the scheduling form with a recipient and its calendar", formPlain);
    // The show method must be paired with the getter of its own field. The three lists have the
    // same signatures, so the compiler would accept a mixed pair and the list would open at the
    // wrong field.
    registry.add("scheduling-time", "the scheduling form with its time list open",
                 formWithList<&SchedulingViewController::showTimeList,
                              &SchedulingViewController::timeTextField>);
    registry.add("scheduling-duration", "the scheduling form with its duration list open",
                 formWithList<&SchedulingViewController::showDurationList,
                              &SchedulingViewController::durationTextField>);
    registry.add("scheduling-recurrence", "the scheduling form with its recurrence list open",
                 formWithList<&SchedulingViewController::showRecurringList,
                              &SchedulingViewController::recurringTextField>);
    registry.add("scheduling-overlay", "the scheduling form under its instruction overlay",
                 formWithOverlay);
}

}  // namespace ombrel::ui
