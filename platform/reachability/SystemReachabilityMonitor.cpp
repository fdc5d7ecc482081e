/*
 * Probes one host on a serial queue and reports changed answers on the main queue. A start or a
 * network change queues look(), which probes, compares with the last answer and posts the report.
 * The shared State lets jobs that are still under way outlive the monitor, and its `stopped` flag
 * silences them.
 */
#include "platform/reachability/SystemReachabilityMonitor.h"

#include "platform/log/Log.h"
#include "platform/reachability/HostReachability.h"
#include "platform/reachability/NetlinkChangeSource.h"
#include "platform/reachability/QtNetworkChangeSource.h"
#include "platform/runloop/MainQueue.h"

#include <mutex>

namespace platform::reachability {

struct SystemReachabilityMonitor::State {
    Probe probe;
    std::string host;
    Report report;
    std::mutex mutex;  // guards the two below, which the queue and the main thread share
    std::optional<bool> lastReported;
    bool stopped = false;
};

SystemReachabilityMonitor::SystemReachabilityMonitor(std::unique_ptr<NetworkChangeSource> changes,
                                                     Probe probe)
    : changes_(std::move(changes)), state_(std::make_shared<State>()) {
    state_->probe = probe ? std::move(probe) : Probe(&isHostReachable);
}

SystemReachabilityMonitor::~SystemReachabilityMonitor() {
    {
        // The flag goes first, so a probe or a posted report already under way stays silent. The
        // change source goes before the queue is stopped, because its callback holds a plain
        // pointer to that queue.
        const std::lock_guard lock(state_->mutex);
        state_->stopped = true;
    }
    changes_.reset();
    queue_.stop(platform::SerialQueue::PendingJobs::Drop);
}

std::unique_ptr<NetworkChangeSource> SystemReachabilityMonitor::makeChangeSource() {
    if (auto qt = QtNetworkChangeSource::create()) {
        platform::log::info("REACHABILITY", "following the desktop's network service");
        return qt;
    }
    platform::log::info("REACHABILITY", "following the kernel's network changes");
    return std::make_unique<NetlinkChangeSource>();
}

void SystemReachabilityMonitor::start(std::string host, Report report) {
    // Host and report are stored before the source starts, since its callback may run at once on
    // another thread and the probe reads them without the lock.
    state_->host = std::move(host);
    state_->report = std::move(report);
    const std::weak_ptr<State> weak = state_;
    auto* queue = &queue_;
    if (changes_ && !changes_->start([weak, queue] {
            if (auto state = weak.lock()) {
                queue->async([state] { look(state); });
            }
        })) {
        platform::log::warning("REACHABILITY", "network changes cannot be followed here");
    }
    // Queued even when changes cannot be followed, so the first answer is still reported.
    queue_.async([state = state_] { look(state); });
}

void SystemReachabilityMonitor::look(const std::shared_ptr<State>& state) {
    // Probed without the lock, since it may block for long and the destructor needs the mutex.
    const bool reachable = state->probe(state->host);
    {
        const std::lock_guard lock(state->mutex);
        // lastReported is empty at first and equals neither answer, so the first one passes.
        // Answers true, true, false give two reports: true, then false.
        if (state->stopped || state->lastReported == reachable) {
            return;
        }
        state->lastReported = reachable;
    }
    const std::weak_ptr<State> weak = state;
    platform::MainQueue::main()->post([weak, reachable] {
        auto alive = weak.lock();
        if (!alive) {
            return;
        }
        {
            const std::lock_guard lock(alive->mutex);
            if (alive->stopped) {
                return;
            }
        }
        // Called after the lock is released: a report that destroys the monitor would otherwise
        // deadlock on the mutex in the destructor.
        alive->report(reachable);
    });
}

}  // namespace platform::reachability
