#pragma once

#include "toolkit/KTCancellationToken.h"

#include <cstdint>
#include <memory>
#include <string>

// Tells a caller which of its asynchronous requests a result belongs to: the
// request's type (its class name without "Request"), its number, and the token
// through which the caller can call it off. Copies share the token, so any copy
// can cancel the request.
class KTRequestIdentifier {
  public:
    // A fresh number from the process-wide counter and a new token.
    explicit KTRequestIdentifier(std::string requestType);

    static KTRequestIdentifier identifierWithType(std::string requestType);

    const std::string& requestType() const { return requestType_; }
    void setRequestType(std::string requestType) { requestType_ = std::move(requestType); }

    std::int64_t requestId() const { return requestId_; }
    void setRequestId(std::int64_t requestId) { requestId_ = requestId; }

    const std::shared_ptr<KTCancellationToken>& cancellationToken() const {
        return cancellationToken_;
    }
    void setCancellationToken(std::shared_ptr<KTCancellationToken> token) {
        cancellationToken_ = std::move(token);
    }

    // Fires the token, also when the request has already run.
    void cancelRequest() const;

    // Results are matched to requests by type and number.
    friend bool operator==(const KTRequestIdentifier& a, const KTRequestIdentifier& b) {
        return a.requestId_ == b.requestId_ && a.requestType_ == b.requestType_;
    }

  private:
    std::string requestType_;
    std::int64_t requestId_;
    std::shared_ptr<KTCancellationToken> cancellationToken_;
};
