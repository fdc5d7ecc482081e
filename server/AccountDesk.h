#pragma once

#include "requests/Request.pb.h"
#include "responses/Response.pb.h"
#include "server/AccountStore.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ombrel::server {

// A mail the server would have sent: it sends none, it records them for the tests.
struct SentMail {
    enum class Kind { PasswordReset, Activation };
    Kind kind = Kind::PasswordReset;
    std::string address;
};

// The mails so far; written on the server's thread, read from any thread.
class MailOutbox {
  public:
    void add(SentMail mail);
    std::vector<SentMail> mails() const;

  private:
    mutable std::mutex mutex_;
    std::vector<SentMail> mails_;
};

// The account requests of the session protocol: registration (kept in memory, so a
// new account can log in at once), the password reset and activation mails, the
// password change (which checks the old digest), the background sessions of push
// device tokens and the referral programme. All on the server's thread.
class AccountDesk {
  public:
    AccountDesk(AccountStore& accounts, std::shared_ptr<MailOutbox> outbox);

    // Whether a request of `kind` needs no log-in.
    static bool allowedAnonymously(int kind);

    // The answer to a request of the desk's kinds, from the logged-in `userId`
    // (empty: anonymous); none for every other kind.
    std::optional<OMResponse> answer(int kind, const std::string& userId, const OMRequest& request);

  private:
    OMResponse registerUser(const OMRegisterUserRequest& request);
    OMResponse sendMail(SentMail::Kind kind, const std::string& address);
    OMResponse changePassword(const std::string& userId, const OMChangePasswordRequest& request);

    AccountStore& accounts_;
    std::shared_ptr<MailOutbox> outbox_;
    // Device token -> its user and badge.
    std::map<std::string, std::pair<std::string, std::int32_t>> backgroundSessions_;
};

}  // namespace ombrel::server
