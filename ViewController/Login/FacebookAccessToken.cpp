/*
 * Turns a token's life in seconds into a fixed moment at construction, so that later checks only
 * compare that moment with the clock.
 */
#include "ViewController/Login/FacebookAccessToken.h"

#include <algorithm>
#include <cmath>

namespace {
// Far enough for any token, near enough for the clock's arithmetic.
constexpr double kLongestLife = 100.0 * 365 * 24 * 3600;
}  // namespace

FacebookAccessToken::FacebookAccessToken(QString token, double secondsToExpiry, QString permissions,
                                         Clock::time_point now)
    : authenticationToken_(std::move(token)), permissions_(std::move(permissions)) {
    // 3600 gives a moment one hour after `now`, -10 one already past; 0, NaN and infinity leave
    // the token without an expiry.
    if (secondsToExpiry != 0 && std::isfinite(secondsToExpiry)) {
        const double seconds = std::clamp(secondsToExpiry, -kLongestLife, kLongestLife);
        expiry_ = now + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(seconds));
    }
}

FacebookAccessToken::FacebookAccessToken(QString token, std::optional<Clock::time_point> expiry,
                                         QString permissions)
    : authenticationToken_(std::move(token)),
      expiry_(expiry),
      permissions_(std::move(permissions)) {}

// The permissions are compared as one string, so order counts: "email,user_likes" does not match
// "user_likes,email". An expiry equal to `now` is already over.
bool FacebookAccessToken::isGoodForScope(const QString& scope, Clock::time_point now) const {
    return permissions_.compare(scope, Qt::CaseInsensitive) == 0 && (!expiry_ || *expiry_ > now);
}
