/*
 * Keeps one list of named observations and calls the matching handlers directly from post, before
 * it returns. The list has no lock; instead, each method that touches it first checks for the main
 * thread. Handlers may add or remove observations during delivery, so post works from ids
 * collected beforehand.
 */
#include "ViewController/Shell/NotificationCenter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <stdexcept>

namespace ombrel::ui {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::requireMainThread() const {
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so that case throws
    // too.
    if (application == nullptr || QThread::currentThread() != application->thread()) {
        throw std::logic_error("The notification centre is used on the main thread only");
    }
}

NotificationCenter::ObserverId NotificationCenter::addObserver(QObject* observer,
                                                               const QString& name,
                                                               std::function<void()> handler) {
    requireMainThread();
    // Ids start at 1 and are not reused after a removal.
    ObserverId id = ++lastId_;
    // Duplicates are kept: registering the same observer and name twice calls both handlers.
    observations_.push_back(Observation{id, observer, name, std::move(handler)});
    return id;
}

void NotificationCenter::removeObserver(QObject* observer) {
    requireMainThread();
    std::erase_if(observations_, [&](const Observation& o) { return o.observer == observer; });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name) {
    requireMainThread();
    std::erase_if(observations_,
                  [&](const Observation& o) { return o.observer == observer && o.name == name; });
}

void NotificationCenter::removeObserver(ObserverId id) {
    requireMainThread();
    std::erase_if(observations_, [&](const Observation& o) { return o.id == id; });
}

void NotificationCenter::post(const QString& name) {
    requireMainThread();
    // Observers whose object has gone leave quietly.
    std::erase_if(observations_, [](const Observation& o) { return o.observer.isNull(); });
    // Ids rather than pointers or iterators, which a handler that changes the vector could
    // invalidate.
    std::vector<ObserverId> due;
    for (const Observation& observation : observations_) {
        if (observation.name == name) {
            due.push_back(observation.id);
        }
    }
    for (ObserverId id : due) {
        auto found = std::find_if(observations_.begin(), observations_.end(),
                                  [&](const Observation& o) { return o.id == id; });
        // An earlier handler in this round may have removed the observation or destroyed its
        // observer.
        if (found == observations_.end() || found->observer.isNull()) {
            continue;
        }
        // A copy: the handler may remove its own observation.
        std::function<void()> handler = found->handler;
        handler();
    }
}

}  // namespace ombrel::ui
