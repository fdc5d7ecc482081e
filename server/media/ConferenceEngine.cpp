/*
 * Runs one conference's engine objects, built by the first offer and torn down by release(). An
 * offer replaces the participant's earlier master connection, and the new one negotiates by itself
 * and reports back through a callback. factory_ is the mark of a started engine: answer() starts
 * one only while it is null, and release() does nothing then. The members are used without locks,
 * so the calls have to stay on the worker.
 */
#include "server/media/ConferenceEngine.h"

#include "platform/audio/SignalGenerator.h"
#include "platform/audio/WavFileSource.h"
#include "platform/log/Log.h"
#include "server/ConferenceMedia.h"

namespace ombrel::server {

namespace {
constexpr std::string_view kTag = "ConferenceMedia";
}

ConferenceEngine::ConferenceEngine(asio::io_context& worker, ConferenceMediaSettings settings,
                                   std::shared_ptr<MasterBoard> board,
                                   std::shared_ptr<MediaCounters> counters)
    : worker_(worker),
      settings_(std::move(settings)),
      board_(std::move(board)),
      counters_(std::move(counters)) {}

ConferenceEngine::~ConferenceEngine() {
    release();
}

// Everything is built in locals and moved into the members only once the last step has succeeded.
// A failure therefore leaves factory_ null, and the next offer tries again from the beginning.
bool ConferenceEngine::start(platform::Error* error) {
    platform::audio::VirtualAudioDeviceSettings deviceSettings;
    // The WAV file wins over the tone: with both a path and toneHz 440 set, only the file is
    // opened. With neither, captureSource keeps its default.
    if (!settings_.wavPath.empty()) {
        deviceSettings.captureSource =
            platform::audio::WavFileSource::open(settings_.wavPath, true, error);
        if (!deviceSettings.captureSource) {
            return false;
        }
    } else if (settings_.toneHz > 0.0) {
        deviceSettings.captureSource = std::make_shared<platform::audio::SignalGenerator>(
            platform::audio::SignalGenerator::tone(settings_.toneHz, settings_.toneAmplitude));
    }
    auto device = std::make_shared<platform::audio::VirtualAudioDevice>(deviceSettings);
    if (!device->init(error)) {
        return false;
    }
    auto factory =
        platform::webrtc::PeerConnectionFactory::Create(device, settings_.network, error);
    if (!factory) {
        return false;
    }
    auto stream = factory->CreateLocalMediaStream("conference");
    auto track = factory->CreateAudioTrack("conference-audio", factory->CreateAudioSource());
    if (!stream || !track || !stream->AddTrack(track)) {
        platform::setError(error, platform::Error{std::string(ConferenceMedia::kErrorDomain),
                                                  ConferenceMedia::kEngineFailed,
                                                  "cannot make the conference's audio track"});
        return false;
    }
    device_ = std::move(device);
    factory_ = std::move(factory);
    stream_ = std::move(stream);
    transport_ = std::make_shared<ConferenceAudioTransport>(factory_->GetVoiceEngine(), board_);
    device_->registerAudioCallback(transport_);
    // Counted only after a full start, and taken back in release(), which passes its factory_
    // check only for an engine that got this far.
    ++counters_->conferences;
    platform::log::info(kTag, "conference media started");
    return true;
}

void ConferenceEngine::answer(const std::string& userId,
                              const OMJoinConferenceRequest::Offer& offer,
                              MasterConnection::Done done) {
    if (!factory_) {
        platform::Error error;
        if (!start(&error)) {
            // The detailed reason goes to the log alone; the caller gets a general description.
            // Nothing is stored in masters_ at this point.
            platform::log::error(kTag, "conference media cannot start: " + error.description);
            done(std::nullopt,
                 platform::Error{std::string(ConferenceMedia::kErrorDomain),
                                 ConferenceMedia::kEngineFailed, "the conference has no media"});
            return;
        }
    }
    // The old connection must go before the new one is made: both use the same board key, and
    // closing the old one later would remove the new one's entry.
    closeMaster(userId);
    auto master = std::make_shared<MasterConnection>(worker_, userId, settings_, board_, counters_);
    masters_[userId] = master;
    master->answer(*factory_, stream_, offer,
                   [this, userId, weak = std::weak_ptr(master), done = std::move(done)](
                       std::optional<MasterConnection::Answer> answer, platform::Error error) {
                       // A master that could not answer is dropped at once, and closed
                       // before the refusal goes out: the running step still holds it, so
                       // its end would otherwise come after the reply.
                       if (auto found = masters_.find(userId);
                           !answer && found != masters_.end() && found->second == weak.lock()) {
                           found->second->close();
                           masters_.erase(found);
                       }
                       done(std::move(answer), std::move(error));
                   });
}

void ConferenceEngine::closeMaster(const std::string& userId) {
    if (auto found = masters_.find(userId); found != masters_.end()) {
        found->second->close();
        masters_.erase(found);
    }
}

void ConferenceEngine::release() {
    if (!factory_) {
        return;
    }
    // The device's streams stop first, then the connections close, while the factory that made
    // them still exists. The device is terminated last, after the engine's own references to its
    // users are gone.
    device_->stopPlayout();
    device_->stopRecording();
    for (auto& [userId, master] : masters_) {
        master->close();
    }
    masters_.clear();
    stream_.reset();
    factory_.reset();
    transport_.reset();
    device_->terminate();
    device_.reset();
    --counters_->conferences;
    platform::log::info(kTag, "conference media released");
}

}  // namespace ombrel::server
