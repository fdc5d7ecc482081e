#pragma once

#include "core/connection/requests/OneWayRequest.h"
#include "core/connection/requests/RequestBase.h"
#include "core/connection/requests/RequestDispatcher.h"
#include "core/connection/requests/ResponseBase.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "platform/error/Error.h"
#include "platform/runloop/SerialQueue.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <functional>
#include <memory>
#include <mutex>

// Runs request value objects through a new dispatcher each: at once on the caller's
// thread, or later on the executor's own serial queue, one request at a time in the
// order queued, telling the delegate on the main queue.
//
// Asynchronous runs end in exactly one callback per request, however they end: an
// exception thrown by a handler is caught at the queue and reported as the failure
// "RequestErrorDomain" 131, so it neither ends the process nor leaves the caller
// waiting. Synchronous runs let it reach their caller (usually a handler, itself
// run on an executor's queue). Delegates are held weakly; a delegate that has gone
// by the time its callback runs is skipped.
//
// An executor made by a container registers with that container's
// RequestExecutorRegistry, which stops it before the container is destroyed.
class RequestExecutor : public std::enable_shared_from_this<RequestExecutor> {
  public:
    static void declareInjections(platform::di::Injections<RequestExecutor>& in) {
        in.factory("requestDispatcherFactory", &RequestExecutor::requestDispatcherFactory);
    }

    RequestExecutor() = default;
    // Waits for the queued requests to end.
    ~RequestExecutor();
    RequestExecutor(const RequestExecutor&) = delete;
    RequestExecutor& operator=(const RequestExecutor&) = delete;

    void awakeFromContainer(platform::di::Container& container);

    // Runs the requests already queued, then ends the queue's thread and waits for
    // it (unless called from that thread). Asynchronous requests dispatched later
    // fail at once with "RequestErrorDomain" 130; synchronous ones still run.
    void stop();

    // Runs the request now; the result, or none with `error` filled. A missing
    // request is a programming error (std::invalid_argument "request can't be nil").
    std::shared_ptr<ResponseBase> dispatchBase(const std::shared_ptr<RequestBase>& request,
                                               platform::Error* error);
    void dispatchOneWay(const std::shared_ptr<OneWayRequest>& request, platform::Error* error);

    // Queue the request and return at once. The caller keeps the request's own
    // identifier, which the delegate receives. A request whose cancellation token
    // has fired when its turn comes fails with "RequestErrorDomain" 130 and reaches
    // no handler; a one-way request runs whatever its token says.
    void dispatchBaseAsync(std::shared_ptr<RequestBase> request,
                           std::weak_ptr<KTAsyncRequestDelegate> delegate);
    void dispatchOneWayAsync(std::shared_ptr<OneWayRequest> request,
                             std::weak_ptr<KTAsyncRequestDelegate> delegate);

    // Hand the callback to the main queue.
    static void callDelegateWithResult(std::weak_ptr<KTAsyncRequestDelegate> delegate,
                                       KTRequestIdentifier identifier,
                                       std::shared_ptr<ResponseBase> result);
    static void callDelegateWithError(std::weak_ptr<KTAsyncRequestDelegate> delegate,
                                      KTRequestIdentifier identifier, platform::Error error);

    platform::di::Factory<RequestDispatcher> requestDispatcherFactory;

  private:
    static void processBaseAsync(const platform::di::Factory<RequestDispatcher>& dispatchers,
                                 const std::shared_ptr<RequestBase>& request,
                                 const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    static void processOneWayAsync(const platform::di::Factory<RequestDispatcher>& dispatchers,
                                   const std::shared_ptr<OneWayRequest>& request,
                                   const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    static std::shared_ptr<RequestDispatcher> newDispatcher(
        const platform::di::Factory<RequestDispatcher>& dispatchers);

    // Queues `job`; false once the executor has stopped.
    bool enqueue(std::function<void()> job);

    std::mutex queueMutex_;  // guards the lazy making of the queue and stopped_
    bool stopped_ = false;
    // Made on first use: most executors only ever run synchronous requests.
    std::unique_ptr<platform::SerialQueue> asyncRequestQueue_;
};
