/*
 * Turns each account operation into one request: makes it, copies the arguments into its fields
 * and hands it to an inherited dispatch call together with the delegate. Operations answered with
 * a result value go through processAsyncRequest, those answered with success or an error alone
 * through processAsyncOneWayRequest. The arguments are passed on unchecked, and no state is kept
 * between calls. Delegates are held weakly, so the caller must keep its own alive to hear the
 * outcome.
 */
#include "core/services/AccountService.h"

#include "core/requests/AccountRequests.h"
#include "core/requests/RequestLocale.h"

// All nine texts have the same type, so swapped arguments compile without complaint; keep to the
// declared order.
KTRequestIdentifier AccountService::createAccount(
    const std::string& mail, const std::string& passwordDigest, const std::string& firstname,
    const std::string& lastname, const std::string& nickname, const std::string& country,
    const std::string& city, const std::string& company, const std::string& jobTitle,
    std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = std::make_shared<CreateAccountRequest>();
    request->mail = mail;
    request->password = passwordDigest;
    request->firstName = firstname;
    request->lastName = lastname;
    request->nickName = nickname;
    request->country = country;
    request->city = city;
    request->company = company;
    request->jobTitle = jobTitle;
    // Locale and zone are read before the request is dispatched, so a change made while it waits
    // does not alter it.
    request->locale = RequestLocale::currentLocaleIdentifier();
    request->timezone = RequestLocale::systemTimeZoneName();
    return processAsyncRequest(std::move(request), std::move(delegate));
}

KTRequestIdentifier AccountService::checkMail(const std::string& mail,
                                              std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = std::make_shared<CheckMailAvailabilityRequest>();
    request->mail = mail;
    return processAsyncRequest(std::move(request), std::move(delegate));
}

void AccountService::updatePassword(const std::string& oldPasswordDigest,
                                    const std::string& newPasswordDigest,
                                    std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    // Equal digests are sent like any others, since the two are not compared here.
    auto request = std::make_shared<UpdatePasswordRequest>();
    request->oldPassword = oldPasswordDigest;
    request->wantedPassword = newPasswordDigest;
    processAsyncOneWayRequest(std::move(request), std::move(delegate));
}

void AccountService::resetPassword(const std::string& mail,
                                   std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = std::make_shared<ResetPasswordRequest>();
    request->mail = mail;
    processAsyncOneWayRequest(std::move(request), std::move(delegate));
}

void AccountService::resendActivationMail(const std::string& mail,
                                          std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    auto request = std::make_shared<ResendActivationMailRequest>();
    request->mail = mail;
    processAsyncOneWayRequest(std::move(request), std::move(delegate));
}

void AccountService::loadReferralProgramWithDelegate(
    std::weak_ptr<KTAsyncRequestDelegate> delegate) {
    // The identifier is dropped here, which leaves the delegate as the caller's only link to the
    // answer.
    processAsyncRequest(std::make_shared<LoadReferralProgramRequest>(), std::move(delegate));
}
