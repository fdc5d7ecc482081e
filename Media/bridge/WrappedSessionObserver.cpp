/*
 * Carries a created description from the library into the connection and then to the delegate.
 * OnSuccess reports a created session only if the connection is still there and
 * SetLocalDescription returns true; otherwise it ends in OnFailure, so each outcome from the
 * library gives one notice while the delegate lives. Remote descriptions take a shorter path,
 * straight to the connection, with no notice to the delegate.
 */
#include "Media/bridge/WrappedSessionObserver.h"

#include "Media/engine/ConnectionOwner.h"
#include "Media/engine/InternalSetSessionDescriptionObserver.h"

namespace ombrel {

std::shared_ptr<WrappedSessionObserver> WrappedSessionObserver::Create(
    std::string peerId, std::weak_ptr<ConnectionOwner> owner,
    std::weak_ptr<OmbrelMediaDelegate> delegate, std::string type) {
    return std::shared_ptr<WrappedSessionObserver>(new WrappedSessionObserver(
        std::move(peerId), std::move(owner), std::move(delegate), std::move(type)));
}

WrappedSessionObserver::WrappedSessionObserver(std::string peerId,
                                               std::weak_ptr<ConnectionOwner> owner,
                                               std::weak_ptr<OmbrelMediaDelegate> delegate,
                                               std::string type)
    : peerId_(std::move(peerId)),
      owner_(std::move(owner)),
      delegate_(std::move(delegate)),
      type_(std::move(type)) {}

void WrappedSessionObserver::OnSuccess(const platform::webrtc::SessionDescription& description) {
    bool applied = false;
    // Stands only if the owner cannot be locked; otherwise the text below replaces it, and is used
    // if applied is false.
    const char* failure = "the connection is closed";
    // The connection is held only for the call: the bridge may be closing it.
    if (auto owner = owner_.lock()) {
        applied = owner->get()->SetLocalDescription(
            std::make_shared<InternalSetSessionDescriptionObserver>(), description);
        failure = "the local description does not parse";
    }
    if (!applied) {
        OnFailure(failure);
        return;
    }
    // The type and text sent are the description's own; type_ is used only for failures.
    OmbrelMediaDelegate::notify(delegate_, [&](OmbrelMediaDelegate& d) {
        d.sessionCreatedForPeer(peerId_, description.type, description.sdp);
    });
}

void WrappedSessionObserver::OnFailure(const std::string& error) {
    OmbrelMediaDelegate::notify(delegate_, [&](OmbrelMediaDelegate& d) {
        d.sessionCreationFailedForPeer(peerId_, type_, error);
    });
}

bool WrappedSessionObserver::SetRemoteDescription(
    const platform::webrtc::SessionDescription& description) {
    auto owner = owner_.lock();
    return owner && owner->get()->SetRemoteDescription(
                        std::make_shared<InternalSetSessionDescriptionObserver>(), description);
}

}  // namespace ombrel
