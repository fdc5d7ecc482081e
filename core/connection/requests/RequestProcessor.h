#pragma once

#include "core/connection/requests/OneWayRequest.h"
#include "core/connection/requests/RequestBase.h"
#include "core/connection/requests/RequestHandlerFactory.h"
#include "core/connection/requests/RequestProcessingContext.h"
#include "core/connection/requests/ResponseBase.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"

#include <memory>

// Runs one request through its handler on the caller's thread: asks the factory
// for the handler, calls its steps while none fails, and keeps the result.
// Made anew for each run.
//
// Every failure comes back as an error: a request without a handler, and a two-way
// handler that answers neither a result nor an error, fail with "RequestErrorDomain"
// 131 instead of passing for a success.
class RequestProcessor {
  public:
    static void declareInjections(platform::di::Injections<RequestProcessor>& in) {
        in.property("requestHandlerFactory", &RequestProcessor::requestHandlerFactory);
    }

    virtual ~RequestProcessor() = default;

    // The result, or none with `error` filled.
    std::shared_ptr<ResponseBase> process(const std::shared_ptr<RequestBase>& request,
                                          platform::Error* error);
    void processOneWayRequest(const std::shared_ptr<OneWayRequest>& request,
                              platform::Error* error);

    std::shared_ptr<RequestHandlerFactory> requestHandlerFactory;

  protected:
    // Hooks for subclasses that watch the runs.
    virtual void beforeProcessing(const KTBaseRequest& /*request*/) {}
    virtual void afterProcessing(const KTBaseRequest& /*request*/,
                                 const std::shared_ptr<ResponseBase>& /*response*/) {}
    virtual void beforeHandle(const KTBaseRequest& /*request*/) {}
    virtual void afterHandle(const KTBaseRequest& /*request*/) {}
    virtual void afterHandle(const KTBaseRequest& /*request*/,
                             const std::shared_ptr<ResponseBase>& /*response*/) {}

  private:
    void invokeRequestHandler(RequestProcessingContext& context, platform::Error& error);
    std::shared_ptr<ResponseBase> getResponseFromHandler(
        const std::shared_ptr<RequestBase>& request, RequestHandler& handler,
        platform::Error& error);
    void dispatchRequestToHandler(const std::shared_ptr<OneWayRequest>& request,
                                  platform::Error& error);
    void executeRequest(const std::shared_ptr<OneWayRequest>& request,
                        OneWayRequestHandler& handler, platform::Error& error);
    RequestHandlerFactory& factory();
};
