/*
 * Decides whether two streams may share an encoder, and replays a stream's remembered settings
 * onto a new one.
 */
#include "platform/webrtc/EncoderSettings.h"

namespace platform::webrtc {

// An unset value differs from a set one, so FEC never given and FEC given as false do not match.
// Round-trip time and overhead are left out on purpose. Settings that are alone or adaptive do not
// even match themselves.
bool EncoderSettings::sameOutput(const EncoderSettings& other) const {
    return shareable() && other.shareable() && format == other.format &&
           targetBitrate == other.targetBitrate && fec == other.fec && dtx == other.dtx &&
           application == other.application && maxPlaybackRateHz == other.maxPlaybackRateHz &&
           receiverFrameLengthMs == other.receiverFrameLengthMs;
}

// Values never given are skipped, so the encoder keeps its own defaults for them.
void EncoderSettings::applyTo(::webrtc::AudioEncoder& encoder) const {
    if (overheadBytesPerPacket) {
        encoder.OnReceivedOverhead(*overheadBytesPerPacket);
    }
    if (fec) {
        encoder.SetFec(*fec);
    }
    if (dtx) {
        encoder.SetDtx(*dtx);
    }
    if (application) {
        encoder.SetApplication(*application);
    }
    if (maxPlaybackRateHz) {
        encoder.SetMaxPlaybackRate(*maxPlaybackRateHz);
    }
    if (receiverFrameLengthMs) {
        encoder.SetReceiverFrameLengthRange(receiverFrameLengthMs->first,
                                            receiverFrameLengthMs->second);
    }
    if (networkAdaptorConfig) {
        encoder.EnableAudioNetworkAdaptor(*networkAdaptorConfig, eventLog);
    }
    if (rttMs) {
        encoder.OnReceivedRtt(*rttMs);
    }
    if (targetBitrate) {
        encoder.OnReceivedTargetAudioBitrate(*targetBitrate);
    }
    if (uplinkBitrate) {
        // An allocation update takes precedence, and the plain bandwidth figures are passed on
        // only without one.
        if (uplinkBitrate->allocation) {
            encoder.OnReceivedUplinkAllocation(*uplinkBitrate->allocation);
        } else {
            encoder.OnReceivedUplinkBandwidth(uplinkBitrate->bps, uplinkBitrate->bwePeriodMs);
        }
    }
}

}  // namespace platform::webrtc
