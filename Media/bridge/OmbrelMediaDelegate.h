#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// What the media bridge reports back from the media library, on the library's
// signalling thread. Implemented by the media API.
class OmbrelMediaDelegate {
  public:
    virtual ~OmbrelMediaDelegate() = default;

    // A local offer or answer was created and set as the connection's local description.
    virtual void sessionCreatedForPeer(const std::string& peerId, const std::string& type,
                                       const std::string& sdp) = 0;
    // The library could not create the local offer or answer (`type`), or the
    // connection was closed before it could be set.
    virtual void sessionCreationFailedForPeer(const std::string& peerId, const std::string& type,
                                              const std::string& error) = 0;
    virtual void iceCandidateDiscoveredForPeer(const std::string& peerId, const std::string& sdpMid,
                                               std::int64_t sdpMLineIndex,
                                               const std::string& sdp) = 0;
    virtual void iceGatheringCompletedForPeer(const std::string& peerId) = 0;
    // Nothing sends it: the bridge has no source of route changes.
    virtual void audioRouteChanged(const std::string& route) = 0;

    // Calls the delegate when it is still there. While the call runs, the thread
    // is marked as delivering, so that an owner released from inside the call can
    // tell that it must not tear the library down on the library's own thread.
    static void notify(const std::weak_ptr<OmbrelMediaDelegate>& delegate,
                       const std::function<void(OmbrelMediaDelegate&)>& call);
    static bool isNotifying();
};
