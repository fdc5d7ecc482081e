#pragma once

#include "Media/bridge/OmbrelMediaDelegate.h"
#include "platform/webrtc/SessionDescriptionObservers.h"

#include <memory>
#include <string>

namespace ombrel {

class ConnectionOwner;

// Sees one local offer or answer through: sets it as the connection's local
// description, then tells the bridge's delegate; a failure is told too, so that
// nobody waits for a description that will not come. Also applies remote
// descriptions. The library keeps it until it has reported; it holds the
// connection weakly, which may be closed by then.
class WrappedSessionObserver final : public platform::webrtc::CreateSessionDescriptionObserver {
  public:
    // `type`: what it is made to create, "offer" or "answer", named in a failure.
    static std::shared_ptr<WrappedSessionObserver> Create(
        std::string peerId, std::weak_ptr<ConnectionOwner> owner,
        std::weak_ptr<OmbrelMediaDelegate> delegate, std::string type = {});

    void OnSuccess(const platform::webrtc::SessionDescription& description) override;
    void OnFailure(const std::string& error) override;

    // Hands the description to the connection; false when it does not parse or the
    // connection is gone. Whether the library accepts it is not reported back.
    bool SetRemoteDescription(const platform::webrtc::SessionDescription& description);

  private:
    WrappedSessionObserver(std::string peerId, std::weak_ptr<ConnectionOwner> owner,
                           std::weak_ptr<OmbrelMediaDelegate> delegate, std::string type);

    const std::string peerId_;
    const std::weak_ptr<ConnectionOwner> owner_;
    const std::weak_ptr<OmbrelMediaDelegate> delegate_;
    const std::string type_;
};

}  // namespace ombrel
