/*
 * Turns the media library's callback-driven offer and answer exchange into blocking calls, and
 * passes the remaining audio requests to the current bridge. An exchange registers two pending
 * operations, one for the description and one for the end of gathering, starts the bridge, then
 * waits on them in that order. The signalling callbacks find those operations in
 * pendingOperations_ by peer id and type, store the value and erase the entry. Candidates collect
 * separately in peerCandidates_, so a gathering that runs late still yields the ones already
 * found. Calls work on their own shared copy of the bridge pointer, which lets stop() empty
 * wrapper_ while another thread is inside the bridge.
 */
#include "Media/api/MediaAPI.h"

#include "platform/log/Log.h"
#include "platform/runloop/SerialQueue.h"

#include <algorithm>
#include <cctype>

namespace {

// Lines are printf formats (log::writef). Peer ids and types go in as arguments, never as
// the format. SDP texts, candidate lines and the secrets they carry never go in at all.
namespace log = platform::log;

std::string lowerCase(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 may have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The operation a created description of `type` ends, -1 for a type of no use here.
std::int32_t operationTypeOf(const std::string& type) {
    // The match ignores case, so "Offer" and "OFFER" both give kOffer.
    std::string lower = lowerCase(type);
    if (lower == "offer") {
        return PendingPeerOperation::kOffer;
    }
    if (lower == "answer") {
        return PendingPeerOperation::kAnswer;
    }
    // Callers test for a negative result. A type such as "pranswer" ends up here and wakes no
    // waiter.
    return -1;
}

// Where media released inside one of the library's callbacks is torn down, off the
// library's own thread. Made on first use, after the library's process-wide objects,
// so at exit it finishes what it holds, and the process waits for it, before they go.
platform::SerialQueue& teardownQueue() {
    // A function-local static is initialised once even when two threads arrive together, so all
    // releases share one worker.
    static platform::SerialQueue queue(MediaAPI::kTeardownThreadName);
    return queue;
}

}  // namespace

std::shared_ptr<MediaAPI> MediaAPI::create(std::string localUser,
                                           std::shared_ptr<AudioSettings> settings,
                                           MediaEngineSettings engine) {
    return create(
        std::move(localUser), std::move(settings), std::move(engine),
        [](const std::string& user, const std::shared_ptr<AudioSettings>& audio,
           const MediaEngineSettings& e) {
            // Only these three settings go to the bridge. The two time-outs stay in engine_, where
            // the wait reads them.
            return OmbrelMedia::create(user, audio, {e.device, e.deviceModule, e.network});
        });
}

std::shared_ptr<MediaAPI> MediaAPI::create(std::string localUser,
                                           std::shared_ptr<AudioSettings> settings,
                                           MediaEngineSettings engine, BridgeMaker makeBridge) {
    // Plain new, since std::make_shared cannot reach the private constructor. The object must
    // belong to a shared_ptr before it is handed out as a delegate.
    std::shared_ptr<MediaAPI> api(
        new MediaAPI(std::move(localUser), std::move(settings), std::move(engine)));
    if (api->audioSettings_) {
        api->audioSettings_->setDelegate(api);
    }
    // Reads the members, not the parameters, which were moved from above. An empty makeBridge
    // counts as a failed set-up; calling it would throw.
    std::unique_ptr<OmbrelMedia> bridge =
        makeBridge ? makeBridge(api->localUser_, api->audioSettings_, api->engine_) : nullptr;
    if (!bridge) {
        log::writef(log::Level::Error, kLogTag, "Error while initializing peer connection");
        return api;
    }
    // The delegate is set before the bridge is stored in wrapper_, so no operation can start on a
    // bridge that has nobody to report to.
    bridge->setDelegate(api);
    api->wrapper_ = std::move(bridge);
    return api;
}

MediaAPI::MediaAPI(std::string localUser, std::shared_ptr<AudioSettings> settings,
                   MediaEngineSettings engine)
    : localUser_(std::move(localUser)),
      audioSettings_(std::move(settings)),
      engine_(std::move(engine)) {}

MediaAPI::~MediaAPI() {
    // No lock is needed, as nobody else may use an object under destruction. After stop() this is
    // null and nothing is left to do; otherwise, outside a callback, the local pointer lets go of
    // the media when the destructor returns.
    std::shared_ptr<OmbrelMedia> bridge = std::move(wrapper_);
    if (bridge && OmbrelMediaDelegate::isNotifying()) {
        // Released from inside one of the library's callbacks: tearing the library
        // down here would make its thread wait for itself.
        auto held = std::make_shared<std::shared_ptr<OmbrelMedia>>(std::move(bridge));
        // The task and this function share one slot through the outer pointer. The task's reset()
        // empties that slot whichever copy of the closure dies last, and when the queue refuses
        // the task the media is still in *held and can be moved out.
        if (!teardownQueue().async([held] { held->reset(); })) {
            // Only while the process ends, after the worker stopped: the media is left
            // to the end of the process rather than torn down on its own thread (and
            // nothing is logged, since the log may be gone by then).
            static_cast<void>(new std::shared_ptr<OmbrelMedia>(std::move(*held)));
        }
    }
}

// The returned copy keeps the bridge alive for the length of the caller's work, even if stop()
// runs meanwhile, and lets the bridge be called with wrapperLock_ released.
std::shared_ptr<OmbrelMedia> MediaAPI::currentBridge() {
    std::lock_guard lock(wrapperLock_);
    return wrapper_;
}

// The raw pointer owns nothing: the temporary copy is gone on return, so the pointer must not be
// kept across a stop().
OmbrelMedia* MediaAPI::bridge() {
    return currentBridge().get();
}

void MediaAPI::stop() {
    std::shared_ptr<OmbrelMedia> bridge;
    {
        // Emptying wrapper_ first makes new calls see no bridge while the old one is still
        // stopping. A second stop() finds null and does nothing.
        std::lock_guard lock(wrapperLock_);
        bridge = std::move(wrapper_);
    }
    if (bridge) {
        // Called without wrapperLock_, because audioRouteChanged takes that lock on the library's
        // thread and would block there. Pending operations are not touched here; their waiters go
        // on until a callback or their time-out.
        bridge->stop();
    }
}

bool MediaAPI::acceptsPeer(const std::string& peerId, const char* operation) const {
    if (peerId != localUser_) {
        return true;
    }
    log::writef(log::Level::Error, kLogTag, "Refused: %s with the local user's own id %s",
                operation, peerId.c_str());
    return false;
}

// Offers, answers and their waits

std::optional<SdpMessage> MediaAPI::createOfferForPeer(const std::string& peerId, bool isMaster) {
    // The master offer is made under the local user's own id, so the check applies only to offers
    // to participants.
    if (!isMaster && !acceptsPeer(peerId, "an offer to a participant")) {
        return std::nullopt;
    }
    log::writef(log::Level::Info, kLogTag, "Create offer for %speer : %s",
                isMaster ? "master " : "", peerId.c_str());
    auto bridge = currentBridge();
    std::shared_ptr<PendingPeerOperation> description, gathering;
    // The null test comes first, so nothing is registered when there is no bridge to complete it.
    if (!bridge ||
        !registerOperations(peerId, PendingPeerOperation::kOffer, description, gathering)) {
        // Only the missing bridge is logged here; a refused registration has already written its
        // own line.
        if (!bridge) {
            log::writef(log::Level::Error, kLogTag, "Error while creating offer for peer : %s",
                        peerId.c_str());
        }
        return std::nullopt;
    }
    // A failure in here is only logged. The result of the bridge's own offer call below decides
    // whether to go on.
    createConnectionWithPeer(*bridge, peerId, isMaster);
    if (!bridge->createOfferForPeer(peerId)) {
        log::writef(log::Level::Error, kLogTag, "Error while creating offer for peer : %s",
                    peerId.c_str());
        // Both entries must go, or the next offer for this peer would be refused as a duplicate.
        removePeerOperation(description);
        removePeerOperation(gathering);
        return std::nullopt;
    }
    bridge.reset();  // a stop during the wait releases the media at once
    WaitResult result = waitForResponseToPendingSdpOperation(description, gathering);
    // A failed creation is not logged again, since sessionCreationFailedForPeer has done so. In
    // both cases the message is empty.
    if (result.end == WaitEnd::TimedOut) {
        log::writef(log::Level::Error, kLogTag, "Time out during wait");
    }
    // A member of a local is not moved implicitly on return, so without std::move the whole
    // description and its candidates would be copied.
    return std::move(result.message);
}

std::optional<SdpMessage> MediaAPI::createAnswerForPeer(
    const std::string& peerId, std::int64_t ssrc, const SdpDescription& offer,
    const std::vector<SdpCandidate>& candidates) {
    if (!acceptsPeer(peerId, "an answer")) {
        return std::nullopt;
    }
    auto bridge = currentBridge();
    if (!bridge) {
        log::writef(log::Level::Error, kLogTag, "Error setting description for peer : %s",
                    peerId.c_str());
        return std::nullopt;
    }
    // Never the master: answers go to participants only, as the check above ensures.
    createConnectionWithPeer(*bridge, peerId, false);
    // The remote offer has to be in place before an answer to it can be made. A refusal is logged
    // inside and leaves nothing to undo, because the operations are registered only afterwards.
    if (!applyRemote(*bridge, peerId, ssrc, offer, candidates)) {
        return std::nullopt;
    }
    std::shared_ptr<PendingPeerOperation> description, gathering;
    if (!registerOperations(peerId, PendingPeerOperation::kAnswer, description, gathering)) {
        return std::nullopt;
    }
    if (!bridge->createAnswerForPeer(peerId)) {
        log::writef(log::Level::Error, kLogTag, "Error creating answer for peer : %s",
                    peerId.c_str());
        removePeerOperation(description);
        removePeerOperation(gathering);
        return std::nullopt;
    }
    // As for an offer, the copy is dropped before the wait so that it does not hold the media past
    // a stop().
    bridge.reset();
    WaitResult result = waitForResponseToPendingSdpOperation(description, gathering);
    if (result.end == WaitEnd::TimedOut) {
        log::writef(log::Level::Error, kLogTag, "Time out during wait");
    }
    return std::move(result.message);
}

void MediaAPI::addPeerFromAnswer(const std::string& peerId, std::int64_t ssrc,
                                 const SdpDescription& answer,
                                 const std::vector<SdpCandidate>& candidates) {
    // The local user's own id is the master's: the server's answer to the join.
    if (auto bridge = currentBridge()) {
        // No connection is created here, so an earlier offer must have made it. The result is
        // dropped because applyRemote logs a refusal and this call returns nothing.
        applyRemote(*bridge, peerId, ssrc, answer, candidates);
    } else {
        log::writef(log::Level::Error, kLogTag, "Error setting description for peer : %s",
                    peerId.c_str());
    }
}

void MediaAPI::createConnectionWithPeer(OmbrelMedia& bridge, const std::string& peerId,
                                        bool isMaster) {
    // A kept connection keeps its gathered candidates too, so a further offer can return those
    // found earlier.
    if (bridge.hasConnectionWithPeer(peerId)) {
        log::writef(log::Level::Info, kLogTag, "Connection with peer %s kept", peerId.c_str());
        return;
    }
    if (!bridge.createConnectionWithPeer(peerId, isMaster)) {
        log::writef(log::Level::Error, kLogTag, "Error while creating connection with peer :%s",
                    peerId.c_str());
        return;
    }
    // removePeer clears the list as well, but a candidate reported after that is still stored.
    // Clearing again keeps leftovers of an old connection out of the new one's message.
    std::lock_guard lock(candidatesLock_);
    peerCandidates_.removeCandidatesForPeer(peerId);
}

// The description goes in before the candidates, which refer to its media sections; if it is
// refused, no candidate is sent. The cast of the SSRC keeps the low 32 bits: -2 becomes
// 4294967294, and 4294967297 becomes 1.
bool MediaAPI::applyRemote(OmbrelMedia& bridge, const std::string& peerId, std::int64_t ssrc,
                           const SdpDescription& description,
                           const std::vector<SdpCandidate>& candidates) {
    // The SSRC travels as a signed 64-bit number; the stream's is its low 32 bits.
    if (!bridge.setDescriptionForPeer(peerId, static_cast<std::uint32_t>(ssrc), description.type(),
                                      description.sdp())) {
        log::writef(log::Level::Error, kLogTag, "Error setting description for peer : %s",
                    peerId.c_str());
        return false;
    }
    for (const SdpCandidate& candidate : candidates) {
        // The outcome of a single candidate does not change the result: once the description is
        // accepted, the function returns true, also for an empty list.
        bridge.setCandidateForPeer(peerId, candidate.sdpMid(), candidate.sdpMLineIndex(),
                                   candidate.sdp());
    }
    return true;
}

bool MediaAPI::registerOperations(const std::string& peerId, std::int32_t type,
                                  std::shared_ptr<PendingPeerOperation>& description,
                                  std::shared_ptr<PendingPeerOperation>& gathering) {
    // Gathering is registered before the bridge is asked, so that an end of gathering
    // that comes before the wait is kept, not lost.
    description = createPeerOperationForPeer(peerId, type);
    if (!description) {
        return false;
    }
    gathering = createPeerOperationForPeer(peerId, PendingPeerOperation::kGathering);
    if (!gathering) {
        // Offers and answers for one peer share the gathering identifier. If an answer is asked
        // for while an offer is still waiting, its description registers, its gathering is
        // refused, and the description is taken back here.
        removePeerOperation(description);
        return false;
    }
    return true;
}

std::shared_ptr<PendingPeerOperation> MediaAPI::createPeerOperationForPeer(
    const std::string& peerId, std::int32_t type) {
    auto operation = std::make_shared<PendingPeerOperation>(type, peerId);
    bool registered = false;
    {
        std::lock_guard lock(operationLock_);
        // try_emplace checks and inserts in one step under the lock. On a duplicate it leaves the
        // first caller's operation in place and returns false.
        registered = pendingOperations_.try_emplace(operation->identifier(), operation).second;
    }
    if (!registered) {
        // Another caller waits for the same thing: its value could never come here.
        log::writef(log::Level::Error, kLogTag,
                    "Error creating an operation : operation already in pendingOperation list with "
                    "peer %s and type %i",
                    peerId.c_str(), static_cast<int>(type));
        return nullptr;
    }
    return operation;
}

void MediaAPI::removePeerOperation(const std::shared_ptr<PendingPeerOperation>& operation) {
    std::lock_guard lock(operationLock_);
    auto it = pendingOperations_.find(operation->identifier());
    // The pointer is compared as well as the key: a callback may have erased this operation
    // already and another caller registered a new one under the same identifier, which must
    // survive. An entry already gone is fine.
    if (it != pendingOperations_.end() && it->second == operation) {
        pendingOperations_.erase(it);
    }
}

void MediaAPI::unlockPeerOperation(std::int32_t type, const std::string& peerId,
                                   PendingPeerOperation::Value value) {
    log::writef(log::Level::Info, kLogTag, "Unlock peer operation for peer : %s type : %i",
                peerId.c_str(), static_cast<int>(type));
    const std::string identifier = PendingPeerOperation::identifierForPeerId(peerId, type);
    bool removed = false;
    {
        std::lock_guard lock(operationLock_);
        auto it = pendingOperations_.find(identifier);
        if (it != pendingOperations_.end() &&
            it->second->tryUnlockWithType(type, peerId, std::move(value))) {
            // The callback erases the entry in the same locked step that delivers the value, so a
            // value is delivered once and the key is free for the next try. The waiter holds its
            // own shared pointer and can still read the value.
            pendingOperations_.erase(it);
            removed = true;
        }
    }
    if (removed) {
        log::writef(log::Level::Info, kLogTag,
                    "Pending operation removed for id : %s peerId : %s type :%i",
                    identifier.c_str(), peerId.c_str(), static_cast<int>(type));
    } else {
        // Reached when nobody waits any more, for example when a callback arrives after its caller
        // timed out. The value is dropped.
        log::writef(log::Level::Error, kLogTag,
                    "Error while removing pending operation for peer %s of type %i", peerId.c_str(),
                    static_cast<int>(type));
    }
}

MediaAPI::WaitResult MediaAPI::waitForResponseToPendingSdpOperation(
    const std::shared_ptr<PendingPeerOperation>& description,
    const std::shared_ptr<PendingPeerOperation>& gathering) {
    log::writef(log::Level::Info, kLogTag, "Wait for Sdp Message for peer : %s type : %i",
                description->peerId().c_str(), static_cast<int>(description->type()));
    // An empty result is a time-out, a monostate is a failure reported by the library, and a
    // description is success. The two waits run one after the other, so with limits of 10 and 5
    // seconds a caller could be held for about 15.
    auto created = description->waitUntilTimeout(engine_.descriptionTimeout);
    // A wait that ended without its value leaves nothing registered behind, so the
    // next try for the peer starts afresh.
    if (!created || !std::holds_alternative<SdpDescription>(*created)) {
        removePeerOperation(description);
        removePeerOperation(gathering);
        return {created ? WaitEnd::Failed : WaitEnd::TimedOut, std::nullopt};
    }
    SdpMessage message{std::get<SdpDescription>(std::move(*created)), {}};
    // Gathering may have ended during the first wait; its value is then already stored and this
    // returns without a further delay. A delivered empty list counts as a result, not as a
    // time-out.
    auto gathered = gathering->waitUntilTimeout(engine_.gatheringTimeout);
    if (gathered && std::holds_alternative<std::vector<SdpCandidate>>(*gathered)) {
        message.candidates = std::get<std::vector<SdpCandidate>>(std::move(*gathered));
    } else {
        // Removing the entry first frees the key, and a later end of gathering then finds nobody.
        // One that slips in before the removal loses nothing, since the list read next holds its
        // candidates too.
        removePeerOperation(gathering);
        message.candidates = candidatesForPeer(gathering->peerId());
    }
    // Still Delivered when gathering ran out of time: the description is complete and only the
    // candidate list may be short.
    return {WaitEnd::Delivered, std::move(message)};
}

// Returns a copy made under the lock, so the signalling thread can go on adding candidates while
// the caller uses it.
std::vector<SdpCandidate> MediaAPI::candidatesForPeer(const std::string& peerId) {
    std::lock_guard lock(candidatesLock_);
    return peerCandidates_.candidatesForPeer(peerId);
}

// Callbacks from the bridge, on the library's signalling thread

void MediaAPI::sessionCreatedForPeer(const std::string& peerId, const std::string& type,
                                     const std::string& sdp) {
    log::writef(log::Level::Info, kLogTag,
                "Session description received for peer: %s with type :%s", peerId.c_str(),
                type.c_str());
    std::int32_t operation = operationTypeOf(type);
    // An unknown type wakes no one, so a caller waiting for this peer stays until its time-out.
    if (operation < 0) {
        log::writef(log::Level::Error, kLogTag,
                    "Session description received from an unknown type : %s", type.c_str());
        return;
    }
    // The lower-cased type only picks the operation; the description keeps the type as the library
    // spelled it.
    unlockPeerOperation(operation, peerId, SdpDescription(type, sdp));
}

void MediaAPI::sessionCreationFailedForPeer(const std::string& peerId, const std::string& type,
                                            const std::string& error) {
    log::writef(log::Level::Error, kLogTag,
                "Session description failed for peer : %s type : %s error : %s", peerId.c_str(),
                type.c_str(), error.c_str());
    std::int32_t operation = operationTypeOf(type);
    if (operation >= 0) {
        // The monostate ends the wait at once as Failed instead of letting it run to its time-out.
        // The waiter then removes the gathering operation itself.
        unlockPeerOperation(operation, peerId, std::monostate{});
    }
}

void MediaAPI::iceCandidateDiscoveredForPeer(const std::string& peerId, const std::string& sdpMid,
                                             std::int64_t sdpMLineIndex, const std::string& sdp) {
    log::writef(log::Level::Info, kLogTag, "Ice candidate discovered for peer : %s with id : %s",
                peerId.c_str(), sdpMid.c_str());
    // Stored whether or not anyone waits, and nobody is woken: the end of gathering or the
    // gathering time-out picks the list up.
    std::lock_guard lock(candidatesLock_);
    peerCandidates_.addCandidate(SdpCandidate(sdpMid, sdpMLineIndex, sdp), peerId);
}

void MediaAPI::iceGatheringCompletedForPeer(const std::string& peerId) {
    log::writef(log::Level::Info, kLogTag, "Ice gathering completed for peer : %s", peerId.c_str());
    // candidatesForPeer releases candidatesLock_ before unlockPeerOperation takes operationLock_,
    // so the two are not nested.
    std::vector<SdpCandidate> candidates = candidatesForPeer(peerId);
    if (candidates.empty()) {
        log::writef(log::Level::Warning, kLogTag, "No ICE candidate gathered for peer : %s",
                    peerId.c_str());
    }
    // Delivered even when empty: the caller then goes on at once.
    unlockPeerOperation(PendingPeerOperation::kGathering, peerId, std::move(candidates));
}

void MediaAPI::audioRouteChanged(const std::string& route) {
    std::function<void(const std::string&)> block;
    {
        std::lock_guard lock(wrapperLock_);
        // Copied and then called without the lock, because the block may itself call stop() or
        // setAudioRouteChangedBlock, which take the same non-recursive mutex.
        block = audioRouteChangedBlock_;
    }
    if (block) {
        block(route);
    }
}

// An empty function turns the notice off. A route change that copied the former block just before
// may still call it once afterwards.
void MediaAPI::setAudioRouteChangedBlock(std::function<void(const std::string&)> block) {
    std::lock_guard lock(wrapperLock_);
    audioRouteChangedBlock_ = std::move(block);
}

// Forwarded operations

void MediaAPI::removePeer(const std::string& peerId) {
    auto bridge = currentBridge();
    // The local user's id is let through, as this also closes the master connection. A missing
    // bridge and a refused close give the same log line.
    if (!bridge || !bridge->closeConnectionWithPeer(peerId)) {
        log::writef(log::Level::Error, kLogTag, "Error closing connection with peer : %s",
                    peerId.c_str());
    }
    // Done even when the close failed or no bridge is left, so that no stale candidates stay
    // behind for the peer.
    std::lock_guard lock(candidatesLock_);
    peerCandidates_.removeCandidatesForPeer(peerId);
}

void MediaAPI::changePeerPosition(const std::string& peerId, double angle, double distance) {
    if (!acceptsPeer(peerId, "a position")) {
        return;
    }
    auto bridge = currentBridge();
    // A missing bridge is reported like a refusal, so after stop() each such call writes an error
    // line.
    if (!bridge || !bridge->setPositionForPeer(peerId, angle, distance)) {
        log::writef(log::Level::Error, kLogTag,
                    "Error: cannot change position of peer : %s for angle : %f and distance :%f",
                    peerId.c_str(), angle, distance);
    }
}

void MediaAPI::changePeerPosition(const std::string& peerId, double angle, double distance,
                                  float gain) {
    if (!acceptsPeer(peerId, "a position")) {
        return;
    }
    auto bridge = currentBridge();
    // Position and gain travel in one bridge call; splitting it into setPositionForPeer and
    // setGain would let a block be mixed between them.
    if (!bridge || !bridge->setPositionForPeer(peerId, angle, distance, gain)) {
        log::writef(log::Level::Error, kLogTag,
                    "Error : cannot change position of peer : %s for angle : %f and distance :%f "
                    "gain : %f",
                    peerId.c_str(), angle, distance, static_cast<double>(gain));
    }
}

void MediaAPI::changeGain(float gain, const std::string& peerId) {
    if (!acceptsPeer(peerId, "a gain")) {
        return;
    }
    auto bridge = currentBridge();
    if (!bridge || !bridge->setGain(gain, peerId)) {
        log::writef(log::Level::Error, kLogTag, "Error : cannot change gain of peer : %s gain : %f",
                    peerId.c_str(), static_cast<double>(gain));
    }
}

void MediaAPI::muteRecording() {
    // Nothing is remembered here: without a bridge the request is dropped silently.
    if (auto bridge = currentBridge()) {
        bridge->setMute(true);
    }
}

void MediaAPI::unmuteRecording() {
    if (auto bridge = currentBridge()) {
        bridge->setMute(false);
    }
}

// Linear in spite of the DB in its name, and not clamped: 16384 gives about 0.50002 and -1 gives
// about -0.00003.
double MediaAPI::convertToVuMeterLevelDB(int level) {
    return static_cast<double>(static_cast<float>(level) / static_cast<float>(kVuMeterFullScale));
}

double MediaAPI::getLocalVuMeterLevel() {
    auto bridge = currentBridge();
    return bridge ? convertToVuMeterLevelDB(bridge->getLocalVuMeter()) : 0.0;
}

double MediaAPI::getPeerVuMeterLevel(const std::string& peerId) {
    if (!acceptsPeer(peerId, "a peer level")) {
        // A refused id yields about -0.00003, just below zero, which a caller can tell from the
        // 0.0 returned when there is no bridge.
        return convertToVuMeterLevelDB(-1);
    }
    auto bridge = currentBridge();
    return bridge ? convertToVuMeterLevelDB(bridge->getVuMeterForPeer(peerId)) : 0.0;
}

void MediaAPI::updateQuality(std::int32_t quality) {
    if (auto bridge = currentBridge()) {
        bridge->setCodecQuality(quality);
    }
}

OmbrelMedia::Devices MediaAPI::getDevicesList() {
    auto bridge = currentBridge();
    // An empty map may mean either no bridge or no devices; the caller cannot tell which.
    return bridge ? bridge->getPlayoutDevices() : OmbrelMedia::Devices{};
}

OmbrelMedia::Devices MediaAPI::getRecordingDevicesList() {
    auto bridge = currentBridge();
    return bridge ? bridge->getRecordingDevices() : OmbrelMedia::Devices{};
}

bool MediaAPI::setPlayoutDevice(std::int32_t index) {
    auto bridge = currentBridge();
    // The index is a key of the map from getDevicesList. False covers both a missing bridge and a
    // refusal, and neither is logged.
    return bridge && bridge->setPlayoutDevice(index);
}

bool MediaAPI::setRecordingDevice(std::int32_t index) {
    auto bridge = currentBridge();
    // Here the index is a key from getRecordingDevicesList, which is numbered separately from the
    // playout list.
    return bridge && bridge->setRecordingDevice(index);
}

bool MediaAPI::needSwitchToPstn() {
    auto bridge = currentBridge();
    // False without a bridge, so a stopped session does not ask for the switch.
    return bridge && bridge->needSwitchToPstn();
}
