/*
 * Keeps a list of titled controllers and shows one controller's view at a time under a row of
 * buttons. Tabs are first added to tabs_, then reloadTabs turns them into buttons and makes the
 * line and the content area. Clicks, title lookups and reloads all end in pushTabView, which takes
 * the old view out, slides the new one in, tells the delegate and marks the button. currentTitle_
 * carries the selection across rebuilds of the buttons, and onTabTitle_ narrows the bar to one
 * title.
 */
#include "ViewController/Controls/MyTabsView.h"

#include "ViewController/Controls/CoveringOverlay.h"
#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Controls/NSViewLine.h"
#include "ViewController/Geometry/TabsGeometry.h"
#include "ViewController/Layout/NSUITools.h"
#include "ViewController/Shell/Animations.h"
#include "ViewController/Shell/UiSettings.h"
#include "ViewController/Theme/Theme.h"
#include "ViewController/Theme/ThemeColors.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

namespace geometry = ombrel::ui::geometry;

constexpr const char* kTagProperty = "tag";
const QString kSlideAnimation = QStringLiteral("frameOrigin");
// Views taken out are parked at this x. pushTabView reads the position back as the start of the
// slide, so a view shown for the second time comes in from the left.
constexpr int kUnloadedX = -100;

}  // namespace

MyTabsView::MyTabsView(QWidget& host) : NSViewColor(host.rect(), &host) {
    changeColor(Qt::transparent);
    setCornerRadius(0);
    setBorder(0, ombrelLightGreyColor());
    currentIndex_ = 0;
    NSUITools::autoEdgeView(this, &host);
}

MyTabsView::~MyTabsView() {
    // The views are their controllers': they leave before Qt deletes the children.
    takeOutShownViews(false);
}

void MyTabsView::addTabForViewController(std::shared_ptr<PlatformViewController> controller,
                                         const QString& title) {
    if (!controller || controller->view() == nullptr) {
        return;
    }
    auto existing = std::find_if(tabs_.begin(), tabs_.end(),
                                 [&](const auto& tab) { return tab.first == title; });
    if (existing != tabs_.end()) {
        existing->second = std::move(controller);
    } else {
        // currentIndex_ also advances when a title is replaced, so it can run past the list and is
        // clamped: adding A twice leaves it at 2 with one tab, and B then goes in at 1.
        const auto at =
            std::min(static_cast<std::size_t>(std::max(currentIndex_, 0)), tabs_.size());
        tabs_.insert(tabs_.begin() + static_cast<std::ptrdiff_t>(at),
                     {title, std::move(controller)});
    }
    ++currentIndex_;
}

std::vector<NSButtonColor*> MyTabsView::tabButtons() const {
    std::vector<NSButtonColor*> buttons;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* button = qobject_cast<NSButtonColor*>(child)) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

NSButtonColor* MyTabsView::currentButton() const {
    return currentButton_;
}

NSViewLine* MyTabsView::tabLine() const {
    return tabLine_;
}

int MyTabsView::tagOf(const NSButtonColor& button) {
    return button.property(kTagProperty).toInt();
}

void MyTabsView::reloadTabs() {
    // Detaching each old button at once keeps tabButtons() from finding it during the rebuild,
    // while deleteLater lets a button whose click led here live until its signal handler has
    // returned.
    for (NSButtonColor* old : tabButtons()) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    // The width is worked out from all tabs, also those that onTabTitle_ leaves out below, so a
    // lone button keeps the slot its index gives it.
    const float tabWidth = geometry::tabWidth(width(), tabs_.size());

    if (!tabLine_) {
        tabLine_ = new NSViewLine(QRect(0, 0, width(), 1), this);
        tabLine_->changeColor(ombrelLightGreyColor());
        tabLine_->show();
        NSUITools::addConstraint(LayoutAttribute::Height, tabLine_,
                                 static_cast<float>(geometry::kTabLineHeight));
        const QMap<QString, QWidget*> views{{"tabLine", tabLine_}};
        NSUITools::addConstraintsWithVisualFormat(
            QString("V:|-%1-[tabLine]").arg(geometry::kTabLineTop), views);
        NSUITools::addConstraintsWithVisualFormat("H:|[tabLine]|", views);
    }

    NSButtonColor* firstButton = nullptr;
    const auto buttonWidth = static_cast<int>(std::lround(tabWidth));
    for (std::size_t i = 0; i < tabs_.size(); ++i) {
        const QString& title = tabs_[i].first;
        if (onTabTitle_ && *onTabTitle_ != title) {
            continue;
        }
        const int x = geometry::tabX(i, tabWidth);
        auto* button =
            new NSButtonColor(QRect(x, static_cast<int>(geometry::kTabButtonTop), buttonWidth,
                                    static_cast<int>(geometry::kTabButtonHeight)),
                              this);
        button->setStringValue(title);
        button->setTab();
        button->setProperty(kTagProperty, static_cast<int>(i));
        button->setFont(Theme::familyFontOfSize(13));
        connect(button, &QAbstractButton::clicked, this,
                [this, target = QPointer<NSButtonColor>(button)] {
                    if (target) {
                        pushTabView(target);
                    }
                });
        const QMap<QString, QWidget*> views{{"tabButton", button}};
        NSUITools::addConstraintsWithVisualFormat(QString("H:|-%1-[tabButton]").arg(x), views);
        NSUITools::addConstraintsWithVisualFormat(
            QString("V:|-%1-[tabButton]").arg(geometry::kTabButtonTop), views);
        NSUITools::addConstraint(LayoutAttribute::Width, button, static_cast<float>(tabWidth));
        NSUITools::addConstraint(LayoutAttribute::Height, button,
                                 static_cast<float>(geometry::kTabButtonHeight));
        button->show();
        if (i == 0) {
            firstButton = button;
        }
    }

    // Made once and kept over later reloads, so the shown view stays where it is while the buttons
    // are replaced. The height is held at 0 or more for a tab view shorter than the content area's
    // top.
    if (!contentView_) {
        contentView_ = new QWidget(this);
        contentView_->setGeometry(
            0, static_cast<int>(geometry::kTabContentTop), width(),
            std::max(0, height() - static_cast<int>(geometry::kTabContentTop)));
        contentView_->show();
        const QMap<QString, QWidget*> views{{"contentView", contentView_}};
        NSUITools::addConstraintsWithVisualFormat(
            QString("V:|-%1-[contentView]|").arg(geometry::kTabContentTop), views);
        NSUITools::addConstraintsWithVisualFormat("H:|[contentView]|", views);
    }

    if (currentTitle_) {
        pushTabForTitle(*currentTitle_);
    } else if (firstButton != nullptr) {
        pushTabView(firstButton);
    }
}

