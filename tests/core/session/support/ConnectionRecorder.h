#pragma once

#include "core/connection-control/ConnectionDelegate.h"
#include "platform/error/Error.h"
#include "toolkit/KTEvent.h"
#include "toolkit/KTEventBus.h"
#include "toolkit/KTEventBusDelegate.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ombrel::testing {

// A log-in screen's or an application delegate's side of the connection controller:
// keeps every call it is told, in order. isReachable comes on the connection thread,
// so everything is guarded.
class ConnectionRecorder final : public ConnectionDelegate, public DisconnectionDelegate {
  public:
    struct Call {
        std::string name;  // "begin", "success", "failure", "params"
        AuthenticationType type = 0;
        std::int32_t cause = 0;
        std::string params;
    };

    void connectionDidBeginWithType(AuthenticationType type) override {
        add({"begin", type, 0, {}});
    }
    void connectionDidSucceedWithType(AuthenticationType type) override {
        add({"success", type, 0, {}});
    }
    void connectionWithTypeDidFailedWithCause(AuthenticationType type,
                                              std::int32_t cause) override {
        add({"failure", type, cause, {}});
    }
    void connectionNeedAuthenticationWithParams(const std::string& params) override {
        add({"params", 0, 0, params});
        if (onParams) {
            onParams(params);
        }
    }
    bool isReachable() override { return reachable.load(); }

    void disconnectionDidSucceed() override { add({"disconnected", 0, 0, {}}); }
    void disconnectionDidFailedWithError(const platform::Error& error) override {
        std::lock_guard lock(mutex_);
        disconnectionError = error;
        calls_.push_back({"disconnection failed", 0, 0, {}});
    }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t count(const std::string& name) const {
        std::size_t found = 0;
        for (const auto& call : calls()) {
            found += call.name == name ? 1 : 0;
        }
        return found;
    }
    std::optional<Call> last(const std::string& name) const {
        std::optional<Call> found;
        for (const auto& call : calls()) {
            if (call.name == name) {
                found = call;
            }
        }
        return found;
    }
    // Told the outcome of a log-in: success or failure.
    bool toldOutcome() const { return count("success") + count("failure") > 0; }

    std::atomic<bool> reachable{false};
    // The test page: called with the parameters of the social log-in's page.
    std::function<void(const std::string&)> onParams;
    std::optional<platform::Error> disconnectionError;

  private:
    void add(Call call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }

    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

// Counts the bus events of one type, on whatever thread they come.
class EventCounter final : public KTEventBusDelegate {
  public:
    void eventBus(KTEventBus& /*bus*/, const std::shared_ptr<const KTEvent>& /*event*/) override {
        ++count;
    }
    std::atomic<int> count{0};
};

}  // namespace ombrel::testing
