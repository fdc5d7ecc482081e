/*
 * Links the cache to the executor: a load goes out through dispatchLoad, and its answer or failure
 * reaches the waiting callers by the request's identifier.
 */
#include "core/repositories/BaseRepository.h"

void BaseRepository::loadAll() {
    loadAllObjects(weak_from_this());
}

void BaseRepository::sendResult(const std::any& value, const KTRequestIdentifier& identifier) {
    answerWaitingCallers(identifier, value);
}

void BaseRepository::requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                                   const platform::Error& error) {
    failWaitingCallers(identifier, error);
}

KTRequestIdentifier BaseRepository::dispatchLoad(
    const std::shared_ptr<RequestBase>& request,
    const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    KTRequestIdentifier identifier = request->requestIdentifier();
    executor->dispatchBaseAsync(request, delegate);
    return identifier;
}

std::optional<KTRequestIdentifier> LocalRepository::loadAllObjects(
    const std::weak_ptr<KTAsyncRequestDelegate>& /*delegate*/) {
    // Adding an empty set still marks the repository loaded; no identifier is returned because no
    // request is pending.
    populateWithObjects({});
    return std::nullopt;
}
