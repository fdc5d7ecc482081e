#pragma once

#include "server/AccountStore.h"

#include <asio.hpp>

#include <functional>
#include <memory>
#include <string>

namespace ombrel::server {

// Checks log-in passwords on a small pool of threads of its own, so that the server's
// io thread never spends the tens of milliseconds of a hash, and answers back on the
// io thread. An unknown login is checked against a dummy record of the same cost, so
// that the time of the answer does not tell which logins exist.
class PasswordChecker {
  public:
    using Checked = std::function<void(bool matches)>;

    // `threads` 0: half the processors, at least two.
    PasswordChecker(asio::io_context& ioContext, unsigned threads, const AccountStore& accounts);
    ~PasswordChecker();
    PasswordChecker(const PasswordChecker&) = delete;
    PasswordChecker& operator=(const PasswordChecker&) = delete;

    // `account` null: the login is unknown, and `checked` gets false after the same work.
    void check(const Account* account, std::string clientPassword, Checked checked);
    // Drops the checks not yet started, waits for those under way. Their answers are
    // posted to the io thread, which may have ended by then.
    void stop();

  private:
    asio::io_context& ioContext_;
    asio::thread_pool pool_;
    Account dummy_;
};

}  // namespace ombrel::server
