#pragma once

#include "core/managers/BaseManager.h"
#include "platform/runloop/MainQueue.h"
#include "pushes/PushUp.om.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ombrel::testing {

// What a probe manager tells its observers.
class ProbeManagerDelegate {
  public:
    virtual ~ProbeManagerDelegate() = default;
    virtual void probeManagerHeard(const std::string& what) = 0;
};

// One entry of a probe manager's journal: what ran, and whether on the main thread.
struct ProbeCall {
    std::string what;
    bool onMainThread = false;
};

// A shared journal, so that the order across several managers shows.
class ProbeJournal {
  public:
    void add(std::string what) {
        std::lock_guard lock(mutex_);
        calls_.push_back(ProbeCall{std::move(what), platform::MainQueue::main()->isMainThread()});
    }
    std::vector<ProbeCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        for (const ProbeCall& call : calls()) {
            names.push_back(call.what);
        }
        return names;
    }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }

  private:
    mutable std::mutex mutex_;
    std::vector<ProbeCall> calls_;
};

// A manager of the tests: handles two push classes, follows the main connection's
// open and close, and writes each call, with its own name, into `journal`.
class ProbeManager : public ManagerWithDelegates<ProbeManagerDelegate> {
  public:
    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void handleOMPresenceUpdatedPushUp(const OMPresenceUpdatedPushUp& push);
    void handleOMUserStatusUpdatedPushUp(const OMUserStatusUpdatedPushUp& push);

    std::string name = "probe";
    std::shared_ptr<ProbeJournal> journal = std::make_shared<ProbeJournal>();

  protected:
    void declarePushHandlers() override;
};

// A second manager class, so that two managers accept the same push.
class OtherProbeManager : public ProbeManager {};

}  // namespace ombrel::testing
