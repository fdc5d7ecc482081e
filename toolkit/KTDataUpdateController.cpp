/*
 * Brings a store forward by one numbered migration step per check. The check compares the version
 * in the user defaults with the one the connector expects, looks the step up by a name built from
 * the next number, runs it on the main thread and then records that number.
 */
#include "toolkit/KTDataUpdateController.h"

#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"
#include "toolkit/KTCoreDataConnector.h"

#include <future>

namespace {

constexpr std::string_view kTag = "KTDataUpdateController";

// Runs `step` on the main thread and waits for it; at once when already there.
bool runOnMainThread(const std::function<bool()>& step) {
    std::shared_ptr<platform::MainQueue> queue = platform::MainQueue::main();
    if (queue->isMainThread()) {
        return step();
    }
    std::packaged_task<bool()> task(step);
    std::future<bool> result = task.get_future();
    queue->post([&task] { task(); });
    // Blocks until the main thread has run the step; an exception thrown by the step is rethrown
    // here, on the waiting thread.
    return result.get();
}

}  // namespace

bool KTDataUpdateController::updateDatabaseWithSelectorName(const std::string& name) {
    auto it = connector_.migrations().find(name);
    if (it == connector_.migrations().end()) {
        return false;
    }
    return it->second(connector_);
}

bool KTDataUpdateController::checkForUpdate() {
    std::shared_ptr<platform::defaults::UserDefaults> defaults = connector_.defaults();
    std::int64_t current = defaults->integerForKey(kDatabaseVersionKey);
    std::int64_t target = connector_.lastDatabaseVersion();
    platform::log::info(kTag, "lastDbVersion : " + std::to_string(target) +
                                  " currentVersion:" + std::to_string(current));
    if (current >= target) {
        return false;
    }
    // With 2 recorded and 5 expected, this looks for "performMigrationScript_3"; 4 and 5 are left
    // to later checks.
    std::int64_t next = current + 1;
    std::string name = "performMigrationScript_" + std::to_string(next);
    platform::log::info(kTag, "selector name : " + name);
    // Without such a step the recorded version stays put, so the next check looks for the same
    // name again.
    if (!connector_.migrations().contains(name)) {
        return false;
    }
    runOnMainThread([this, &name] { return updateDatabaseWithSelectorName(name); });
    platform::log::info(
        kTag, "Writing database version : " + std::to_string(next) + " to defaults: user defaults");
    defaults->setInteger(kDatabaseVersionKey, next);
    defaults->synchronize();
    return false;
}
