#pragma once

#include "platform/runloop/MainQueue.h"

#include <memory>

class QThread;

namespace ombrel::ui {

// The main queue of the application: its jobs run on the GUI thread, from Qt's event
// loop, in the same order as the headless queue's (a delayed job counts as posted
// when it falls due). Jobs may be posted and cancelled from any thread; nothing here
// waits for the GUI thread. A job may open a nested event loop (a modal dialog): the
// queue goes on inside it.
//
// Made on the GUI thread once the application object exists; the app and the UI
// tests install it with platform::MainQueue::setMain. Jobs still pending when the
// queue goes are dropped.
class QtMainQueue final : public platform::MainQueue {
  public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    // An empty job is ignored; postAfter() then answers 0.
    void post(Job job) override;
    DelayedJobId postAfter(std::chrono::milliseconds delay, Job job) override;
    bool cancel(DelayedJobId id) override;
    bool isMainThread() const override;

  private:
    class Dispatcher;
    // Deletes on the GUI thread, or hands the dispatcher to Qt to delete it there.
    struct DispatcherDeleter {
        void operator()(Dispatcher* dispatcher) const;
    };

    QThread* guiThread_;
    std::unique_ptr<Dispatcher, DispatcherDeleter> dispatcher_;
};

}  // namespace ombrel::ui
