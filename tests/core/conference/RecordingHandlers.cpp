/*
 * Puts recording factories in the container in place of the core's handler and media factories.
 * For each request the handler factory works out the handler name: a recorded name gets a small
 * handler that passes the request back to keep(), another name goes on to the base class. Tests
 * later read the kept requests by the same handler name. Each factory guards its own state with
 * its own mutex.
 */
#include "tests/core/conference/RecordingHandlers.h"

namespace ombrel::testing {

namespace {

class RecordingHandler final : public RequestHandler {
  public:
    using Keep = std::function<void(const std::shared_ptr<RequestBase>&)>;
    RecordingHandler(Keep keep, RecordingHandlerFactory::Answer answer)
        : keep_(std::move(keep)), answer_(std::move(answer)) {}

    std::shared_ptr<ResponseBase> handle(const std::shared_ptr<RequestBase>& request,
                                         platform::Error* /*error*/) override {
        // Kept before the answer is made, so the request can already be found by the time a
        // response goes back.
        keep_(request);
        // Without an answer function the response is null and the error is left untouched.
        return answer_ ? answer_(*request) : nullptr;
    }

  private:
    Keep keep_;
    RecordingHandlerFactory::Answer answer_;
};

class RecordingOneWayHandler final : public OneWayRequestHandler {
  public:
    using Keep = std::function<void(const std::shared_ptr<OneWayRequest>&)>;
    explicit RecordingOneWayHandler(Keep keep) : keep_(std::move(keep)) {}

    void handle(const std::shared_ptr<OneWayRequest>& request,
                platform::Error* /*error*/) override {
        keep_(request);
    }

  private:
    Keep keep_;
};

}  // namespace

std::shared_ptr<RecordingHandlerFactory> RecordingHandlerFactory::install(
    platform::di::Container& container) {
    auto factory = std::make_shared<RecordingHandlerFactory>(container);
    // Registered under the base type, so that a lookup of RequestHandlerFactory finds it.
    container.registerInstance<RequestHandlerFactory>(factory);
    return factory;
}

void RecordingHandlerFactory::record(const std::string& handlerName, Answer answer) {
    std::lock_guard lock(mutex_);
    // An entry with an empty answer still counts as recorded. Recording a name again replaces its
    // answer but keeps the requests gathered so far.
    recorded_[handlerName] = std::move(answer);
}

std::vector<std::shared_ptr<KTBaseRequest>> RecordingHandlerFactory::requests(
    const std::string& handlerName) const {
    std::lock_guard lock(mutex_);
    auto found = requests_.find(handlerName);
    return found == requests_.end() ? std::vector<std::shared_ptr<KTBaseRequest>>{} : found->second;
}

void RecordingHandlerFactory::keep(const std::string& handlerName,
                                   std::shared_ptr<KTBaseRequest> request) {
    std::lock_guard lock(mutex_);
    requests_[handlerName].push_back(std::move(request));
}

std::shared_ptr<RequestHandler> RecordingHandlerFactory::createRequestHandlerForRequest(
    const RequestBase& request) {
    const std::string name = handlerNameForRequestName(request.className());
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        auto found = recorded_.find(name);
        if (found == recorded_.end()) {
            return RequestHandlerFactory::createRequestHandlerForRequest(request);
        }
        // Copied out under the lock, so a later record() affects only handlers created after it.
        answer = found->second;
    }
    // The handler holds a bare pointer to this factory, which therefore has to outlive it.
    return std::make_shared<RecordingHandler>(
        [this, name](const std::shared_ptr<RequestBase>& kept) { keep(name, kept); },
        std::move(answer));
}

std::shared_ptr<OneWayRequestHandler> RecordingHandlerFactory::createOneWayRequestHandlerForRequest(
    const OneWayRequest& request) {
    const std::string name = handlerNameForRequestName(request.className());
    {
        std::lock_guard lock(mutex_);
        if (!recorded_.contains(name)) {
            return RequestHandlerFactory::createOneWayRequestHandlerForRequest(request);
        }
    }
    return std::make_shared<RecordingOneWayHandler>(
        [this, name](const std::shared_ptr<OneWayRequest>& kept) { keep(name, kept); });
}

std::shared_ptr<RecordingMediaFactory> RecordingMediaFactory::install(
    platform::di::Container& container) {
    auto factory = std::make_shared<RecordingMediaFactory>();
    container.registerInstance<ConferenceMediaFactory>(factory);
    return factory;
}

std::shared_ptr<ConferenceMedia> RecordingMediaFactory::makeMedia(
    const std::string& localUserId, const std::shared_ptr<AudioSettings>& /*settings*/) {
    auto media = std::make_shared<RecordingConferenceMedia>();
    std::lock_guard lock(mutex_);
    // The media is replaced while the users add up: making media for A and then for B leaves B's
    // media and the list A, B.
    last_ = media;
    localUsers_.push_back(localUserId);
    return media;
}

std::shared_ptr<RecordingConferenceMedia> RecordingMediaFactory::last() const {
    std::lock_guard lock(mutex_);
    return last_;
}

std::vector<std::string> RecordingMediaFactory::localUsers() const {
    std::lock_guard lock(mutex_);
    return localUsers_;
}

}  // namespace ombrel::testing
