/*
 * Answers the client's media calls with fixed SDP, so that joins can be tested without real audio.
 * The factory hands one shared script to each media object it makes. Through it a test holds,
 * delays or refuses offers, and reads which peers are live and how many media are still running. A
 * mutex guards the script's peers and gate, and its switches and counters are atomic, so the test
 * and a join can use them from different threads.
 */
#include "tests/core/signalling/ScriptedConferenceMedia.h"

#include <thread>

namespace ombrel::testing {

std::set<std::string> MediaScript::livePeers() const {
    std::lock_guard lock(mutex_);
    return peers_;
}

void MediaScript::addPeer(const std::string& peer) {
    std::lock_guard lock(mutex_);
    peers_.insert(peer);
}

void MediaScript::removePeer(const std::string& peer) {
    std::lock_guard lock(mutex_);
    peers_.erase(peer);
}

// Null lifts the hold for offers still to come. One already waiting has its own pointer to the
// gate and needs that gate opened.
void MediaScript::holdOffersAt(std::shared_ptr<Gate> gate) {
    std::lock_guard lock(mutex_);
    offerGate_ = std::move(gate);
}

// Hands out a copy, so the caller waits at the gate without holding the mutex and the other
// methods stay usable meanwhile.
std::shared_ptr<Gate> MediaScript::offerGate() const {
    std::lock_guard lock(mutex_);
    return offerGate_;
}

ScriptedConferenceMedia::ScriptedConferenceMedia(std::shared_ptr<MediaScript> script)
    : script_(std::move(script)) {
    ++script_->mediaStarted;
}

void ScriptedConferenceMedia::stop() {
    // Only the first stop counts. One media stopped twice gives 1 - 1 = 0 live, not -1.
    if (!stopped_.exchange(true)) {
        ++script_->mediaStopped;
    }
}

SdpMessage ScriptedConferenceMedia::message(const char* type) const {
    SdpMessage made;
    made.description = SdpDescription(
        type,
        "v=0\r\no=- 2 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 RTP/AVP 111\r\n"
        "a=ssrc:777 cname:client\r\n");
    made.candidates.emplace_back("0", 0, "candidate:2 1 udp 2130706431 127.0.0.1 40002 typ host");
    return made;
}

std::optional<SdpMessage> ScriptedConferenceMedia::createOfferForPeer(const std::string& /*peerId*/,
                                                                      bool /*isMaster*/) {
    if (auto gate = script_->offerGate()) {
        gate->pass();
    }
    if (int delay = script_->offerDelayMs.load(); delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    // Read after the gate and the delay, so a change made while an offer is held still decides its
    // outcome.
    if (!script_->makesOffers.load()) {
        return std::nullopt;
    }
    return message("offer");
}

std::optional<SdpMessage> ScriptedConferenceMedia::createAnswerForPeer(
    const std::string& peerId, std::int64_t /*ssrc*/, const SdpDescription& /*offer*/,
    const std::vector<SdpCandidate>& /*candidates*/) {
    if (int delay = script_->offerDelayMs.load(); delay > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    }
    // Answering makes the peer live at once, whereas an offer does so only when its answer comes
    // to addPeerFromAnswer.
    script_->addPeer(peerId);
    return message("answer");
}

void ScriptedConferenceMedia::addPeerFromAnswer(const std::string& peerId, std::int64_t /*ssrc*/,
                                                const SdpDescription& /*answer*/,
                                                const std::vector<SdpCandidate>& /*candidates*/) {
    script_->addPeer(peerId);
}

void ScriptedConferenceMedia::removePeer(const std::string& peerId) {
    script_->removePeer(peerId);
}

std::shared_ptr<ConferenceMedia> ScriptedMediaFactory::makeMedia(
    const std::string& /*localUserId*/, const std::shared_ptr<AudioSettings>& /*settings*/) {
    return std::make_shared<ScriptedConferenceMedia>(script_);
}

}  // namespace ombrel::testing
