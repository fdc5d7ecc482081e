/*
 * Puts the platform's PeerConnection and ChannelSender interfaces over one engine connection, pc_.
 * Create is the way in: it takes the configuration, the application's observer and the place for
 * an error, none of which the private constructor accepts. The application's observer comes as a
 * weak_ptr, so handing it over does not keep it alive.
 */
#pragma once

#include "api/peer_connection_interface.h"
#include "platform/error/Error.h"
#include "platform/webrtc/ChannelSender.h"
#include "platform/webrtc/FactoryCore.h"
#include "platform/webrtc/PeerConnection.h"
#include "platform/webrtc/PeerConnectionFactory.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::webrtc {

// shared_from_this works only while a shared_ptr owns the object, so it cannot be used in the
// constructor or destructor.
class PeerConnectionImpl final : public PeerConnection,
                                 public ChannelSender,
                                 public std::enable_shared_from_this<PeerConnectionImpl> {
  public:
    static std::shared_ptr<PeerConnectionImpl> Create(
        std::shared_ptr<FactoryCore> core, const RTCConfiguration& configuration,
        std::weak_ptr<PeerConnectionObserver> observer, Error* error);
    ~PeerConnectionImpl() override;

    // PeerConnection
    bool AddStream(const std::shared_ptr<MediaStream>& stream) override;
    void RemoveStream(const std::shared_ptr<MediaStream>& stream) override;
    void CreateOffer(std::shared_ptr<CreateSessionDescriptionObserver> observer) override;
    void CreateAnswer(std::shared_ptr<CreateSessionDescriptionObserver> observer) override;
    bool SetLocalDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                             const SessionDescription& description) override;
    bool SetRemoteDescription(std::shared_ptr<SetSessionDescriptionObserver> observer,
                              const SessionDescription& description) override;
    bool AddIceCandidate(const IceCandidate& candidate) override;
    std::optional<SessionDescription> local_description() const override;
    std::optional<SessionDescription> remote_description() const override;
    IceGatheringState ice_gathering_state() const override;
    IceConnectionState ice_connection_state() const override;
    void Close() override;

    // ChannelSender
    bool SetSendActive(bool active) override;
    bool SetSendCodec(const CodecInst& codec) override;
    bool GetSendCodec(CodecInst& codec) const override;

    class Observer;

  private:
    // Private, so std::make_shared cannot reach it.
    explicit PeerConnectionImpl(std::shared_ptr<FactoryCore> core);
    rtc::scoped_refptr<::webrtc::RtpSenderInterface> audioSender() const;

    // Members are destroyed in reverse order, so pc_ goes before observer_ and core_. Keep this
    // order when adding fields.
    std::shared_ptr<FactoryCore> core_;
    std::unique_ptr<Observer> observer_;  // outlives pc_, which points to it
    rtc::scoped_refptr<::webrtc::PeerConnectionInterface> pc_;
    // Mutable so that const methods can lock it too.
    mutable std::mutex mutex_;
    // One key may have several senders; erasing by key drops them all.
    std::multimap<std::string, rtc::scoped_refptr<::webrtc::RtpSenderInterface>> senders_;
    // Empty as long as no codec has been stored.
    std::optional<CodecInst> sendCodec_;
};

}  // namespace platform::webrtc
