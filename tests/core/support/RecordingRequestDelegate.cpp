/*
 * Turns each callback of a request into one Outcome, appended in the order of arrival, so that a
 * test can check the result, the error and the thread afterwards.
 */
#include "tests/core/support/RecordingRequestDelegate.h"

#include "platform/runloop/MainQueue.h"

namespace ombrel::testing {

namespace {

// Without an installed queue this is false, not an error.
bool onMainThread() {
    auto queue = platform::MainQueue::installed();
    return queue && queue->isMainThread();
}

}  // namespace

void RecordingRequestDelegate::requestWithIdDidSucceedWithResult(
    const KTRequestIdentifier& identifier, const std::any& result) {
    Outcome outcome{identifier, nullptr, std::nullopt, onMainThread()};
    // The pointer form of any_cast gives null on another type instead of throwing, so a success
    // without a response is still recorded, with an empty result.
    if (const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result)) {
        outcome.result = *response;
    }
    outcomes_.push_back(std::move(outcome));
}

void RecordingRequestDelegate::requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                                             const platform::Error& error) {
    outcomes_.push_back(Outcome{identifier, nullptr, error, onMainThread()});
}

}  // namespace ombrel::testing
