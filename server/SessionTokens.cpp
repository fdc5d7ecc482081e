/*
 * Issues, resolves and revokes log-in tokens held in two maps that must change together: one by
 * token for look-up, one by account in order of issue for pushing out the oldest. Expiry needs no
 * timer, since issuing sweeps old tokens at intervals and resolving removes an expired token it
 * meets.
 */
#include "server/SessionTokens.h"

#include "toolkit/KTGUID.h"

namespace ombrel::server {

std::string SessionTokens::issue(const std::string& userId, Clock::time_point now) {
    // The sweep can erase this account's entry, so it runs before the reference into byAccount_ is
    // taken.
    dropExpired(now);
    auto& owned = byAccount_[userId];
    // With a limit of 3 and 3 held, the oldest goes first. The constructor raises a limit of 0 to
    // 1, so begin() is not used on an empty map.
    while (owned.size() >= perAccount_) {
        tokens_.erase(owned.begin()->second);
        owned.erase(owned.begin());
    }
    std::string token = KTGUID::dataWithGUID(KTGUID::random());
    tokens_[token] = Entry{userId, now};
    owned.emplace(now, token);
    return token;
}

std::optional<std::string> SessionTokens::resolve(const std::string& token, Clock::time_point now) {
    auto found = tokens_.find(token);
    if (found == tokens_.end()) {
        return std::nullopt;
    }
    if (now - found->second.issued >= lifetime_) {
        revoke(token);
        return std::nullopt;
    }
    return found->second.userId;
}

void SessionTokens::revoke(const std::string& token) {
    auto found = tokens_.find(token);
    if (found == tokens_.end()) {
        return;
    }
    auto owner = byAccount_.find(found->second.userId);
    if (owner != byAccount_.end()) {
        auto& owned = owner->second;
        // Tokens issued at the same instant share a key, so the token itself is compared.
        for (auto it = owned.lower_bound(found->second.issued); it != owned.end(); ++it) {
            if (it->second == token) {
                owned.erase(it);
                break;
            }
        }
        if (owned.empty()) {
            byAccount_.erase(owner);
        }
    }
    tokens_.erase(found);
}

void SessionTokens::dropExpired(Clock::time_point now) {
    // A sweep per lifetime at most keeps issuing cheap.
    if (now - lastSweep_ < lifetime_ && lastSweep_ != Clock::time_point{}) {
        return;
    }
    lastSweep_ = now;
    for (auto owner = byAccount_.begin(); owner != byAccount_.end();) {
        auto& owned = owner->second;
        while (!owned.empty() && now - owned.begin()->first >= lifetime_) {
            tokens_.erase(owned.begin()->second);
            owned.erase(owned.begin());
        }
        owner = owned.empty() ? byAccount_.erase(owner) : std::next(owner);
    }
}

}  // namespace ombrel::server
