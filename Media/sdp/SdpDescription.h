#pragma once

#include <cstdint>
#include <string>

// One offer or answer as it travels between the client core and the media engine:
// the type as the media library names it ("offer", "answer", in the case it was
// given), the SDP text, and the first SSRC that text announces (0 for none).
class SdpDescription {
  public:
    SdpDescription() = default;
    // Reads the SSRC from the text.
    SdpDescription(std::string type, std::string sdp);

    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    const std::string& sdp() const { return sdp_; }
    // Keeps the SSRC read at construction: it names the stream of that text.
    void setSdp(std::string sdp) { sdp_ = std::move(sdp); }
    std::uint32_t ssrc() const { return ssrc_; }
    void setSsrc(std::uint32_t ssrc) { ssrc_ = ssrc; }

    bool operator==(const SdpDescription&) const = default;

  private:
    std::string type_;
    std::string sdp_;
    std::uint32_t ssrc_ = 0;
};
