#pragma once

#include "ViewController/Controls/NSViewColor.h"
#include "ViewController/Layout/LayoutConstraint.h"
#include "ViewController/Shell/PlatformViewController.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class NSButtonColor;
class NSViewLine;

// Told when the tab view selects another tab.
class MyTabsViewDelegate {
  public:
    virtual ~MyTabsViewDelegate() = default;
    // `button` is the new tab's button; its tag is the tab's index.
    virtual void tabChanged(NSButtonColor& /*button*/) {}
};

// The client's tab bar: a row of tab buttons above a content area, one tab per view
// controller, keyed by the tab's title, in the order added. Selecting a tab slides its
// controller's view into the content area and tells the outgoing and incoming
// controllers. The tab view owns its controllers; their views are shown in the
// content area and taken out again, never left to Qt to delete. Main thread.
class MyTabsView : public NSViewColor {
    Q_OBJECT

  public:
    // Fills `host` (initForView:).
    explicit MyTabsView(QWidget& host);
    ~MyTabsView() override;

    // Adds the tab; nothing when the controller has no view. The bar shows it from the
    // next reload.
    void addTabForViewController(std::shared_ptr<PlatformViewController> controller,
                                 const QString& title);
    // Rebuilds the bar and keeps the selected tab, or selects the first.
    void reloadTabs();
    void pushTabForTitle(const QString& title);
    // The action of every tab button.
    void pushTabView(NSButtonColor* button);
    void displayOnlyTabForTitle(const QString& title);
    void displayAllsTab();
    // Takes the shown view out of the content area.
    void unload();
    std::shared_ptr<PlatformViewController> getVCForView(const QWidget* view) const;

    std::shared_ptr<MyTabsViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MyTabsViewDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // The index of the tab a button stands for.
    static int tagOf(const NSButtonColor& button);

    const std::vector<std::pair<QString, std::shared_ptr<PlatformViewController>>>& tabs() const {
        return tabs_;
    }
    QWidget* contentView() const { return contentView_; }
    int currentIndex() const { return currentIndex_; }
    const std::optional<QString>& onTabTitle() const { return onTabTitle_; }
    NSButtonColor* currentButton() const;
    NSViewLine* tabLine() const;
    // The tab buttons now in the bar, in tab order.
    std::vector<NSButtonColor*> tabButtons() const;

  private:
    std::shared_ptr<PlatformViewController> controllerFor(const QString& title) const;
    void takeOutShownViews(bool tellControllers);
    void selectButton(NSButtonColor& button);

    std::vector<std::pair<QString, std::shared_ptr<PlatformViewController>>> tabs_;
    QPointer<QWidget> contentView_;
    int currentIndex_ = 0;
    std::optional<QString> onTabTitle_;
    QPointer<NSButtonColor> currentButton_;
    // The selected tab's title: it outlives the button when a reload rebuilds the bar.
    std::optional<QString> currentTitle_;
    QPointer<NSViewLine> tabLine_;
    LayoutConstraints shownViewConstraints_;
    std::weak_ptr<MyTabsViewDelegate> delegate_;
};
