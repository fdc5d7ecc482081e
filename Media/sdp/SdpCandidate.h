#pragma once

#include <cstdint>
#include <string>

// One ICE candidate: the media id and zero-based index of the m-line it belongs to,
// and the candidate line.
class SdpCandidate {
  public:
    SdpCandidate() = default;
    SdpCandidate(std::string sdpMid, std::int64_t sdpMLineIndex, std::string sdp)
        : sdpMid_(std::move(sdpMid)), sdpMLineIndex_(sdpMLineIndex), sdp_(std::move(sdp)) {}

    const std::string& sdpMid() const { return sdpMid_; }
    void setSdpMid(std::string sdpMid) { sdpMid_ = std::move(sdpMid); }
    std::int64_t sdpMLineIndex() const { return sdpMLineIndex_; }
    void setSdpMLineIndex(std::int64_t index) { sdpMLineIndex_ = index; }
    const std::string& sdp() const { return sdp_; }
    void setSdp(std::string sdp) { sdp_ = std::move(sdp); }

    bool operator==(const SdpCandidate&) const = default;

  private:
    std::string sdpMid_;
    std::int64_t sdpMLineIndex_ = 0;
    std::string sdp_;
};
