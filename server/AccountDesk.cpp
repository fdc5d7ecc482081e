/*
 * Answers the account requests of a session: registration, reset and activation mails, password
 * change, background sessions and the referral programme. The answer method switches on the
 * request's extension field number and replies at once or hands over to a private method; for a
 * kind it does not handle it gives no value, which the caller has to deal with. Accounts live in
 * the store passed in, and mails end in the outbox, the one part here guarded by a lock. Whether a
 * kind needs a log-in is a separate question for the caller to ask first, because answering does
 * not repeat it.
 */
#include "server/AccountDesk.h"

#include "platform/log/Log.h"
#include "server/Replier.h"
#include "toolkit/KTGUID.h"
#include "toolkit/KTStringEmail.h"

namespace ombrel::server {

namespace {

constexpr std::string_view kTag = "Server";

using Root = OMRequestRoot;

// The cause of a refused address: malformed, or already the login of an account.
constexpr OMInvalidEmailError::Cause kMalformedAddress = OMInvalidEmailError::CAUSE_1;
constexpr OMInvalidEmailError::Cause kAddressTaken = OMInvalidEmailError::CAUSE_2;

}  // namespace

void MailOutbox::add(SentMail mail) {
    std::lock_guard lock(mutex_);
    mails_.push_back(std::move(mail));
}

// Returns a copy made under the lock, so a reader can walk it while add goes on appending to the
// original.
std::vector<SentMail> MailOutbox::mails() const {
    std::lock_guard lock(mutex_);
    return mails_;
}

// The store is held by reference and has to outlive the desk; the outbox is shared, so a reader
// can keep it after the desk is gone.
AccountDesk::AccountDesk(AccountStore& accounts, std::shared_ptr<MailOutbox> outbox)
    : accounts_(accounts), outbox_(std::move(outbox)) {}

bool AccountDesk::allowedAnonymously(int kind) {
    switch (kind) {
        case Root::kRegisterUserRequestFieldNumber:
        case Root::kResetPasswordRequestFieldNumber:
        case Root::kResendCreationMailRequestFieldNumber:
        // Sent on a one-shot background session, which never logs in.
        case Root::kRefreshBackgroundSessionRequestFieldNumber:
            return true;
        default:
            return false;
    }
}

std::optional<OMResponse> AccountDesk::answer(int kind, const std::string& userId,
                                              const OMRequest& request) {
    switch (kind) {
        case Root::kRegisterUserRequestFieldNumber:
            return registerUser(request.GetExtension(Root::register_user_request));
        case Root::kResetPasswordRequestFieldNumber:
            return sendMail(SentMail::Kind::PasswordReset,
                            request.GetExtension(Root::reset_password_request).login());
        case Root::kResendCreationMailRequestFieldNumber:
            return sendMail(SentMail::Kind::Activation,
                            request.GetExtension(Root::resend_creation_mail_request).login());
        case Root::kChangePasswordRequestFieldNumber:
            return changePassword(userId, request.GetExtension(Root::change_password_request));
        case Root::kLoadReferralProgramRequestFieldNumber: {
            // Nobody invited through the programme yet.
            OMResponse response;
            auto* loaded =
                response.MutableExtension(OMResponseRoot::referral_program_loaded_response);
            loaded->set_sent_invitations(0);
            loaded->set_qualified_invitations(0);
            return response;
        }
        case Root::kEnterBackgroundSessionRequestFieldNumber: {
            const auto& enter = request.GetExtension(Root::enter_background_session_request);
            // Assigning through the index replaces an entry the token already had: if user A
            // entered and user B then enters with the same token, the device is B's, with B's
            // badge.
            backgroundSessions_[enter.device_token()] = {userId, enter.badge_number()};
            return Replier::ack();
        }
        case Root::kExitBackgroundSessionRequestFieldNumber: {
            const auto& token =
                request.GetExtension(Root::exit_background_session_request).device_token();
            // For a map, erase returns 0 or 1, so a second exit with the same token is answered
            // with notFound.
            if (backgroundSessions_.erase(token) == 0) {
                return Replier::notFound("no background session for this device");
            }
            return Replier::ack();
        }
        case Root::kRefreshBackgroundSessionRequestFieldNumber: {
            const auto& token =
                request.GetExtension(Root::refresh_background_session_request).device_token();
            // A refresh only looks the token up; the entry stays until an exit removes it.
            if (!backgroundSessions_.contains(token)) {
                return Replier::notFound("no background session for this device");
            }
            return Replier::ack();
        }
        default:
            return std::nullopt;
    }
}

OMResponse AccountDesk::registerUser(const OMRegisterUserRequest& request) {
    if (!KTStringEmail::isValidMail(request.mail())) {
        return Replier::invalidEmail(kMalformedAddress, "not an e-mail address");
    }
    if (accounts_.findByLogin(request.mail()) != nullptr) {
        return Replier::invalidEmail(kAddressTaken, "the address is already used");
    }
    // The activated flag keeps its default of true, so the account does not wait for an activation
    // mail.
    Account account;
    account.login = request.mail();
    // Kept as the bytes of the GUID, the form fromJson also stores, so findById compares like with
    // like.
    account.userId = KTGUID::dataWithGUID(KTGUID::random());
    account.firstName = request.firstname();
    account.lastName = request.lastname();
    account.nickname = request.nickname();
    // A new hash costs what the stored ones do: a real store keeps its cost, a test store
    // its few rounds.
    account.passwordHash =
        AccountStore::hashForClientPassword(request.password(), accounts_.iterations());
    // Logged before the move below, after which account.login can no longer be relied on.
    platform::log::info(kTag, "account registered: " + account.login);
    accounts_.add(std::move(account));
    return Replier::ack();
}

OMResponse AccountDesk::sendMail(SentMail::Kind kind, const std::string& address) {
    if (!KTStringEmail::isValidMail(address)) {
        return Replier::invalidEmail(kMalformedAddress, "not an e-mail address");
    }
    // Sent whether or not an account has the address, so the answer tells nobody
    // which addresses have accounts.
    outbox_->add({kind, address});
    return Replier::ack();
}

OMResponse AccountDesk::changePassword(const std::string& userId,
                                       const OMChangePasswordRequest& request) {
    const Account* account = accounts_.findById(userId);
    // An unknown user and a wrong old password get the same reply. The null test has to come
    // first, since verify takes the account by reference.
    if (account == nullptr || !AccountStore::verify(*account, request.old_password())) {
        return Replier::notAuthorized("the old password is wrong");
    }
    // The new hash gets a fresh salt and the highest iteration count in the store, which may
    // differ from the count of the hash it replaces.
    accounts_.setPasswordHash(
        userId, AccountStore::hashForClientPassword(request.password(), accounts_.iterations()));
    return Replier::ack();
}

}  // namespace ombrel::server
