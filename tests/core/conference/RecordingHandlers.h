#pragma once

#include "core/connection/requests/RequestHandlerFactory.h"
#include "core/model/ConferenceMediaFactory.h"
#include "platform/di/Container.h"
#include "tests/core/conference/RecordingConferenceMedia.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ombrel::testing {

// Finds handlers by name as the core does, except for the handler names it is
// told to record: those get a handler that keeps each request it is given (and
// answers what the test says), so a test sees the request values the model
// dispatches before their real handlers exist. Registered as the core's handler
// factory before registerCore (the first registration holds).
class RecordingHandlerFactory final : public RequestHandlerFactory {
  public:
    using Answer = std::function<std::shared_ptr<ResponseBase>(const RequestBase&)>;

    explicit RecordingHandlerFactory(platform::di::Container& container)
        : RequestHandlerFactory(container) {}
    // Registers a new one as `container`'s handler factory and answers it.
    static std::shared_ptr<RecordingHandlerFactory> install(platform::di::Container& container);

    // Requests whose handler is named `handlerName` are recorded; a two-way one is
    // answered with what `answer` gives (none by default).
    void record(const std::string& handlerName, Answer answer = {});
    // The requests recorded under that handler name, in the order they ran.
    std::vector<std::shared_ptr<KTBaseRequest>> requests(const std::string& handlerName) const;
    template <typename Request>
    std::vector<std::shared_ptr<Request>> requestsOf(const std::string& handlerName) const {
        std::vector<std::shared_ptr<Request>> typed;
        for (const auto& request : requests(handlerName)) {
            typed.push_back(std::dynamic_pointer_cast<Request>(request));
        }
        return typed;
    }

    std::shared_ptr<RequestHandler> createRequestHandlerForRequest(
        const RequestBase& request) override;
    std::shared_ptr<OneWayRequestHandler> createOneWayRequestHandlerForRequest(
        const OneWayRequest& request) override;

  private:
    void keep(const std::string& handlerName, std::shared_ptr<KTBaseRequest> request);

    mutable std::mutex mutex_;
    std::map<std::string, Answer> recorded_;
    std::map<std::string, std::vector<std::shared_ptr<KTBaseRequest>>> requests_;
};

// Each conference's media is a recording media; the last one made is kept.
class RecordingMediaFactory final : public ConferenceMediaFactory {
  public:
    // Registers a new one as `container`'s media factory and answers it.
    static std::shared_ptr<RecordingMediaFactory> install(platform::di::Container& container);

    std::shared_ptr<ConferenceMedia> makeMedia(
        const std::string& localUserId, const std::shared_ptr<AudioSettings>& settings) override;
    std::shared_ptr<RecordingConferenceMedia> last() const;
    std::vector<std::string> localUsers() const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<RecordingConferenceMedia> last_;
    std::vector<std::string> localUsers_;
};

}  // namespace ombrel::testing
