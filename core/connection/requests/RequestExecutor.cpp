/*
 * Runs requests through a fresh dispatcher each, either directly on the caller's thread or as jobs
 * on a lazily made serial queue. The asynchronous path goes from dispatch to enqueue(), then on
 * the queue's thread to a static process function, and from there to one of the two callDelegate
 * functions, which post to the main queue. Those jobs carry copies of all they need, so the mutex
 * guards just the stopped flag and the making of the queue. Errors and exceptions met on the queue
 * both end up as an error callback.
 */
#include "core/connection/requests/RequestExecutor.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestExecutorRegistry.h"
#include "platform/log/Log.h"
#include "platform/runloop/MainQueue.h"

#include <any>
#include <exception>
#include <stdexcept>

namespace {

constexpr std::string_view kLogTag = "RequestExecutor";
// Thread names hold 15 characters.
constexpr const char* kQueueName = "RequestExecutor";

// Called before anything is queued, so a null request throws at the caller in the asynchronous
// dispatches too and never becomes a delegate callback.
void requireRequest(const void* request) {
    if (request == nullptr) {
        throw std::invalid_argument("request can't be nil");
    }
}

// What the delegate hears of an exception that ended a queued run.
platform::Error failureFromException(const KTBaseRequest& request, std::exception_ptr exception) {
    // Kept as the text when the thrown object does not derive from std::exception, since the
    // catch-all below has nothing to read from it.
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(std::move(exception));
    } catch (const std::exception& caught) {
        what = caught.what();
    } catch (...) {
    }
    platform::log::error(kLogTag, "The request " + request.className() + " failed: " + what);
    return requestError(RequestError::InternalFailure,
                        "The request " + request.className() + " failed: " + what);
}

platform::Error stoppedError() {
    return requestError(RequestError::Cancelled, "The request executor has stopped");
}

}  // namespace

// Members go in reverse order of declaration, so the queue is destroyed first, while the mutex and
// the flag that a running job may still reach through enqueue() exist.
RequestExecutor::~RequestExecutor() = default;

void RequestExecutor::awakeFromContainer(platform::di::Container& container) {
    // weak_from_this() gives an empty pointer unless a shared_ptr already owns the executor, so
    // the container must hold it that way before this call.
    container.object<RequestExecutorRegistry>()->add(weak_from_this());
}

void RequestExecutor::stop() {
    // The flag is set under the lock, but the queue is stopped after releasing it: stopping waits
    // for queued jobs, and a job that dispatches on this same executor needs the lock in
    // enqueue(). With no queue made yet, the flag alone keeps one from being made later.
    platform::SerialQueue* queue = nullptr;
    {
        std::lock_guard lock(queueMutex_);
        stopped_ = true;
        queue = asyncRequestQueue_.get();
    }
    // The queue is never replaced once made, and stopping it twice is harmless.
    if (queue != nullptr) {
        queue->stop(platform::SerialQueue::PendingJobs::Finish);
    }
}

bool RequestExecutor::enqueue(std::function<void()> job) {
    platform::SerialQueue* queue = nullptr;
    {
        std::lock_guard lock(queueMutex_);
        if (stopped_) {
            return false;
        }
        if (!asyncRequestQueue_) {
            asyncRequestQueue_ = std::make_unique<platform::SerialQueue>(kQueueName);
        }
        queue = asyncRequestQueue_.get();
    }
    // stop() may run between the unlock and this call, so the queue's own answer is returned
    // instead of assuming that the job was accepted.
    return queue->async(std::move(job));
}

std::shared_ptr<RequestDispatcher> RequestExecutor::newDispatcher(
    const platform::di::Factory<RequestDispatcher>& dispatchers) {
    if (dispatchers) {
        return dispatchers();
    }
    // Made outside the container.
    return std::make_shared<RequestDispatcher>();
}

std::shared_ptr<ResponseBase> RequestExecutor::dispatchBase(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    requireRequest(request.get());
    return newDispatcher(requestDispatcherFactory)->sendBase(request, error);
}

void RequestExecutor::dispatchOneWay(const std::shared_ptr<OneWayRequest>& request,
                                     platform::Error* error) {
    requireRequest(request.get());
    newDispatcher(requestDispatcherFactory)->send(request, error);
}

