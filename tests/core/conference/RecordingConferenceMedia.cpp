/*
 * Writes each call as the method's name followed by its arguments, separated by spaces, and adds
 * the line to one list guarded by a mutex. Every override goes through record() before it answers,
 * so the list keeps the order in which the calls took the lock, whichever threads they came from.
 * calls() leaves the list as it is, takeCalls() empties it, and neither shows up in it. The
 * answers depend on the arguments alone, so no earlier call changes them.
 */
#include "tests/core/conference/RecordingConferenceMedia.h"

#include <sstream>
#include <utility>

namespace ombrel::testing {

namespace {

// A stream keeps six significant digits by default and drops trailing zeros: 2.0 becomes "2" and
// 0.25 stays "0.25", where std::to_string would give "2.000000". Lines expected by tests must use
// this form.
std::string number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

}  // namespace

std::vector<std::string> RecordingConferenceMedia::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> RecordingConferenceMedia::takeCalls() {
    std::lock_guard lock(mutex_);
    // Taking and emptying happen under one lock, so a call made meanwhile lands either in this
    // result or in the next.
    return std::exchange(calls_, {});
}

void RecordingConferenceMedia::record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
}

void RecordingConferenceMedia::stop() {
    record("stop");
}

std::optional<SdpMessage> RecordingConferenceMedia::createOfferForPeer(const std::string& peerId,
                                                                       bool isMaster) {
    // The role shows only as a suffix: "createOfferForPeer U master" for a master,
    // "createOfferForPeer U" otherwise.
    record("createOfferForPeer " + peerId + (isMaster ? " master" : ""));
    return SdpMessage{SdpDescription("offer", "v=0 offer for " + peerId), {}};
}

std::optional<SdpMessage> RecordingConferenceMedia::createAnswerForPeer(
    const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
    const std::vector<SdpCandidate>& candidates) {
    // Only the type and the number of candidates are noted, as in "createAnswerForPeer U 7 offer
    // 2"; the SDP text is left out.
    record("createAnswerForPeer " + peerId + " " + std::to_string(ssrc) + " " + offer.type() + " " +
           std::to_string(candidates.size()));
    return SdpMessage{SdpDescription("answer", "v=0 answer for " + peerId), {}};
}

void RecordingConferenceMedia::addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                                                 const SdpDescription& answer,
                                                 const std::vector<SdpCandidate>& candidates) {
    record("addPeerFromAnswer " + peerId + " " + std::to_string(ssrc) + " " + answer.type() + " " +
           std::to_string(candidates.size()));
}

void RecordingConferenceMedia::removePeer(const std::string& peerId) {
    record("removePeer " + peerId);
}

void RecordingConferenceMedia::changePeerPosition(const std::string& peerId, double angle,
                                                  double distance) {
    record("changePeerPosition " + peerId + " " + number(angle) + " " + number(distance));
}

void RecordingConferenceMedia::changePeerPosition(const std::string& peerId, double angle,
                                                  double distance, float gain) {
    // Both overloads record the same name, so the third number tells this one apart:
    // "changePeerPosition U 1.5 0.4 2".
    record("changePeerPosition " + peerId + " " + number(angle) + " " + number(distance) + " " +
           number(gain));
}

void RecordingConferenceMedia::changeGain(float gain, const std::string& peerId) {
    record("changeGain " + number(gain) + " " + peerId);
}

void RecordingConferenceMedia::muteRecording() {
    record("muteRecording");
}

void RecordingConferenceMedia::unmuteRecording() {
    record("unmuteRecording");
}

double RecordingConferenceMedia::getLocalVuMeterLevel() {
    record("getLocalVuMeterLevel");
    return kLocalLevel;
}

double RecordingConferenceMedia::getPeerVuMeterLevel(const std::string& peerId) {
    record("getPeerVuMeterLevel " + peerId);
    return kPeerLevel;
}

void RecordingConferenceMedia::updateQuality(std::int32_t quality) {
    record("updateQuality " + std::to_string(quality));
}

ConferenceMedia::Devices RecordingConferenceMedia::getDevicesList() {
    record("getDevicesList");
    return {{1, "speaker-a"}, {2, "speaker-b"}};
}

ConferenceMedia::Devices RecordingConferenceMedia::getRecordingDevicesList() {
    record("getRecordingDevicesList");
    return {{1, "microphone"}};
}

bool RecordingConferenceMedia::setPlayoutDevice(std::int32_t index) {
    record("setPlayoutDevice " + std::to_string(index));
    // Accepts just the indexes that getDevicesList() hands out, so 0 or 3 is refused.
    return index == 1 || index == 2;
}

bool RecordingConferenceMedia::setRecordingDevice(std::int32_t index) {
    record("setRecordingDevice " + std::to_string(index));
    return index == 1;
}

bool RecordingConferenceMedia::needSwitchToPstn() {
    record("needSwitchToPstn");
    return false;
}

}  // namespace ombrel::testing
