#pragma once

#include "ViewController/Base/PopupsDelegate.h"
#include "ViewController/Settings/SettingsService.h"
#include "ViewController/Shell/PlatformViewController.h"
#include "platform/di/Injections.h"
#include "toolkit/KTBaseViewController.h"

#include <QWidget>

#include <memory>
#include <utility>

class SettingsViewController;

// The base of the settings window's tabs: a view controller, not a screen, with the
// settings store and one styling pass over the direct subviews of its view. The
// window that holds it is its delegate (pushCancel, handleError) and the popups
// delegate of the tabs that show popups. Made by the container with the window and
// owned by a std::shared_ptr; the tab view shows its widget. Main thread.
class BaseSettingsViewController : public QWidget,
                                   public KTBaseViewController,
                                   public PlatformViewController,
                                   public std::enable_shared_from_this<BaseSettingsViewController> {
    Q_OBJECT

  public:
    static void declareInjections(platform::di::Injections<BaseSettingsViewController>& in) {
        in.property("settingsService", &BaseSettingsViewController::settingsService_);
    }

    BaseSettingsViewController();
    ~BaseSettingsViewController() override;

    // Styles the direct subviews by kind; deeper views keep their looks.
    virtual void awakeFromNib();

    // PlatformViewController: the tab is its own view.
    QWidget* view() override { return this; }

    std::shared_ptr<SettingsViewController> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SettingsViewController> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<PopupsDelegate> popupsDelegate() const { return popupsDelegate_.lock(); }
    void setPopupsDelegate(std::weak_ptr<PopupsDelegate> delegate) {
        popupsDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<SettingsService>& settingsService() const { return settingsService_; }

  protected:
    // The weak pointer of this tab as the class that asks.
    template <typename Self>
    std::weak_ptr<Self> weakAs() {
        return std::static_pointer_cast<Self>(shared_from_this());
    }
    // Closes the window on the next turn of the main queue, as a finished save does.
    void closeWindowSoon();

  private:
    std::shared_ptr<SettingsService> settingsService_;
    std::weak_ptr<SettingsViewController> delegate_;
    std::weak_ptr<PopupsDelegate> popupsDelegate_;
};
