/*
 * Drives the voice-engine channel of one peer connection. resolveChannel() finds the channel from
 * the receiving SSRC and stores it; the methods that use it refuse to act while it is -1, so the
 * lookup has to succeed before them. Only the master's channel is switched to sending or given a
 * codec.
 */
#include "Media/engine/ConnectionOwner.h"

#include "Media/engine/SendCodec.h"
#include "Media/engine/Trace.h"

namespace ombrel {

namespace webrtc = platform::webrtc;

ConnectionOwner::ConnectionOwner(std::shared_ptr<webrtc::PeerConnection> peerConnection,
                                 bool isMaster)
    : peerConnection_(std::move(peerConnection)), isMaster_(isMaster) {}

ConnectionOwner::~ConnectionOwner() {
    if (peerConnection_) {
        peerConnection_->Close();
    }
}

int ConnectionOwner::resolveChannel(webrtc::VoiceEngine* engine) {
    if (engine == nullptr || engine->rtp_rtcp() == nullptr) {
        return -1;
    }
    int channel = -1;
    int result =
        engine->rtp_rtcp()->FindChannelFromSsrc(ssrc_.load(), webrtc::kSsrcReceiving, channel);
    // Stored before the result is checked, so a failed lookup that leaves channel alone also
    // replaces an earlier number with -1.
    channel_ = channel;
    if (result != 0) {
        return -1;
    }
    trace(TraceLevel::Error, "connection owner ===> channel number %d ", channel);
    return channel;
}

int ConnectionOwner::disableRtcp(webrtc::VoERTP_RTCP* rtp) {
    int channel = channel_.load();
    if (rtp == nullptr || channel == -1) {
        return -1;
    }
    return rtp->SetRTCPStatus(channel, false);
}

bool ConnectionOwner::makeSendOnly(webrtc::VoEBase* base) {
    int channel = channel_.load();
    if (channel == -1 || base == nullptr) {
        return false;
    }
    // Having nothing to change on a non-master counts as success.
    if (!isMaster_) {
        return true;
    }
    // A failed StopPlayout() skips StopReceive(), and either failure keeps sending from being
    // started.
    if (base->StopPlayout(channel) != 0 || base->StopReceive(channel) != 0) {
        return false;
    }
    base->StartSend(channel);
    return true;
}

bool ConnectionOwner::setSendCodec(webrtc::VoECodec* codec, int quality, int platformKind,
                                   bool isacFlag) {
    int channel = channel_.load();
    if (channel == -1) {
        return false;
    }
    if (!isMaster_) {
        return true;
    }
    trace(TraceLevel::Error, "I'm the master one and my channel is %d with quality %d", channel,
          quality);
    auto kind = SendCodec::select(platformKind, isacFlag);
    webrtc::CodecInst record = SendCodec::record(kind);
    record.rate = SendCodec::bitRate(kind, quality);
    {
        std::lock_guard lock(codecMutex_);
        // Kept even when the steps below fail; reapplySendCodec() later matches against this
        // record.
        sendCodec_ = record;
    }
    if (record.rate == -1) {
        trace(TraceLevel::Error, "Bad Bit Rate");
        return false;
    }
    if (codec == nullptr || codec->SetSendCodec(channel, record) == -1) {
        trace(TraceLevel::Error, "Failed to send codec");
        return false;
    }
    return true;
}

bool ConnectionOwner::reapplySendCodec(webrtc::VoECodec* codec, int quality, int platformKind,
                                       bool isacFlag) {
    int channel = channel_.load();
    if (codec == nullptr || channel == -1 || !isMaster_) {
        return false;
    }
    auto kind = SendCodec::select(platformKind, isacFlag);
    webrtc::CodecInst record;
    {
        std::lock_guard lock(codecMutex_);
        // Only the rate is changed here, so the call goes ahead only if the stored codec is still
        // the one these arguments select.
        if (!SendCodec::matches(sendCodec_, kind)) {
            return false;
        }
        sendCodec_.rate = SendCodec::bitRate(kind, quality);
        // Copied so that the engine call below runs without codecMutex_ held.
        record = sendCodec_;
    }
    if (record.rate == -1) {
        return false;
    }
    return codec->SetSendCodec(channel, record) != -1;
}

webrtc::CodecInst ConnectionOwner::sendCodec() const {
    std::lock_guard lock(codecMutex_);
    return sendCodec_;
}

}  // namespace ombrel
