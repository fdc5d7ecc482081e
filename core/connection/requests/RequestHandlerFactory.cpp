/*
 * Turns a request's class name into a handler name and asks the container for an object of that
 * name. Both create methods share one template and differ just in the handler type they ask for.
 */
#include "core/connection/requests/RequestHandlerFactory.h"

#include "platform/log/Log.h"

namespace {
constexpr std::string_view kLogTag = "RequestHandlerFactory";
}

std::string RequestHandlerFactory::handlerNameForRequestName(std::string_view requestClassName) {
    constexpr std::string_view kRequest = "Request";
    constexpr std::string_view kHandler = "Handler";
    std::string name;
    name.reserve(requestClassName.size());
    // `start` marks the end of the last match. "RequestStatusRequest" matches at 0 and 13: the
    // first adds "Handler", the second "Status" and "Handler", and the tail from 20 is empty,
    // giving "HandlerStatusHandler". A name with no match is returned unchanged.
    std::size_t start = 0;
    for (std::size_t found = requestClassName.find(kRequest); found != std::string_view::npos;
         found = requestClassName.find(kRequest, start)) {
        name.append(requestClassName.substr(start, found - start));
        name.append(kHandler);
        start = found + kRequest.size();
    }
    name.append(requestClassName.substr(start));
    return name;
}

template <typename Handler>
std::shared_ptr<Handler> RequestHandlerFactory::handlerFor(const KTBaseRequest& request) {
    std::string handlerName = handlerNameForRequestName(request.className());
    std::shared_ptr<Handler> handler =
        container_ != nullptr ? container_->objectNamed<Handler>(handlerName) : nullptr;
    // A failed lookup is logged and answered with null, so callers must check.
    if (!handler) {
        platform::log::error(kLogTag, "ERROR: Handler named: " + handlerName +
                                          " not found for request named: " + request.className());
    }
    return handler;
}

std::shared_ptr<RequestHandler> RequestHandlerFactory::createRequestHandlerForRequest(
    const RequestBase& request) {
    return handlerFor<RequestHandler>(request);
}

std::shared_ptr<OneWayRequestHandler> RequestHandlerFactory::createOneWayRequestHandlerForRequest(
    const OneWayRequest& request) {
    return handlerFor<OneWayRequestHandler>(request);
}
