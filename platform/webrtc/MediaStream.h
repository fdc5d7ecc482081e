#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform::webrtc {

// The local microphone as the engine hands it to peer connections: a source, a
// track over it, and a stream that groups tracks under a label. Made by the
// peer-connection factory; the objects of one factory serve only its connections.
class AudioSource {
  public:
    virtual ~AudioSource() = default;
};

class AudioTrack {
  public:
    virtual ~AudioTrack() = default;
    virtual std::string id() const = 0;
};

class MediaStream {
  public:
    virtual ~MediaStream() = default;
    virtual std::string id() const = 0;
    virtual bool AddTrack(std::shared_ptr<AudioTrack> track) = 0;
    virtual std::vector<std::shared_ptr<AudioTrack>> GetAudioTracks() const = 0;
};

}  // namespace platform::webrtc
