#pragma once

#include "core/connection/requests/RequestHandlerFactoring.h"
#include "platform/di/Container.h"

#include <memory>
#include <string>
#include <string_view>

// Finds a request's handler by name: the request's class name with every "Request"
// replaced by "Handler" ("LoginRequest" gives "LoginHandler"), made by the
// container that made the factory. Handler classes are found only by name, so the
// start-up registers them with the container before the first request runs.
class RequestHandlerFactory : public RequestHandlerFactoring {
  public:
    // Made outside a container, it finds no handler.
    RequestHandlerFactory() = default;
    explicit RequestHandlerFactory(platform::di::Container& container) : container_(&container) {}

    void awakeFromContainer(platform::di::Container& container) { container_ = &container; }

    static std::string handlerNameForRequestName(std::string_view requestClassName);

    std::shared_ptr<RequestHandler> createRequestHandlerForRequest(
        const RequestBase& request) override;
    std::shared_ptr<OneWayRequestHandler> createOneWayRequestHandlerForRequest(
        const OneWayRequest& request) override;

  private:
    template <typename Handler>
    std::shared_ptr<Handler> handlerFor(const KTBaseRequest& request);

    platform::di::Container* container_ = nullptr;  // the one that made the factory
};
