/*
 * Builds request identifiers, each with a number from KTIdentifierFactory and a new token, and
 * cancels a request by firing that token.
 */
#include "toolkit/KTRequestIdentifier.h"

#include "toolkit/KTIdentifierFactory.h"

#include <utility>

KTRequestIdentifier::KTRequestIdentifier(std::string requestType)
    : requestType_(std::move(requestType)),
      requestId_(KTIdentifierFactory::createNumberIdentifier()),
      cancellationToken_(std::make_shared<KTCancellationToken>()) {}

KTRequestIdentifier KTRequestIdentifier::identifierWithType(std::string requestType) {
    return KTRequestIdentifier(std::move(requestType));
}

void KTRequestIdentifier::cancelRequest() const {
    // setCancellationToken can store null, and cancelling then does nothing.
    if (cancellationToken_) {
        cancellationToken_->fire();
    }
}
