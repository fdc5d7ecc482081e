/*
 * Sends one stream's audio and settings to an encoding it may share, and gives the packets that
 * come back the stream's own payload type and timestamps. A changed setting is recorded in
 * settings_, the stream stays in its encoding or moves to a matching one, and the same call is
 * then made on that encoding's encoder. Rates from the link's estimate normally pass through the
 * probe first. The pool's mutex guards all of this: entry points and ask take it, while the other
 * private helpers expect it to be held.
 */
#include "platform/webrtc/SharedAudioEncoder.h"

#include "platform/webrtc/CaptureStamp.h"

namespace platform::webrtc {

std::unique_ptr<SharedAudioEncoder> SharedAudioEncoder::Create(
    std::shared_ptr<EncoderPool> pool, int payloadType, const ::webrtc::SdpAudioFormat& format,
    absl::optional<::webrtc::AudioCodecPairId> codecPairId) {
    EncoderSettings settings;
    settings.format = format;
    std::unique_ptr<SharedAudioEncoder> stream(
        new SharedAudioEncoder(std::move(pool), payloadType, codecPairId, std::move(settings)));
    // Declared after `stream`, so on the early return the lock is released before the stream's
    // destructor, which takes the same mutex.
    std::lock_guard lock(stream->pool_->mutex());
    auto encoding = stream->pool_->encodingFor(stream->settings_, payloadType, codecPairId);
    if (!encoding) {
        return nullptr;
    }
    stream->encoding_ = std::move(encoding);
    stream->encoding_->join(stream.get());
    // Users of the probe test it for null, so a stream can work without one.
    stream->probe_ = stream->pool_->makeEncoder(format, payloadType, codecPairId);
    return stream;
}

SharedAudioEncoder::SharedAudioEncoder(std::shared_ptr<EncoderPool> pool, int payloadType,
                                       absl::optional<::webrtc::AudioCodecPairId> codecPairId,
                                       EncoderSettings settings)
    : pool_(std::move(pool)),
      payloadType_(payloadType),
      codecPairId_(codecPairId),
      settings_(std::move(settings)) {}

// encoding_ is null here when Create gave up. Both references are dropped by hand while the lock
// is held; left to the member destructors, they would go after its release, and the last reference
// destroys an encoding.
SharedAudioEncoder::~SharedAudioEncoder() {
    std::lock_guard lock(pool_->mutex());
    if (encoding_) {
        encoding_->leave(this);
    }
    encoding_.reset();
    previous_.reset();
}

// Needs the pool's lock. A null target or the present encoding changes nothing.
void SharedAudioEncoder::moveTo(std::shared_ptr<SharedEncoding> encoding) {
    if (!encoding || encoding == encoding_) {
        return;
    }
    // Leaving comes first, since the next line may empty encoding_. An encoding that has not
    // started has no input to lead in with, so it is not kept as previous_.
    encoding_->leave(this);
    previous_ = encoding_->started() ? std::move(encoding_) : nullptr;
    encoding_ = std::move(encoding);
    encoding_->join(this);
}

// Needs the pool's lock. Returns the encoder the stream ends up with, so the caller can chain the
// matching setter onto it. For example, when two streams share an encoding and one gets a new bit
// rate, members() is 2, so that stream moves and the other's encoding keeps its settings.
template <typename Change>
::webrtc::AudioEncoder& SharedAudioEncoder::changeSettings(Change change) {
    change(settings_);
    if (encoding_->members() == 1) {
        // Alone in it: the change is made in place, unless another encoding has
        // these settings already.
        encoding_->setSettings(settings_);
        // twinOf is given just the encoding, so its settings must be updated before this call.
        moveTo(pool_->twinOf(*encoding_));
    } else {
        moveTo(pool_->encodingFor(settings_, payloadType_, codecPairId_));
    }
    return encoding_->encoder();
}

// No method of this class clears `alone`, so it stays set through later changes of settings.
void SharedAudioEncoder::encodeAlone() {
    settings_.alone = true;
    if (encoding_->members() == 1) {
        encoding_->setSettings(settings_);
    } else {
        moveTo(pool_->encodingFor(settings_, payloadType_, codecPairId_));
    }
}

template <typename Call>
void SharedAudioEncoder::tellProbe(Call call) {
    if (probe_) {
        call(*probe_);
    }
}

// Also false without a probe, or while uplinkBitrate is set; the caller then gives the raw
// estimate to the encoding. Doing so sets uplinkBitrate, so later estimates take that path too,
// even after the adaptor is disabled, until OnReceivedTargetAudioBitrate clears it.
template <typename Call>
bool SharedAudioEncoder::takeLinkRate(Call call) {
    if (!probe_ || settings_.networkAdaptorConfig || settings_.uplinkBitrate) {
        return false;
    }
    call(*probe_);
    // If the link offers 32000 bit/s and the probe answers 24000, the stream records and passes on
    // 24000, just as another stream does whose probe gives the same answer.
    const int rate = probe_->GetTargetBitrate();
    changeSettings([&](EncoderSettings& s) {
        s.targetBitrate = rate;
    }).OnReceivedTargetAudioBitrate(rate);
    return true;
}

::webrtc::AudioEncoder::EncodedInfo SharedAudioEncoder::EncodeImpl(
    uint32_t rtpTimestamp, rtc::ArrayView<const int16_t> audio, rtc::Buffer* encoded) {
    std::lock_guard lock(pool_->mutex());
    std::optional<std::uint64_t> stamp = CaptureStamp::current();
    if (!stamp) {
        encodeAlone();
        // Counting on from the last stamp keeps the blocks consecutive: after 41 comes 42, which
        // is what the encoding expects next, so its encoder is not restarted.
        stamp = lastStamp_ ? *lastStamp_ + 1 : 0;
    }
    const SharedEncoding::Block* block = encoding_->encode(*stamp, audio, previous_.get());
    if (block == nullptr) {
        // Not the block the others brought: this stream's input is its own.
        encodeAlone();
        // If encodeAlone moved the stream, previous_ is now the encoding that refused the block,
        // and its kept input leads into the new one.
        block = encoding_->encode(*stamp, audio, previous_.get());
    }
    // The lead-in is needed for one block only; holding on to it would keep the old encoding
    // alive.
    previous_.reset();
    lastStamp_ = stamp;
    // Still null if the stream was alone already and, say, brought stamp 9 with other samples when
    // 10 was due. Nothing has been appended, which agrees with the empty info.
    if (block == nullptr) {
        return {};
    }
    // Copied while the lock is held, because the block's slot is reused for later stamps.
    encoded->AppendData(block->payload.data(), block->payload.size());
    EncodedInfo info = block->info;
    info.payload_type = payloadType_;
    // Lags are relative, so they fit every stream's own clock. At 48 kHz a 20 ms packet ending
    // with this block has a lag of 480: a block at 10480 gives a packet stamped 10000. Unsigned
    // subtraction stays right when the timestamp wraps.
    info.encoded_timestamp = rtpTimestamp - block->lag;
    for (std::size_t i = 0; i < info.redundant.size() && i < block->redundantLags.size(); ++i) {
        info.redundant[i].payload_type = payloadType_;
        info.redundant[i].encoded_timestamp = rtpTimestamp - block->redundantLags[i];
    }
    return info;
}

// Returns by value, so no answer refers into the encoder once the lock is gone. The const cast
// restricts questions to const methods.
template <typename Question>
auto SharedAudioEncoder::ask(Question question) const {
    std::lock_guard lock(pool_->mutex());
    return question(static_cast<const ::webrtc::AudioEncoder&>(encoding_->encoder()));
}

int SharedAudioEncoder::SampleRateHz() const {
    return ask([](const auto& encoder) { return encoder.SampleRateHz(); });
}

size_t SharedAudioEncoder::NumChannels() const {
    return ask([](const auto& encoder) { return encoder.NumChannels(); });
}

int SharedAudioEncoder::RtpTimestampRateHz() const {
    return ask([](const auto& encoder) { return encoder.RtpTimestampRateHz(); });
}

size_t SharedAudioEncoder::Num10MsFramesInNextPacket() const {
    return ask([](const auto& encoder) { return encoder.Num10MsFramesInNextPacket(); });
}

size_t SharedAudioEncoder::Max10MsFramesInAPacket() const {
    return ask([](const auto& encoder) { return encoder.Max10MsFramesInAPacket(); });
}

int SharedAudioEncoder::GetTargetBitrate() const {
    return ask([](const auto& encoder) { return encoder.GetTargetBitrate(); });
}

bool SharedAudioEncoder::GetDtx() const {
    return ask([](const auto& encoder) { return encoder.GetDtx(); });
}

::webrtc::ANAStats SharedAudioEncoder::GetANAStats() const {
    return ask([](const auto& encoder) { return encoder.GetANAStats(); });
}

absl::optional<std::pair<::webrtc::TimeDelta, ::webrtc::TimeDelta>>
SharedAudioEncoder::GetFrameLengthRange() const {
    return ask([](const auto& encoder) { return encoder.GetFrameLengthRange(); });
}

void SharedAudioEncoder::Reset() {
    // What this stream fed and was not sent yet is in the others' packets as well:
    // only a stream alone in its encoding can take it back.
    std::lock_guard lock(pool_->mutex());
    if (encoding_->members() == 1) {
        encoding_->reset();
    }
}

// The probe is told as well, since the rates it works out later depend on its settings. The result
// returned is that of the encoding's encoder. The setters below follow the same pattern.
bool SharedAudioEncoder::SetFec(bool enable) {
    std::lock_guard lock(pool_->mutex());
    tellProbe([&](AudioEncoder& probe) { probe.SetFec(enable); });
    return changeSettings([&](EncoderSettings& s) { s.fec = enable; }).SetFec(enable);
}

bool SharedAudioEncoder::SetDtx(bool enable) {
    std::lock_guard lock(pool_->mutex());
    tellProbe([&](AudioEncoder& probe) { probe.SetDtx(enable); });
    return changeSettings([&](EncoderSettings& s) { s.dtx = enable; }).SetDtx(enable);
}

bool SharedAudioEncoder::SetApplication(Application application) {
    std::lock_guard lock(pool_->mutex());
    tellProbe([&](AudioEncoder& probe) { probe.SetApplication(application); });
    return changeSettings([&](EncoderSettings& s) { s.application = application; })
        .SetApplication(application);
}

void SharedAudioEncoder::SetMaxPlaybackRate(int frequencyHz) {
    std::lock_guard lock(pool_->mutex());
    tellProbe([&](AudioEncoder& probe) { probe.SetMaxPlaybackRate(frequencyHz); });
    changeSettings([&](EncoderSettings& s) {
        s.maxPlaybackRateHz = frequencyHz;
    }).SetMaxPlaybackRate(frequencyHz);
}

// Takes no lock itself, because the method it calls does.
void SharedAudioEncoder::SetTargetBitrate(int targetBps) {
    OnReceivedTargetAudioBitrate(targetBps);
}

void SharedAudioEncoder::OnReceivedTargetAudioBitrate(int targetBps) {
    std::lock_guard lock(pool_->mutex());
    tellProbe([&](AudioEncoder& probe) { probe.OnReceivedTargetAudioBitrate(targetBps); });
    // A plain target rate and a link estimate replace each other, so the settings hold only the
    // latest kind.
    changeSettings([&](EncoderSettings& s) {
        s.targetBitrate = targetBps;
        s.uplinkBitrate.reset();
    }).OnReceivedTargetAudioBitrate(targetBps);
}

void SharedAudioEncoder::OnReceivedUplinkBandwidth(int targetBps,
                                                   absl::optional<int64_t> bwePeriodMs) {
    std::lock_guard lock(pool_->mutex());
    if (takeLinkRate([&](AudioEncoder& probe) {
            probe.OnReceivedUplinkBandwidth(targetBps, bwePeriodMs);
        })) {
        return;
    }
    changeSettings([&](EncoderSettings& s) {
        s.uplinkBitrate = EncoderSettings::UplinkBitrate{targetBps, bwePeriodMs, std::nullopt};
        s.targetBitrate.reset();
    }).OnReceivedUplinkBandwidth(targetBps, bwePeriodMs);
}

// The whole update is stored beside its rate. OnReceivedUplinkBandwidth leaves that field empty,
// which keeps the two kinds of estimate apart in the settings.
void SharedAudioEncoder::OnReceivedUplinkAllocation(::webrtc::BitrateAllocationUpdate update) {
    std::lock_guard lock(pool_->mutex());
    if (takeLinkRate([&](AudioEncoder& probe) { probe.OnReceivedUplinkAllocation(update); })) {
        return;
    }
    changeSettings([&](EncoderSettings& s) {
        s.uplinkBitrate = EncoderSettings::UplinkBitrate{
            static_cast<int>(update.target_bitrate.bps()), absl::nullopt, update};
        s.targetBitrate.reset();
    }).OnReceivedUplinkAllocation(update);
}

// The probe is not told: while an adaptor is configured, takeLinkRate does not use it.
bool SharedAudioEncoder::EnableAudioNetworkAdaptor(const std::string& config,
                                                   ::webrtc::RtcEventLog* eventLog) {
    std::lock_guard lock(pool_->mutex());
    return changeSettings([&](EncoderSettings& s) {
               s.networkAdaptorConfig = config;
               s.eventLog = eventLog;
           })
        .EnableAudioNetworkAdaptor(config, eventLog);
}

void SharedAudioEncoder::DisableAudioNetworkAdaptor() {
    std::lock_guard lock(pool_->mutex());
    changeSettings([&](EncoderSettings& s) {
        s.networkAdaptorConfig.reset();
        s.eventLog = nullptr;
    }).DisableAudioNetworkAdaptor();
}

void SharedAudioEncoder::SetReceiverFrameLengthRange(int minMs, int maxMs) {
    std::lock_guard lock(pool_->mutex());
    tellProbe([&](AudioEncoder& probe) { probe.SetReceiverFrameLengthRange(minMs, maxMs); });
    changeSettings([&](EncoderSettings& s) {
        s.receiverFrameLengthMs = std::pair(minMs, maxMs);
    }).SetReceiverFrameLengthRange(minMs, maxMs);
}

// Loss stays out of settings_, so streams with different losses can go on sharing.
void SharedAudioEncoder::OnReceivedUplinkPacketLossFraction(float fraction) {
    std::lock_guard lock(pool_->mutex());
    encoding_->reportLoss(this, fraction);
}

void SharedAudioEncoder::OnReceivedRtt(int rttMs) {
    // It matters only to an adaptive encoder, which is alone in its encoding.
    std::lock_guard lock(pool_->mutex());
    // Written without changeSettings, so a new round-trip time does not by itself move the stream.
    settings_.rttMs = rttMs;
    encoding_->encoder().OnReceivedRtt(rttMs);
}

void SharedAudioEncoder::OnReceivedOverhead(size_t overheadBytesPerPacket) {
    // The codec counts it against bit rates from the link's estimate only, which the
    // probe works out (or, for an adaptive stream, its encoding of its own).
    std::lock_guard lock(pool_->mutex());
    settings_.overheadBytesPerPacket = overheadBytesPerPacket;
    tellProbe([&](AudioEncoder& probe) { probe.OnReceivedOverhead(overheadBytesPerPacket); });
    encoding_->encoder().OnReceivedOverhead(overheadBytesPerPacket);
}

}  // namespace platform::webrtc
