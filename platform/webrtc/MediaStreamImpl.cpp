/*
 * Keeps a stream's track list under a mutex: adding refuses a null, foreign or repeated track, and
 * reading returns a copy that later additions do not alter.
 */
#include "platform/webrtc/MediaStreamImpl.h"

#include <algorithm>

namespace platform::webrtc {

bool MediaStreamImpl::AddTrack(std::shared_ptr<AudioTrack> track) {
    if (!std::dynamic_pointer_cast<AudioTrackImpl>(track)) {
        return false;  // made by another engine
    }
    std::lock_guard lock(mutex_);
    if (std::find(tracks_.begin(), tracks_.end(), track) != tracks_.end()) {
        return false;
    }
    tracks_.push_back(std::move(track));
    return true;
}

std::vector<std::shared_ptr<AudioTrack>> MediaStreamImpl::GetAudioTracks() const {
    std::lock_guard lock(mutex_);
    return tracks_;
}

}  // namespace platform::webrtc
