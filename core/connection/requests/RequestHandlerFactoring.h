#pragma once

#include "core/connection/requests/OneWayRequestHandler.h"
#include "core/connection/requests/RequestHandler.h"

#include <memory>

// Makes the handler of a request for one run of the request processor.
class RequestHandlerFactoring {
  public:
    virtual ~RequestHandlerFactoring() = default;
    // None when the request's kind has no handler.
    virtual std::shared_ptr<RequestHandler> createRequestHandlerForRequest(
        const RequestBase& request) = 0;
    virtual std::shared_ptr<OneWayRequestHandler> createOneWayRequestHandlerForRequest(
        const OneWayRequest& request) = 0;
    virtual void destroy(const std::shared_ptr<RequestHandler>& /*handler*/) {}
    virtual void destroyOneWayHandler(const std::shared_ptr<OneWayRequestHandler>& /*handler*/) {}
};
