#pragma once

#include "core/connection/requests/ResponseBase.h"
#include "platform/error/Error.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTRequestIdentifier.h"

#include <any>
#include <memory>
#include <optional>
#include <vector>

namespace ombrel::testing {

// A request's caller that keeps every outcome it is told, with whether it was
// told on the main thread. Used on the main thread only, as the executor calls it.
class RecordingRequestDelegate final : public KTAsyncRequestDelegate {
  public:
    struct Outcome {
        KTRequestIdentifier identifier;
        std::shared_ptr<ResponseBase> result;  // none for a failure or a one-way success
        std::optional<platform::Error> error;  // set for a failure
        bool onMainThread = false;

        bool succeeded() const { return !error.has_value(); }
        template <typename Result>
        std::shared_ptr<Result> resultAs() const {
            return std::dynamic_pointer_cast<Result>(result);
        }
    };

    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    const std::vector<Outcome>& outcomes() const { return outcomes_; }
    std::size_t count() const { return outcomes_.size(); }
    const Outcome& last() const { return outcomes_.back(); }

  private:
    std::vector<Outcome> outcomes_;
};

}  // namespace ombrel::testing