void RequestExecutor::dispatchBaseAsync(std::shared_ptr<RequestBase> request,
                                        std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    requireRequest(request.get());
    // The job holds no reference to the executor, which may go before the job runs.
    const KTRequestIdentifier identifier = request->requestIdentifier();
    // The identifier is copied beforehand because the request is moved into the job, and a refused
    // job still needs it for the error callback. The delegate is captured by copy for the same
    // reason.
    if (!enqueue([dispatchers = requestDispatcherFactory, request = std::move(request), delegate] {
            processBaseAsync(dispatchers, request, delegate);
        })) {
        callDelegateWithError(std::move(delegate), identifier, stoppedError());
    }
}

void RequestExecutor::dispatchOneWayAsync(std::shared_ptr<OneWayRequest> request,
                                          std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    requireRequest(request.get());
    const KTRequestIdentifier identifier = request->requestIdentifier();
    if (!enqueue([dispatchers = requestDispatcherFactory, request = std::move(request), delegate] {
            processOneWayAsync(dispatchers, request, delegate);
        })) {
        callDelegateWithError(std::move(delegate), identifier, stoppedError());
    }
}

void RequestExecutor::processBaseAsync(const platform::di::Factory<RequestDispatcher>& dispatchers,
                                       const std::shared_ptr<RequestBase>& request,
                                       const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    const KTRequestIdentifier& identifier = request->requestIdentifier();
    const auto& token = identifier.cancellationToken();
    // The token is read once, as the job starts. A cancellation that comes later is not noticed
    // here, and the run's own outcome is reported.
    if (token && token->isCancelled()) {
        callDelegateWithError(delegate, identifier,
                              requestError(RequestError::Cancelled, "The request was cancelled"));
        return;
    }
    platform::Error error;
    std::shared_ptr<ResponseBase> result;
    try {
        // `error` belongs to this run alone, and the new dispatcher is released at the end of the
        // statement, so no state passes from one queued request to the next.
        result = newDispatcher(dispatchers)->sendBase(request, &error);
    } catch (...) {
        callDelegateWithError(delegate, identifier,
                              failureFromException(*request, std::current_exception()));
        return;
    }
    // Success needs both an unset error and a result. If a handler gives a result and also fills
    // the error, the error wins and the result is dropped; if it gives neither, an InternalFailure
    // is made up so that the delegate still hears an ending.
    if (!error.isSet() && result) {
        callDelegateWithResult(delegate, identifier, std::move(result));
    } else {
        if (!error.isSet()) {
            error = requestError(RequestError::InternalFailure,
                                 "The request " + request->className() + " ended without a result");
        }
        callDelegateWithError(delegate, identifier, std::move(error));
    }
}

void RequestExecutor::processOneWayAsync(
    const platform::di::Factory<RequestDispatcher>& dispatchers,
    const std::shared_ptr<OneWayRequest>& request,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    const KTRequestIdentifier& identifier = request->requestIdentifier();
    platform::Error error;
    try {
        newDispatcher(dispatchers)->send(request, &error);
    } catch (...) {
        callDelegateWithError(delegate, identifier,
                              failureFromException(*request, std::current_exception()));
        return;
    }
    // A one-way request has no response to check, so an unset error alone means success, reported
    // with a null result.
    if (error.isSet()) {
        callDelegateWithError(delegate, identifier, std::move(error));
    } else {
        callDelegateWithResult(delegate, identifier, nullptr);
    }
}

void RequestExecutor::callDelegateWithResult(std::weak_ptr<KTAsyncRequestDelegate> delegate,
                                             KTRequestIdentifier identifier,
                                             std::shared_ptr<ResponseBase> result) {
    // Saves a pointless post when the delegate is already gone. It may also go before the posted
    // block runs, hence the second check there; lock() then keeps it alive for the whole call.
    if (delegate.expired()) {
        return;
    }
    platform::MainQueue::main()->post([delegate = std::move(delegate),
                                       identifier = std::move(identifier),
                                       result = std::move(result)] {
        if (auto target = delegate.lock()) {
            std::any value;
            // A null result leaves the std::any empty, so has_value() tells the cases apart.
            // Otherwise it holds a std::shared_ptr<ResponseBase>, the exact type std::any_cast
            // must name, whatever the response's concrete class.
            if (result) {
                value = result;
            }
            target->requestWithIdDidSucceedWithResult(identifier, value);
        }
    });
}

void RequestExecutor::callDelegateWithError(std::weak_ptr<KTAsyncRequestDelegate> delegate,
                                            KTRequestIdentifier identifier, platform::Error error) {
    if (delegate.expired()) {
        return;
    }
    platform::MainQueue::main()->post([delegate = std::move(delegate),
                                       identifier = std::move(identifier),
                                       error = std::move(error)] {
        if (auto target = delegate.lock()) {
            target->requestWithIdDidFailWithError(identifier, error);
        }
    });
}
