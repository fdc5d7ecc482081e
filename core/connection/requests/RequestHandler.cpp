/*
 * Gives the default three-step run of a handler, where an error set by the first or second step
 * ends it with no result; the steps themselves do nothing until overridden.
 */
#include "core/connection/requests/RequestHandler.h"

void RequestHandler::beforeHandle(const std::shared_ptr<RequestBase>& /*request*/,
                                  platform::Error* /*error*/) {}

std::shared_ptr<ResponseBase> RequestHandler::handleWithRequest(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    beforeHandle(request, error);
    if (platform::isSet(error)) {
        return nullptr;
    }
    std::shared_ptr<ResponseBase> result = handle(request, error);
    if (platform::isSet(error)) {
        return nullptr;
    }
    // An error set here does not withdraw the result: the caller receives both.
    afterHandle(request, error);
    return result;
}

void RequestHandler::afterHandle(const std::shared_ptr<RequestBase>& /*request*/,
                                 platform::Error* /*error*/) {}

std::shared_ptr<ResponseBase> RequestHandler::handle(
    const std::shared_ptr<RequestBase>& /*request*/, platform::Error* /*error*/) {
    return nullptr;
}
