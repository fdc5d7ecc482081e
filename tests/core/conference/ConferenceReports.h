#pragma once

#include "platform/runloop/MainQueue.h"
#include "toolkit/KTBusinessObjectUpdateDelegate.h"

#include <any>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ombrel::testing {

// Now on the local clock, in milliseconds since 1970, as invitation times are.
inline std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What a conference window hears of a conference or a participant: the name of
// each report ("batch" for a batch), whether all came on the main thread, and
// whatever the test looks at when each arrives.
class ConferenceReports final : public KTBusinessObjectUpdateDelegate {
  public:
    void objectHadPropertyUpdated(const std::shared_ptr<KTBusinessObject>& /*object*/,
                                  const std::string& name, const std::any& /*oldValue*/) override {
        heard(name);
    }
    void objectHadMultiplePropertiesUpdated(
        const std::shared_ptr<KTBusinessObject>& /*object*/) override {
        heard("batch");
    }

    std::vector<std::string> names;
    bool allOnMainThread = true;
    std::function<void(const std::string&)> onReport;

  private:
    void heard(const std::string& name) {
        names.push_back(name);
        allOnMainThread = allOnMainThread && platform::MainQueue::main()->isMainThread();
        if (onReport) {
            onReport(name);
        }
    }
};

}  // namespace ombrel::testing
