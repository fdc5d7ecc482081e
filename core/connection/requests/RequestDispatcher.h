#pragma once

#include "core/connection/requests/RequestProcessor.h"
#include "platform/di/Injections.h"

#include <memory>

// Sends one request to its processor; made anew, with a processor of its own, for
// each run. Subclasses may watch the runs through the hooks.
class RequestDispatcher {
  public:
    static void declareInjections(platform::di::Injections<RequestDispatcher>& in) {
        in.property("requestProcessor", &RequestDispatcher::requestProcessor);
    }

    virtual ~RequestDispatcher() = default;

    // The result, or none with `error` filled.
    std::shared_ptr<ResponseBase> sendBase(const std::shared_ptr<RequestBase>& request,
                                           platform::Error* error);
    void send(const std::shared_ptr<OneWayRequest>& request, platform::Error* error);

    std::shared_ptr<RequestProcessor> requestProcessor;

  protected:
    virtual void beforeSendingRequest(const KTBaseRequest& /*request*/) {}
    virtual void afterSendingRequest(const KTBaseRequest& /*request*/) {}
    virtual void beforeReturningResponse(const KTBaseRequest& /*request*/) {}

  private:
    RequestProcessor& processor();
};
