#pragma once

#include <cstdint>
#include <string>

// The host name or address and the TCP port of a server.
class KTIPEndPoint {
  public:
    KTIPEndPoint() = default;
    KTIPEndPoint(std::string host, std::int32_t port) : host_(std::move(host)), port_(port) {}

    const std::string& host() const { return host_; }
    void setHost(std::string host) { host_ = std::move(host); }

    // Kept as given; the connector refuses a port outside 1 to 65535.
    std::int32_t port() const { return port_; }
    void setPort(std::int32_t port) { port_ = port; }

    // "KTIPEndPoint : host = ... port = ...", the form of the log lines.
    std::string description() const;

    friend bool operator==(const KTIPEndPoint&, const KTIPEndPoint&) = default;

  private:
    std::string host_;
    std::int32_t port_ = 0;
};
