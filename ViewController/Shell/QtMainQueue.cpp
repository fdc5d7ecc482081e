#include "ViewController/Shell/QtMainQueue.h"

#include "platform/runloop/JobSchedule.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ombrel::ui {
namespace {

using Clock = platform::JobSchedule::Clock;

// One batch of jobs yields to Qt's own events after this long, so that a flood of
// posts never starves painting and input.
constexpr auto kBatchBudget = std::chrono::milliseconds(8);

const QEvent::Type kWakeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

}  // namespace

// Lives on the GUI thread and runs the jobs there. Other threads only touch the
// schedule under the lock and post a wake event, which Qt delivers in order.
class QtMainQueue::Dispatcher final : public QObject {
  public:
    Dispatcher() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { runDueJobs(); });
    }

    ~Dispatcher() override { dropAll(); }

    void add(Job job) {
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return;
            }
            schedule_.add(std::move(job), Clock::now());
        }
        wake();
    }

    DelayedJobId addAfter(std::chrono::milliseconds delay, Job job) {
        DelayedJobId id = 0;
        {
            std::lock_guard lock(mutex_);
            if (closed_) {
                return 0;
            }
            id = schedule_.addAt(Clock::now() + std::max(delay, std::chrono::milliseconds::zero()),
                                 std::move(job));
        }
        // The GUI thread sets its timer for the new job.
        wake();
        return id;
    }

    bool remove(DelayedJobId id) {
        std::optional<Job> removed;
        {
            std::lock_guard lock(mutex_);
            removed = schedule_.remove(id);
        }
        // `removed` goes here, unlocked: what it holds may post in its destructor.
        return removed.has_value();
    }

    // The queue has gone on another thread: no job runs any more, and what is left
    // goes with this object on the GUI thread.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }

  protected:
    bool event(QEvent* event) override {
        if (event->type() == kWakeEvent) {
            {
                std::lock_guard lock(mutex_);
                wakePending_ = false;
            }
            runDueJobs();
            return true;
        }
        return QObject::event(event);
    }

  private:
    void wake() {
        {
            std::lock_guard lock(mutex_);
            if (wakePending_) {
                return;
            }
            wakePending_ = true;
        }
        QCoreApplication::postEvent(this, new QEvent(kWakeEvent));
    }

    void runDueJobs() {
        const auto budgetEnd = Clock::now() + kBatchBudget;
        while (true) {
            std::optional<Job> job;
            {
                std::lock_guard lock(mutex_);
                if (closed_) {
                    return;
                }
                job = schedule_.takeNext(Clock::now());
            }
            if (!job) {
                break;
            }
            (*job)();
            if (Clock::now() >= budgetEnd) {
                wake();
                break;
            }
        }
        armTimer();
    }

    void armTimer() {
        std::optional<Clock::time_point> due;
        {
            std::lock_guard lock(mutex_);
            due = schedule_.nextDue();
        }
        if (!due) {
            timer_.stop();
            return;
        }
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - Clock::now());
        timer_.start(std::max(wait, std::chrono::milliseconds::zero()));
    }

    void dropAll() {
        std::vector<Job> left;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            left = schedule_.takeAll();
        }
        // Destroyed unlocked, for the same reason as in remove().
    }

    std::mutex mutex_;
    platform::JobSchedule schedule_;
    bool wakePending_ = false;
    bool closed_ = false;
    QTimer timer_;
};

QtMainQueue::QtMainQueue() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        throw std::logic_error("QtMainQueue is made on the GUI thread, after the application");
    }
    guiThread_ = application->thread();
    dispatcher_.reset(new Dispatcher());
}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::DispatcherDeleter::operator()(Dispatcher* dispatcher) const {
    if (QThread::currentThread() == dispatcher->thread()) {
        delete dispatcher;
    } else {
        dispatcher->close();
        dispatcher->deleteLater();
    }
}

void QtMainQueue::post(Job job) {
    if (job) {
        dispatcher_->add(std::move(job));
    }
}

platform::MainQueue::DelayedJobId QtMainQueue::postAfter(std::chrono::milliseconds delay, Job job) {
    if (!job) {
        return 0;
    }
    return dispatcher_->addAfter(delay, std::move(job));
}

bool QtMainQueue::cancel(DelayedJobId id) {
    return dispatcher_->remove(id);
}

bool QtMainQueue::isMainThread() const {
    return QThread::currentThread() == guiThread_;
}

}  // namespace ombrel::ui
