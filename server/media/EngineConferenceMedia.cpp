#include "server/media/EngineConferenceMedia.h"

namespace ombrel::server {

EngineConferenceMedia::EngineConferenceMedia(asio::io_context& serverContext,
                                             std::shared_ptr<MediaWorker> worker,
                                             const ConferenceMediaSettings& settings,
                                             std::shared_ptr<MediaCounters> counters)
    : serverContext_(serverContext),
      worker_(std::move(worker)),
      board_(std::make_shared<MasterBoard>()),
      engine_(std::make_shared<ConferenceEngine>(worker_->context(), settings, board_,
                                                 std::move(counters))) {}

EngineConferenceMedia::~EngineConferenceMedia() {
    asio::post(worker_->context(), [engine = std::move(engine_)] { engine->release(); });
}

void EngineConferenceMedia::answerMasterOffer(const std::string& userId,
                                              const OMJoinConferenceRequest::Offer& offer,
                                              Answered answered) {
    auto deliver =
        [&server = serverContext_, alive = std::weak_ptr(alive_), answered = std::move(answered)](
            std::optional<OMConferenceJoinedResponse::Answer> answer, platform::Error error) {
            asio::post(server, [alive, answered, answer = std::move(answer),
                                error = std::move(error)]() mutable {
                if (!alive.expired()) {
                    answered(std::move(answer), std::move(error));
                }
            });
        };
    asio::post(worker_->context(), [engine = engine_, userId, offer, deliver = std::move(deliver)] {
        engine->answer(userId, offer, deliver);
    });
}

void EngineConferenceMedia::closeMaster(const std::string& userId) {
    asio::post(worker_->context(), [engine = engine_, userId] { engine->closeMaster(userId); });
}

MasterConnectionStatus EngineConferenceMedia::masterStatus(const std::string& userId) const {
    return board_->status(userId);
}

}  // namespace ombrel::server
