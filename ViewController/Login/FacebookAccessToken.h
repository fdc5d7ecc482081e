#pragma once

#include <QString>

#include <chrono>
#include <optional>

// A Facebook access token with the permissions it grants and its expiry, if any.
class FacebookAccessToken {
  public:
    using Clock = std::chrono::system_clock;

    // `secondsToExpiry` 0: the token does not expire; otherwise it expires that long
    // after `now` (a life beyond a century counts as one).
    FacebookAccessToken(QString token, double secondsToExpiry, QString permissions,
                        Clock::time_point now = Clock::now());
    // A token whose expiry is known already (none: it does not expire).
    FacebookAccessToken(QString token, std::optional<Clock::time_point> expiry,
                        QString permissions);

    const QString& authenticationToken() const { return authenticationToken_; }
    const std::optional<Clock::time_point>& expiry() const { return expiry_; }
    // The permission names granted, joined by ",".
    const QString& permissions() const { return permissions_; }

    // Good enough for `scope`: the same permissions, letter case aside, and either no
    // expiry or one still to come.
    bool isGoodForScope(const QString& scope, Clock::time_point now = Clock::now()) const;

  private:
    QString authenticationToken_;
    std::optional<Clock::time_point> expiry_;
    QString permissions_;
};
