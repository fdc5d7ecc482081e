#pragma once

#include "core/connection/requests/OneWayRequest.h"
#include "platform/di/Object.h"
#include "platform/error/Error.h"

#include <memory>

// The base of the handlers of one-way requests; like RequestHandler, without results.
class OneWayRequestHandler : public platform::di::Object {
  public:
    virtual void beforeHandle(const std::shared_ptr<OneWayRequest>& request,
                              platform::Error* error);
    // Runs beforeHandle, handle and afterHandle in turn.
    virtual void handleWithRequest(const std::shared_ptr<OneWayRequest>& request,
                                   platform::Error* error);
    virtual void afterHandle(const std::shared_ptr<OneWayRequest>& request, platform::Error* error);
    virtual void handle(const std::shared_ptr<OneWayRequest>& request, platform::Error* error);
};
