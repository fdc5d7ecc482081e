/*
 * Keeps a table of channels by id and a second map from SSRC to id, both filled together under one
 * lock. The engine attaches sources and the peer connection side attaches senders, in either
 * order, and both land on the same channel. The playing side then pulls decoded audio by channel
 * id. Channels are never erased here, so an id stays valid for the registry's life even after its
 * source has gone.
 */
#include "platform/webrtc/ChannelRegistry.h"

#include "platform/webrtc/LibraryAudioFrame.h"

#include <algorithm>

namespace platform::webrtc {

// Call with mutex_ held. Ids are handed out in order of first sight: the first new SSRC gets 0,
// the next 1, and a repeated SSRC gets its old channel back. The reference stays good while others
// are added, because map nodes do not move.
ChannelRegistry::Channel& ChannelRegistry::channelForSsrc(std::uint32_t ssrc) {
    auto it = bySsrc_.find(ssrc);
    if (it != bySsrc_.end()) {
        return channels_.at(it->second);
    }
    int id = nextId_++;
    bySsrc_[ssrc] = id;
    Channel& channel = channels_[id];
    channel.id = id;
    channel.ssrc = ssrc;
    return channel;
}

// Call with mutex_ held, and use the pointer only while it is. Null means the id was never handed
// out.
ChannelRegistry::Channel* ChannelRegistry::find(int channel) {
    auto it = channels_.find(channel);
    return it == channels_.end() ? nullptr : &it->second;
}

const ChannelRegistry::Channel* ChannelRegistry::find(int channel) const {
    auto it = channels_.find(channel);
    return it == channels_.end() ? nullptr : &it->second;
}

bool ChannelRegistry::AddSource(Source* source) {
    std::lock_guard lock(mutex_);
    channelForSsrc(static_cast<std::uint32_t>(source->Ssrc())).source = source;
    return true;
}

// Detaches the source but keeps the channel with its id, sender, processor and switches, so a
// source added later for the same SSRC resumes with them. Taking the lock makes this wait for a
// pull in progress, after which the source is no longer used.
void ChannelRegistry::RemoveSource(Source* source) {
    std::lock_guard lock(mutex_);
    for (auto& [id, channel] : channels_) {
        if (channel.source == source) {
            channel.source = nullptr;
        }
    }
}

void ChannelRegistry::Mix(std::size_t numberOfChannels, ::webrtc::AudioFrame* frame) {
    // 480 samples per channel at 48000 Hz are 10 ms, and the null data makes the frame a muted
    // one. No source is pulled here.
    frame->UpdateFrame(0, nullptr, 480, 48000, ::webrtc::AudioFrame::kNormalSpeech,
                       ::webrtc::AudioFrame::kVadUnknown, numberOfChannels);
}

void ChannelRegistry::BindRemoteSsrcs(const std::vector<std::uint32_t>& ssrcs,
                                      std::weak_ptr<ChannelSender> sender) {
    std::lock_guard lock(mutex_);
    for (std::uint32_t ssrc : ssrcs) {
        // Binding an SSRC again replaces its sender and leaves the rest of the channel alone. The
        // pointer is weak, so the registry does not keep a closed connection's sender alive.
        channelForSsrc(ssrc).sender = sender;
    }
}

int ChannelRegistry::FindChannel(std::uint32_t ssrc) const {
    std::lock_guard lock(mutex_);
    auto it = bySsrc_.find(ssrc);
    return it == bySsrc_.end() ? -1 : it->second;
}

bool ChannelRegistry::RemoteSsrc(int channel, std::uint32_t& ssrc) const {
    std::lock_guard lock(mutex_);
    const Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    ssrc = c->ssrc;
    return true;
}

bool ChannelRegistry::SetPlaying(int channel, bool playing) {
    std::lock_guard lock(mutex_);
    Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    c->playing = playing;
    return true;
}

bool ChannelRegistry::SetReceiving(int channel, bool receiving) {
    std::lock_guard lock(mutex_);
    Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    c->receiving = receiving;
    return true;
}

bool ChannelRegistry::SetRtcp(int channel, bool enabled) {
    std::lock_guard lock(mutex_);
    Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    c->rtcp = enabled;
    return true;
}

bool ChannelRegistry::Rtcp(int channel, bool& enabled) const {
    std::lock_guard lock(mutex_);
    const Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    enabled = c->rtcp;
    return true;
}

std::shared_ptr<ChannelSender> ChannelRegistry::Sender(int channel) const {
    std::lock_guard lock(mutex_);
    const Channel* c = find(channel);
    // Null both for an unknown channel and for a sender that was never bound or has since been
    // destroyed.
    return c == nullptr ? nullptr : c->sender.lock();
}

bool ChannelRegistry::SetProcessor(int channel, std::weak_ptr<VoEMediaProcess> processor) {
    std::lock_guard lock(mutex_);
    Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    c->processor = std::move(processor);
    return true;
}

bool ChannelRegistry::OutputLevel(int channel, unsigned int& level) const {
    std::lock_guard lock(mutex_);
    const Channel* c = find(channel);
    if (c == nullptr) {
        return false;
    }
    level = c->level->LevelFullRange();
    return true;
}

unsigned int ChannelRegistry::OutputLevelOfAll() const {
    std::lock_guard lock(mutex_);
    unsigned int level = 0;
    for (const auto& [id, channel] : channels_) {
        // The loudest channel counts, not the sum: levels of 1200 and 5000 give 5000. Without
        // channels the result is 0.
        level = std::max(level, channel.level->LevelFullRange());
    }
    return level;
}

// Decodes, converts and meters one block under the lock, then lets the processor change the
// caller's frame outside it. An early -1 leaves the frame untouched, whereas a decoding error also
// returns -1 but fills the frame with silence.
int ChannelRegistry::GetAudioFrame(int channel, int sampleRateHz, AudioFrame* frame) {
    if (frame == nullptr) {
        return -1;
    }
    std::shared_ptr<VoEMediaProcess> processor;
    int result = 0;
    {
        std::lock_guard lock(mutex_);
        Channel* c = find(channel);
        if (c == nullptr || c->source == nullptr || !c->playing || !c->receiving) {
            return -1;
        }
        // A rate of zero or less leaves the choice to the source.
        int rate = sampleRateHz > 0 ? sampleRateHz : c->source->PreferredSampleRate();
        auto info = c->source->GetAudioFrameWithInfo(rate, &c->decoded);
        if (info == Source::AudioFrameInfo::kError) {
            c->decoded.Mute();
            result = -1;
        }
        FromLibraryFrame(c->decoded, frame);
        frame->id_ = channel;
        c->level->ComputeLevel(frame->samples());
        // Turning the weak pointer into a shared one here keeps the processor alive for the call
        // below, even if it is replaced or released once the lock is gone.
        processor = c->processor.lock();
    }
    if (processor) {
        // The level was metered before this call, so the processor's changes do not show in it.
        processor->Process(channel, kPlaybackPerChannel, frame->data_.data(),
                           frame->samples_per_channel_, frame->sample_rate_hz_,
                           frame->num_channels_ == 2);
    }
    return result;
}

}  // namespace platform::webrtc
