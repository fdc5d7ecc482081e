#pragma once

#include <cstdint>
#include <string>

// The one STUN server of every peer connection: host and port, kept as given.
class StunSettings {
  public:
    StunSettings(std::string host, std::int64_t port)
        : stunHost_(std::move(host)), stunPort_(port) {}

    const std::string& stunHost() const { return stunHost_; }
    void setStunHost(std::string host) { stunHost_ = std::move(host); }
    std::int64_t stunPort() const { return stunPort_; }
    void setStunPort(std::int64_t port) { stunPort_ = port; }

  private:
    std::string stunHost_;
    std::int64_t stunPort_;
};
