#include "core/connection/requests/RequestHandler.h"

namespace {
bool failed(const platform::Error* error) {
    return error != nullptr && !error->domain.empty();
}
}  // namespace

void RequestHandler::beforeHandle(const std::shared_ptr<RequestBase>& /*request*/,
                                  platform::Error* /*error*/) {}

std::shared_ptr<ResponseBase> RequestHandler::handleWithRequest(
    const std::shared_ptr<RequestBase>& request, platform::Error* error) {
    beforeHandle(request, error);
    if (failed(error)) {
        return nullptr;
    }
    std::shared_ptr<ResponseBase> result = handle(request, error);
    if (failed(error)) {
        return nullptr;
    }
    afterHandle(request, error);
    return result;
}

void RequestHandler::afterHandle(const std::shared_ptr<RequestBase>& /*request*/,
                                 platform::Error* /*error*/) {}

std::shared_ptr<ResponseBase> RequestHandler::handle(
    const std::shared_ptr<RequestBase>& /*request*/, platform::Error* /*error*/) {
    return nullptr;
}
