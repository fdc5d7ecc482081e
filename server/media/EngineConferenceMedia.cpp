/*
 * Carries calls between two threads: requests are posted to the media worker with a shared pointer
 * to the engine they need, and answers are posted back to the server's context. Status queries
 * skip the worker and read the boards directly, so they show the last state an engine has
 * recorded, not the effect of a call still queued.
 */
#include "server/media/EngineConferenceMedia.h"

namespace ombrel::server {

// The engine copies `counters` before the last initializer moves it away, and it needs worker_ and
// board_ set. The initializers run in the order the members are declared, so that order matters.
EngineConferenceMedia::EngineConferenceMedia(asio::io_context& serverContext,
                                             std::shared_ptr<MediaWorker> worker,
                                             const ConferenceMediaSettings& settings,
                                             std::shared_ptr<MediaCounters> counters)
    : serverContext_(serverContext),
      worker_(std::move(worker)),
      board_(std::make_shared<MasterBoard>()),
      engine_(std::make_shared<ConferenceEngine>(worker_->context(), settings, board_, counters)),
      settings_(settings),
      counters_(std::move(counters)) {}

EngineConferenceMedia::~EngineConferenceMedia() {
    // The handler takes over this object's reference, so the engine outlives the destructor until
    // the worker has released it. Calls posted earlier hold references of their own.
    asio::post(worker_->context(), [engine = std::move(engine_)] { engine->release(); });
    for (auto& [voiceId, voice] : voices_) {
        asio::post(worker_->context(), [engine = std::move(voice.engine)] { engine->release(); });
    }
}

MasterConnection::Done EngineConferenceMedia::deliverTo(Answered answered) {
    // Called on the worker, the returned function only posts. It captures a weak pointer and the
    // context, never `this`, because the answer may arrive after this object is gone.
    return
        [&server = serverContext_, alive = std::weak_ptr(alive_), answered = std::move(answered)](
            std::optional<OMConferenceJoinedResponse::Answer> answer, platform::Error error) {
            asio::post(server, [alive, answered, answer = std::move(answer),
                                error = std::move(error)]() mutable {
                // Tested on the server's side, right before the call, so that an object destroyed
                // while the post was queued is noticed too.
                if (!alive.expired()) {
                    answered(std::move(answer), std::move(error));
                }
            });
        };
}

void EngineConferenceMedia::answerMasterOffer(const std::string& userId,
                                              const OMJoinConferenceRequest::Offer& offer,
                                              Answered answered) {
    asio::post(worker_->context(),
               [engine = engine_, userId, offer, deliver = deliverTo(std::move(answered))] {
                   engine->answer(userId, offer, deliver);
               });
}

void EngineConferenceMedia::closeMaster(const std::string& userId) {
    asio::post(worker_->context(), [engine = engine_, userId] { engine->closeMaster(userId); });
}

MasterConnectionStatus EngineConferenceMedia::masterStatus(const std::string& userId) const {
    return board_->status(userId);
}

void EngineConferenceMedia::answerVoiceOffer(const std::string& voiceId, const DemoVoice& voice,
                                             const OMJoinConferenceRequest::Offer& offer,
                                             Answered answered) {
    auto found = voices_.find(voiceId);
    // Tone, amplitude and WAV path are read only when the voice's engine is made. A later offer
    // for the same id reuses that engine, even if `voice` then carries other values; the remaining
    // settings are the conference's.
    if (found == voices_.end()) {
        ConferenceMediaSettings voiceSettings = settings_;
        voiceSettings.toneHz = voice.toneHz;
        voiceSettings.toneAmplitude = voice.amplitude;
        voiceSettings.wavPath = voice.wavPath;
        auto board = std::make_shared<MasterBoard>();
        auto engine =
            std::make_shared<ConferenceEngine>(worker_->context(), voiceSettings, board, counters_);
        found = voices_.emplace(voiceId, VoiceEngine{board, engine}).first;
    }
    // The voice's one connection is keyed by the voice, so its board tells its state.
    asio::post(worker_->context(), [engine = found->second.engine, voiceId, offer,
                                    deliver = deliverTo(std::move(answered))] {
        engine->answer(voiceId, offer, deliver);
    });
}

MasterConnectionStatus EngineConferenceMedia::voiceStatus(const std::string& voiceId) const {
    // A voice that has had no offer yet gets a default status, and asking does not create an
    // engine for it.
    auto found = voices_.find(voiceId);
    return found == voices_.end() ? MasterConnectionStatus{} : found->second.board->status(voiceId);
}

}  // namespace ombrel::server
