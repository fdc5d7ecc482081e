#pragma once

#include "core/services/MessagingService.h"
#include "platform/di/Container.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTRequestIdentifier.h"

#include <memory>
#include <string>

// The account operations of the sign-up, log-in and settings screens. Creation,
// the mail check, the password reset and the activation mail work without a log-in
// (each on a one-shot connection of its own); the password change is the logged-in
// user's. Every outcome reaches the delegate on the main thread. Passwords are the
// SHA-1 digests the screens made, never the typed text.
class AccountService : public MessagingService {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // The request carries the current locale and the system's time zone.
    KTRequestIdentifier createAccount(const std::string& mail, const std::string& passwordDigest,
                                      const std::string& firstname, const std::string& lastname,
                                      const std::string& nickname, const std::string& country,
                                      const std::string& city, const std::string& company,
                                      const std::string& jobTitle,
                                      std::weak_ptr<KTAsyncRequestDelegate> delegate);
    // A BooleanResult: YES when no account has the address.
    KTRequestIdentifier checkMail(const std::string& mail,
                                  std::weak_ptr<KTAsyncRequestDelegate> delegate);
    void updatePassword(const std::string& oldPasswordDigest, const std::string& newPasswordDigest,
                        std::weak_ptr<KTAsyncRequestDelegate> delegate);
    void resetPassword(const std::string& mail, std::weak_ptr<KTAsyncRequestDelegate> delegate);
    void resendActivationMail(const std::string& mail,
                              std::weak_ptr<KTAsyncRequestDelegate> delegate);
    // A ReferralProgramResult.
    void loadReferralProgramWithDelegate(std::weak_ptr<KTAsyncRequestDelegate> delegate);
};
