#pragma once

#include "core/connection/client/ResponseFilter.h"

#include <cstdint>

// Takes the response to one request: the one with the request's message id.
class ResponseIdFilter : public ResponseFilter {
  public:
    explicit ResponseIdFilter(std::int32_t messageId) : messageId_(messageId) {}
    bool accept(const OMClientMessageUp& message) const override;
    std::int32_t messageId() const { return messageId_; }

  private:
    const std::int32_t messageId_;
};
