#pragma once

#include "ViewController/Base/BaseViewController.h"
#include "ViewController/Base/BaseViewDelegate.h"
#include "ViewController/Base/PopupsDelegate.h"

#include <memory>
#include <string>
#include <vector>

// The base of the stand-ins for screens that are not built yet: a screen of the base
// class, of the width the real one will have, that shows its own interface file
// (its class name) and records the operations the application calls on it, in order.
class PlaceholderScreen : public BaseViewController {
    Q_OBJECT

  public:
    explicit PlaceholderScreen(int width);

    const std::vector<std::string>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Whether `name` was called, and how often.
    int callCount(const std::string& name) const;

    // The home screen, for the screens of the side area that it drives.
    void setBaseViewDelegate(std::weak_ptr<BaseViewDelegate> delegate);
    std::shared_ptr<BaseViewDelegate> baseViewDelegate() const { return baseViewDelegate_.lock(); }
    // The screen that shows this one's popups (the home screen, for its tabs).
    void setPopupsDelegate(std::weak_ptr<PopupsDelegate> delegate) {
        popupsDelegate_ = std::move(delegate);
    }
    std::shared_ptr<PopupsDelegate> popupsDelegate() const { return popupsDelegate_.lock(); }

    void viewDidAppear() override;
    void hidePopup() override;
    void unload() override;

  protected:
    void record(std::string call) { calls_.push_back(std::move(call)); }

  private:
    std::vector<std::string> calls_;
    std::weak_ptr<BaseViewDelegate> baseViewDelegate_;
    std::weak_ptr<PopupsDelegate> popupsDelegate_;
};
