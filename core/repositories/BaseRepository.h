#pragma once

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBase.h"
#include "core/connection/requests/RequestExecutor.h"
#include "platform/di/Injections.h"
#include "toolkit/KTCacheConnector.h"

#include <any>
#include <memory>
#include <optional>
#include <string>

// The base of every repository: the in-memory cache of one kind of business object
// (KTCacheConnector), filled on first use by one load request that it hands to its
// executor, whose answer it passes to every caller that asked while the load was
// under way, in the order they asked. A failed load tells them all and leaves the
// repository not loaded, so that the next use loads again. One shared instance
// each.
//
// A repository does not follow the bus: its manager empties it (flush) when the
// main connection closes, on the main thread.
class BaseRepository : public KTCacheConnector {
  public:
    static void declareInjections(platform::di::Injections<BaseRepository>& in) {
        in.property("executor", &BaseRepository::executor);
    }

    // Starts the load with the repository itself as the one that hears its answer.
    void loadAll() override;

    // Answers, in order, every caller waiting for the load `identifier` with
    // `value`, and forgets them.
    void sendResult(const std::any& value, const KTRequestIdentifier& identifier);

    // The load failed: every caller waiting for it hears `error`, and the next use
    // loads again.
    void requestWithIdDidFailWithError(const KTRequestIdentifier& identifier,
                                       const platform::Error& error) override;

    std::shared_ptr<RequestExecutor> executor;

  protected:
    // Queues `request` on the executor, answered to `delegate`, and returns its
    // identifier.
    KTRequestIdentifier dispatchLoad(const std::shared_ptr<RequestBase>& request,
                                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
};

// A repository filled by one load request of class LoadRequest, answered with a
// result of class Result. A subclass says how the result turns into objects and,
// when its callers expect something else than the result itself, what they get.
template <typename LoadRequest, typename Result>
class LoadingRepository : public BaseRepository {
  public:
    std::optional<KTRequestIdentifier> loadAllObjects(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override {
        return dispatchLoad(makeLoadRequest(), delegate);
    }

    // The load's answer, on the main thread: the objects are added (those already
    // there from a push stay) and the waiting callers answered. The answer of
    // another request, or of a load from before a flush, is ignored.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override {
        if (identifier.requestType() != loadType() || !isCurrentLoad(identifier)) {
            return;
        }
        std::shared_ptr<Result> loaded = resultOfLoad(result);
        if (!loaded) {
            requestWithIdDidFailWithError(identifier, unexpectedLoadResult());
            return;
        }
        Objects objects = objectsOfResult(*loaded);
        populateWithObjects(objects);
        sendResult(answerForCallers(loaded, objects), identifier);
    }

    // The load's request type ("LoadMeetings" for LoadMeetingsRequest).
    static std::string loadType() {
        return KTBaseRequest::typeForClassName(LoadRequest::kClassName);
    }

  protected:
    virtual std::shared_ptr<LoadRequest> makeLoadRequest() const {
        return std::make_shared<LoadRequest>();
    }
    virtual Objects objectsOfResult(const Result& result) const = 0;
    // What the waiting callers receive: by default the result value itself.
    virtual std::any answerForCallers(const std::shared_ptr<Result>& result,
                                      const Objects& /*objects*/) const {
        return std::any(std::static_pointer_cast<ResponseBase>(result));
    }

  private:
    static std::shared_ptr<Result> resultOfLoad(const std::any& result) {
        if (const auto* response = std::any_cast<std::shared_ptr<ResponseBase>>(&result)) {
            return std::dynamic_pointer_cast<Result>(*response);
        }
        return nullptr;
    }
    static platform::Error unexpectedLoadResult();
};

// A repository that loads nothing: it holds what the managers put in it. Its
// first use marks it loaded and empty, and a caller that asks with a delegate is
// answered at once.
class LocalRepository : public BaseRepository {
  public:
    std::optional<KTRequestIdentifier> loadAllObjects(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override;
};

template <typename LoadRequest, typename Result>
platform::Error LoadingRepository<LoadRequest, Result>::unexpectedLoadResult() {
    return requestError(RequestError::UnexpectedResponse,
                        "The load of " + loadType() + " answered with another result");
}