void MyTabsView::pushTabForTitle(const QString& title) {
    for (NSButtonColor* button : tabButtons()) {
        if (button->isTab() && button->text() == title) {
            pushTabView(button);
            return;
        }
    }
}

std::shared_ptr<PlatformViewController> MyTabsView::controllerFor(const QString& title) const {
    auto tab = std::find_if(tabs_.begin(), tabs_.end(),
                            [&](const auto& entry) { return entry.first == title; });
    return tab == tabs_.end() ? nullptr : tab->second;
}

void MyTabsView::pushTabView(NSButtonColor* button) {
    if (button == nullptr) {
        return;
    }
    const QString title = button->text();
    std::shared_ptr<PlatformViewController> controller = controllerFor(title);
    // Pushing the current tab again moves no view and doesn't tell the delegate; the button is
    // still marked, because it may be a new one after a reload.
    if (currentTitle_ && *currentTitle_ == title) {
        if (controller) {
            controller->viewDidAppear();
        }
        selectButton(*button);
        return;
    }
    unload();
    if (controller && contentView_) {
        if (QWidget* view = controller->view()) {
            // setParent moves a widget to (0, 0) and the edge constraints may move it as well, so
            // the start is read first and put back after them. From x -100 the view stands at -75
            // when progress is 0.25 and at 0 when it is 1.
            const QPoint start = view->pos();
            view->setParent(contentView_);
            shownViewConstraints_ = NSUITools::autoEdgeView(view, contentView_);
            view->show();
            view->move(start);
            QPointer<QWidget> shown(view);
            // The controller is held weakly so that a running slide doesn't keep it alive; one
            // that is gone by the end gets no viewDidAppear.
            std::weak_ptr<PlatformViewController> incoming = controller;
            ombrel::ui::animations::animate(
                view, kSlideAnimation, 0, 1, ombrel::ui::UiSettings::current().tabSlide,
                [shown, start](double progress) {
                    if (shown) {
                        shown->move(
                            QPoint(static_cast<int>(std::lround(start.x() * (1 - progress))),
                                   static_cast<int>(std::lround(start.y() * (1 - progress)))));
                    }
                },
                [incoming] {
                    if (auto arrived = incoming.lock()) {
                        arrived->viewDidAppear();
                    }
                });
        }
    }
    // The delegate hears of the change before selectButton runs, so currentButton() still gives
    // the previous tab's button inside tabChanged; the new one comes as the argument.
    if (auto listener = delegate_.lock()) {
        listener->tabChanged(*button);
    }
    selectButton(*button);
}

void MyTabsView::selectButton(NSButtonColor& button) {
    for (NSButtonColor* other : tabButtons()) {
        other->unselect();
    }
    button.select();
    currentButton_ = &button;
    currentTitle_ = button.text();
}

// The title is stored as well as applied, so later reloads build that button alone. A title with
// no button hides them all and leaves the selection as it was.
void MyTabsView::displayOnlyTabForTitle(const QString& title) {
    onTabTitle_ = title;
    for (NSButtonColor* button : tabButtons()) {
        button->setVisible(button->text() == title);
    }
    pushTabForTitle(title);
}

void MyTabsView::displayAllsTab() {
    onTabTitle_.reset();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->setVisible(true);
    }
}

void MyTabsView::unload() {
    takeOutShownViews(true);
}

// With tellControllers true, a view that belongs to no controller is deleted here and the others
// go back to their controllers. The destructor passes false, so controllers hear nothing while the
// tab view goes away.
void MyTabsView::takeOutShownViews(bool tellControllers) {
    if (!contentView_) {
        return;
    }
    NSUITools::removeConstraints(shownViewConstraints_);
    shownViewConstraints_.clear();
    for (QWidget* view : contentView_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<CoveringOverlay*>(view) != nullptr) {
            continue;
        }
        std::shared_ptr<PlatformViewController> controller = getVCForView(view);
        if (!tellControllers && !controller) {
            continue;  // not a controller's view: it goes with the content area
        }
        // The slide has to stop before the move, or its next step would pull the view away from
        // the parking place.
        ombrel::ui::animations::stop(view, kSlideAnimation);
        view->move(kUnloadedX, 0);
        view->hide();
        view->setParent(nullptr);
        if (!controller) {
            view->deleteLater();  // nobody else holds it
        } else if (tellControllers) {
            // Called once the view is already hidden and detached, so a controller can't count on
            // it still being on screen here.
            controller->viewWillDisappear();
        }
    }
}

std::shared_ptr<PlatformViewController> MyTabsView::getVCForView(const QWidget* view) const {
    for (const auto& [title, controller] : tabs_) {
        if (controller->view() == view) {
            return controller;
        }
    }
    return nullptr;
}
