/*
 * Wraps the engine's audio source and track in objects that each hold one counted reference, and
 * groups tracks in a stream that has no engine object behind it. A connection casts each track
 * back to AudioTrackImpl to reach the engine track it sends.
 */
#pragma once

#include "api/media_stream_interface.h"
#include "api/scoped_refptr.h"
#include "platform/webrtc/MediaStream.h"

#include <mutex>

namespace platform::webrtc {

class AudioSourceImpl final : public AudioSource {
  public:
    explicit AudioSourceImpl(rtc::scoped_refptr<::webrtc::AudioSourceInterface> source)
        : source_(std::move(source)) {}
    ::webrtc::AudioSourceInterface* get() const { return source_.get(); }

  private:
    // Keeps the engine's source alive while this wrapper exists; get() lends a bare pointer
    // without adding a reference.
    rtc::scoped_refptr<::webrtc::AudioSourceInterface> source_;
};

class AudioTrackImpl final : public AudioTrack {
  public:
    explicit AudioTrackImpl(rtc::scoped_refptr<::webrtc::AudioTrackInterface> track)
        : track_(std::move(track)) {}
    std::string id() const override { return track_->id(); }
    rtc::scoped_refptr<::webrtc::AudioTrackInterface> get() const { return track_; }

  private:
    rtc::scoped_refptr<::webrtc::AudioTrackInterface> track_;
};

// A label over tracks: peer connections send its tracks under the label.
class MediaStreamImpl final : public MediaStream {
  public:
    explicit MediaStreamImpl(std::string id) : id_(std::move(id)) {}
    std::string id() const override { return id_; }
    bool AddTrack(std::shared_ptr<AudioTrack> track) override;
    std::vector<std::shared_ptr<AudioTrack>> GetAudioTracks() const override;

  private:
    // Fixed at construction, so id() reads it without the mutex, which guards tracks_.
    const std::string id_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<AudioTrack>> tracks_;
};

}  // namespace platform::webrtc
