/*
 * Password hashing runs off the caller's thread: check() copies what it needs, a pool thread
 * hashes and compares, and the result is posted back to the io_context. stop() ends the pool, and
 * the destructor goes through it too.
 */
#include "server/PasswordChecker.h"

#include <algorithm>
#include <thread>

namespace ombrel::server {

namespace {
unsigned threadsFor(unsigned setting) {
    return setting > 0 ? setting : std::max(2u, std::thread::hardware_concurrency() / 2);
}
}  // namespace

PasswordChecker::PasswordChecker(asio::io_context& ioContext, unsigned threads,
                                 const AccountStore& accounts)
    : ioContext_(ioContext), pool_(threadsFor(threads)) {
    dummy_.login = "unknown";
    dummy_.passwordHash =
        AccountStore::hashForClientPassword("no account has this password", accounts.iterations());
}

PasswordChecker::~PasswordChecker() {
    stop();
}

void PasswordChecker::check(const Account* account, std::string clientPassword, Checked checked) {
    const bool known = account != nullptr;
    // Copied here, on the caller's thread, so that the job holds no pointer to the account while
    // it waits for a pool thread.
    std::string hash = known ? account->passwordHash : dummy_.passwordHash;
    asio::post(pool_, [&io = ioContext_, known, hash = std::move(hash),
                       password = std::move(clientPassword), checked = std::move(checked)] {
        Account record;
        record.passwordHash = hash;
        // The order matters: with `known` first, the && would skip the hash for an unknown login
        // and its answer would come sooner.
        const bool matches = AccountStore::verify(record, password) && known;
        asio::post(io, [checked, matches] { checked(matches); });
    });
}

void PasswordChecker::stop() {
    pool_.stop();
    pool_.join();
}

}  // namespace ombrel::server
