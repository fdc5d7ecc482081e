#pragma once

#include "platform/error/Error.h"
#include "toolkit/KTRequestIdentifier.h"

#include <any>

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
