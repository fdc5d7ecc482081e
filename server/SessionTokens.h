#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace ombrel::server {

// The session tokens that log in again without a password: each one belongs to one
// account, expires after its lifetime and goes when its session logs out; an account
// keeps a bounded number, and a new one pushes out the oldest.
class SessionTokens {
  public:
    using Clock = std::chrono::steady_clock;

    SessionTokens(std::chrono::seconds lifetime, std::size_t perAccount)
        : lifetime_(lifetime), perAccount_(perAccount == 0 ? 1 : perAccount) {}

    // A fresh token for `userId`.
    std::string issue(const std::string& userId, Clock::time_point now = Clock::now());
    // The account of `token`, when it is known and has not expired.
    std::optional<std::string> resolve(const std::string& token,
                                       Clock::time_point now = Clock::now());
    void revoke(const std::string& token);

    std::size_t size() const { return tokens_.size(); }

  private:
    struct Entry {
        std::string userId;
        Clock::time_point issued;
    };

    void dropExpired(Clock::time_point now);

    std::chrono::seconds lifetime_;
    std::size_t perAccount_;
    std::map<std::string, Entry> tokens_;
    // user id -> (time issued -> token), oldest first.
    std::map<std::string, std::multimap<Clock::time_point, std::string>> byAccount_;
    Clock::time_point lastSweep_{};
};

}  // namespace ombrel::server
