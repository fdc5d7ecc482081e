#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/ContactInvitation.h"
#include "core/model/ShortProfile.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.pb.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ContactInvitations = std::vector<std::shared_ptr<ContactInvitation>>;
using ConferenceInfoHandle = std::shared_ptr<ConferenceInfo>;
using InvitationGuests = std::vector<std::string>;

// An invitation to a conference, as its push brings it: who invites, the
// conference's manager, token and description, and the people invited with their
// invitation times. The user accepts it, puts it off or declines it.
#define INVITATION_PROPERTIES(X)                            \
    X(OptionalGuid, conferenceId, ConferenceId)             \
    X(OptionalGuid, inviter, Inviter)                       \
    X(std::string, securityToken, SecurityToken)            \
    X(std::string, managerHost, ManagerHost)                \
    X(std::int64_t, managerPort, ManagerPort)               \
    X(ConferenceInfoHandle, conferenceInfo, ConferenceInfo) \
    X(ContactInvitations, users, Users)                     \
    X(InvitationGuests, guests, Guests)

class Invitation : public KTBusinessObject {
    KT_BUSINESS_OBJECT(Invitation, KTBusinessObject, INVITATION_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<Invitation>& in) {
        in.property("executor", &Invitation::executor);
        in.factory("conferenceInfoFactory", &Invitation::conferenceInfoFactory);
        in.factory("contactInvitationFactory", &Invitation::contactInvitationFactory);
    }

    // Fills `invitation` (a new one from the container) from the push, its invited
    // people in the push's order with their times on the local clock.
    static std::shared_ptr<Invitation> invitationWithProtocol(
        const OMInvitationReceivedPushUp& push, std::shared_ptr<Invitation> invitation);

    // Joins the conference; the delegate hears its ConferenceResult.
    void accept(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Tells the conference's manager: later, or declined.
    void later(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void decline(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::vector<std::string> excludedKeyPathForUpdate() const override {
        return {"executor", "conferenceId", "securityToken", "managerHost", "managerPort"};
    }

    // The conference's id and the inviter's, never the token.
    std::string description() override;

    std::shared_ptr<RequestExecutor> executor;
    platform::di::Factory<ConferenceInfo> conferenceInfoFactory;
    platform::di::Factory<ContactInvitation> contactInvitationFactory;
};
