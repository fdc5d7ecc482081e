#pragma once

#include "core/connection/requests/RequestBase.h"
#include "core/connection/requests/ResponseBase.h"

#include <memory>

// The state of one two-way run of the request processor.
class RequestProcessingContext {
  public:
    explicit RequestProcessingContext(std::shared_ptr<RequestBase> request)
        : request_(std::move(request)) {}

    const std::shared_ptr<RequestBase>& request() const { return request_; }
    const std::shared_ptr<ResponseBase>& response() const { return response_; }
    bool isProcessed() const { return isProcessed_; }

    // Stores the handler's result; a missing result is a programming error
    // (std::invalid_argument "response can't be nil").
    void markAsProcessed(std::shared_ptr<ResponseBase> response);

  private:
    std::shared_ptr<RequestBase> request_;
    std::shared_ptr<ResponseBase> response_;
    bool isProcessed_ = false;
};
