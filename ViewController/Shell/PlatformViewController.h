#pragma once

class QWidget;

// A view controller as the containers of screens (the tab view) use it: the widget
// that shows it, and the calls around its showing, which it may answer or not. The
// widget is the controller's: a container that shows it reparents it there and takes
// it out again before it lets the controller go, so Qt never deletes it.
class PlatformViewController {
  public:
    virtual ~PlatformViewController() = default;

    // The view, loaded on first ask; none when it cannot be loaded.
    virtual QWidget* view() = 0;
    virtual void viewDidAppear() {}
    virtual void viewWillDisappear() {}
};
