#pragma once

#include "platform/error/Error.h"
#include "toolkit/KTRequestIdentifier.h"

#include <any>
#include <memory>

// The caller of an asynchronous request: screens, caches and services. The request
// executor calls one of the two on the main queue, once per request that ran.
// A result travels as a std::any holding a std::shared_ptr to the result object
// (empty for requests without a result).
class KTAsyncRequestDelegate {
  public:
    virtual ~KTAsyncRequestDelegate() = default;
    virtual void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                                   const std::any& result) = 0;
    virtual void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                               const platform::Error& error) = 0;
};

// The result object a request delivered, in the class the caller expects; none when
// the result is empty or of another class. Results travel as the base class that
// each result class names (Result::DeliveredAs), which this layer cannot name itself.
template <typename Result>
std::shared_ptr<Result> requestResultAs(const std::any& result) {
    const auto* held = std::any_cast<std::shared_ptr<typename Result::DeliveredAs>>(&result);
    return held ? std::dynamic_pointer_cast<Result>(*held) : nullptr;
}
