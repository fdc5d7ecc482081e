#pragma once

// The contact events: the client's records of contact requests in progress, a
// request a member sent to the user (ReceivedContactEvent), one the user sent to a
// member (RequestedInAppContactEvent), by e-mail to an address
// (RequestedByMailContactEvent) or to an outside person an import found
// (ExternalContactRequestedEvent).
//
// Filed under the other member's user id, so that a received and a sent request
// for one member share a key and the repository holds one of them; a by-mail
// request under its address, an outside person's under its external id.

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/Event.h"
#include "core/model/ExternalContact.h"
#include "core/model/ShortProfile.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The request's state in `contactType`: 0 pending, 1 accepted, 2 declined.
#define CONTACT_EVENT_PROPERTIES(X)       \
    X(OptionalGuid, contactId, ContactId) \
    X(bool, isProcessed, IsProcessed)     \
    X(std::int32_t, contactType, ContactType) X(std::string, status, Status)

class ContactEvent : public Event {
    KT_BUSINESS_OBJECT(ContactEvent, Event, CONTACT_EVENT_PROPERTIES)

  public:
    enum State : std::int32_t { Pending = 0, Accepted = 1, Declined = 2 };

    static void declareInjections(platform::di::Injections<ContactEvent>& in) {
        in.property("executor", &ContactEvent::executor);
    }

    // "Invitation accepted" for 1, "Invitation declined" for 2, "" otherwise.
    static std::string typetoString(std::int32_t contactType);

    // The text of the contact id; none without one.
    KTIdentifierValue identifier() override;
    std::vector<std::string> excludedKeyPathForUpdate() const override;

    std::shared_ptr<RequestExecutor> executor;

  protected:
    // Fixes `identifier` at the first use, when there is one.
    KTIdentifierValue fixedIdentifier(const std::function<KTIdentifierValue()>& make);

  private:
    std::mutex identifierMutex_;
    bool identifierFixed_ = false;  // under identifierMutex_
};

using ShortProfileHandle = std::shared_ptr<ShortProfile>;

#define PROFILED_EVENT_PROPERTIES(X) X(ShortProfileHandle, profile, Profile)

// A request a member sent to the user, answered with accept or decline.
class ReceivedContactEvent : public ContactEvent {
    KT_BUSINESS_OBJECT(ReceivedContactEvent, ContactEvent, PROFILED_EVENT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // `event` and `profile` are new objects from the container.
    static std::shared_ptr<ReceivedContactEvent> fromInvitationProtocol(
        const OMContactInvitedEvent& message, std::shared_ptr<ReceivedContactEvent> event,
        std::shared_ptr<ShortProfile> profile);
    static std::shared_ptr<ReceivedContactEvent> fromAcceptedProtocol(
        const OMContactAcceptedEvent& message, std::shared_ptr<ReceivedContactEvent> event,
        std::shared_ptr<ShortProfile> profile);
    static std::shared_ptr<ReceivedContactEvent> fromContactSubscription(
        const OMContactSubscriptionReceivedPushUp& push,
        std::shared_ptr<ReceivedContactEvent> event, std::shared_ptr<ShortProfile> profile);

    // Only while the event's own type is 0, as every contact event's is.
    void accept(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void decline(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // A received request cannot be withdrawn: throws std::logic_error.
    void remove(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
};

// A request the user sent.
class RequestedContactEvent : public ContactEvent {
  public:
    // Withdraws the request sent to the member of `contactId`.
    virtual void cancel(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
};

// A request the user sent to a member.
class RequestedInAppContactEvent : public RequestedContactEvent {
    KT_BUSINESS_OBJECT(RequestedInAppContactEvent, RequestedContactEvent, PROFILED_EVENT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static std::shared_ptr<RequestedInAppContactEvent> fromProtocol(
        const OMContactRequestedEvent& message, std::shared_ptr<RequestedInAppContactEvent> event,
        std::shared_ptr<ShortProfile> profile);
    // Dated now.
    static std::shared_ptr<RequestedInAppContactEvent> fromPush(
        const OMOwnContactSubscribedPushUp& push, std::shared_ptr<RequestedInAppContactEvent> event,
        std::shared_ptr<ShortProfile> profile);
    static std::shared_ptr<RequestedInAppContactEvent> fromContactRegistered(
        const OMExternalContactRegisteredPushUp& push,
        std::shared_ptr<RequestedInAppContactEvent> event, std::shared_ptr<ShortProfile> profile);
    // From the short profile alone, dated now: the member the user just asked.
    static std::shared_ptr<RequestedInAppContactEvent> fromProfile(
        std::shared_ptr<ShortProfile> profile, std::shared_ptr<RequestedInAppContactEvent> event);
};

// Whether an invitation of a non-member may be sent again: a week after it went.
class ResendableInvitation {
  public:
    // Whether `date` plus 7 calendar days is at or before `now`; the answer is kept
    // (lastCanResend) without telling anybody.
    bool canResendAt(const EventDate& date, const EventDate& now);
    bool lastCanResend() const { return lastCanResend_; }

  private:
    bool lastCanResend_ = false;
};

#define MAIL_EVENT_PROPERTIES(X) X(std::string, mail, Mail)

// An invitation the user sent to an e-mail address.
class RequestedByMailContactEvent : public RequestedContactEvent, public ResendableInvitation {
    KT_BUSINESS_OBJECT(RequestedByMailContactEvent, RequestedContactEvent, MAIL_EVENT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static std::shared_ptr<RequestedByMailContactEvent> fromProtocol(
        const OMContactRequestedByMailEvent& message,
        std::shared_ptr<RequestedByMailContactEvent> event);

    bool canResend(const EventDate& now = std::chrono::system_clock::now()) {
        return canResendAt(date(), now);
    }
    // Sends the invitation again when it may be and there is an address.
    void resend(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    // The address.
    KTIdentifierValue identifier() override;
    std::vector<std::string> excludedKeyPathForUpdate() const override;
};

using ExternalContactHandle = std::shared_ptr<ExternalContact>;

#define EXTERNAL_EVENT_PROPERTIES(X) X(ExternalContactHandle, externalContact, ExternalContact)

// An invitation the user sent to a person an import found.
class ExternalContactRequestedEvent : public RequestedContactEvent, public ResendableInvitation {
    KT_BUSINESS_OBJECT(ExternalContactRequestedEvent, RequestedContactEvent,
                       EXTERNAL_EVENT_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    static std::shared_ptr<ExternalContactRequestedEvent> fromProtocol(
        const OMExternalContactRequestedEvent& message,
        std::shared_ptr<ExternalContactRequestedEvent> event,
        std::shared_ptr<ExternalContact> contact);

    bool canResend(const EventDate& now = std::chrono::system_clock::now()) {
        return canResendAt(date(), now);
    }
    // One invitation per address of the person, when it may be sent again.
    void resend(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void cancel(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) override;

    // The external contact's identifier.
    KTIdentifierValue identifier() override;
};
