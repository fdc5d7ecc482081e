/*
 * Runs a one-way request through three overridable steps, each doing nothing unless a subclass
 * replaces it.
 */
#include "core/connection/requests/OneWayRequestHandler.h"

void OneWayRequestHandler::beforeHandle(const std::shared_ptr<OneWayRequest>& /*request*/,
                                        platform::Error* /*error*/) {}

void OneWayRequestHandler::handleWithRequest(const std::shared_ptr<OneWayRequest>& request,
                                             platform::Error* error) {
    // The same request and error pointer go to all three steps, and the error is not examined
    // between them, so handle() runs whatever beforeHandle() reported.
    beforeHandle(request, error);
    handle(request, error);
    afterHandle(request, error);
}

void OneWayRequestHandler::afterHandle(const std::shared_ptr<OneWayRequest>& /*request*/,
                                       platform::Error* /*error*/) {}

void OneWayRequestHandler::handle(const std::shared_ptr<OneWayRequest>& /*request*/,
                                  platform::Error* /*error*/) {}
