#pragma once

#include "core/connection/requests/RequestBase.h"
#include "core/connection/requests/ResponseBase.h"
#include "platform/di/Object.h"
#include "platform/error/Error.h"

#include <memory>

// The base of the handlers of two-way requests, found by name from their request's
// class name and made anew for each run. Every step reports a failure by filling
// `error`, which it is given empty; the pipeline stops at the first error.
class RequestHandler : public platform::di::Object {
  public:
    virtual void beforeHandle(const std::shared_ptr<RequestBase>& request, platform::Error* error);
    // Runs beforeHandle, handle and afterHandle, each while no error is set, and
    // answers handle's result. Handlers override this one, or handle() alone.
    virtual std::shared_ptr<ResponseBase> handleWithRequest(
        const std::shared_ptr<RequestBase>& request, platform::Error* error);
    virtual void afterHandle(const std::shared_ptr<RequestBase>& request, platform::Error* error);
    virtual std::shared_ptr<ResponseBase> handle(const std::shared_ptr<RequestBase>& request,
                                                 platform::Error* error);
    virtual std::shared_ptr<ResponseBase> createDefaultResponse() { return nullptr; }
};
