#include "core/model/ContactEvent.h"

#include "core/model/ExternalInvitation.h"
#include "core/requests/ContactRequests.h"

#include <stdexcept>

namespace {

// The fields the three received and requested protocol events share.
template <typename Event, typename Message>
std::shared_ptr<Event> fromProfiledMessage(const Message& message, std::shared_ptr<Event> event,
                                           std::shared_ptr<ShortProfile> profile) {
    event->setDate(Event::dateFromMilliseconds(message.utcTimestamp()));
    event->setContactId(guidFromWire(message.contact().userId()));
    event->setProfile(
        ShortProfile::shortProfileFromProtocolShortProfile(message.contact(), std::move(profile)));
    return event;
}

template <typename Event, typename Push>
std::shared_ptr<Event> fromPushNow(const Push& push, std::shared_ptr<Event> event,
                                   std::shared_ptr<ShortProfile> profile) {
    event->setDate(std::chrono::system_clock::now());
    event->setContactId(guidFromWire(push.contact().userId()));
    event->setProfile(
        ShortProfile::shortProfileFromProtocolShortProfile(push.contact(), std::move(profile)));
    return event;
}

}  // namespace

std::string ContactEvent::typetoString(std::int32_t contactType) {
    switch (contactType) {
        case Accepted:
            return "Invitation accepted";
        case Declined:
            return "Invitation declined";
        default:
            return "";
    }
}

KTIdentifierValue ContactEvent::fixedIdentifier(const std::function<KTIdentifierValue()>& make) {
    std::lock_guard lock(identifierMutex_);
    if (!identifierFixed_) {
        KTIdentifierValue made = make();
        if (std::holds_alternative<std::monostate>(made)) {
            return made;
        }
        identifierFixed_ = true;
        setIdentifier(std::move(made));
    }
    return KTBusinessObject::identifier();
}

KTIdentifierValue ContactEvent::identifier() {
    return fixedIdentifier([this]() -> KTIdentifierValue {
        if (contactId()) {
            return contactId()->string();
        }
        return std::monostate{};
    });
}

std::vector<std::string> ContactEvent::excludedKeyPathForUpdate() const {
    std::vector<std::string> excluded = Event::excludedKeyPathForUpdate();
    excluded.insert(excluded.end(), {"contactId", "executor", "isProcessed"});
    return excluded;
}

std::shared_ptr<ReceivedContactEvent> ReceivedContactEvent::fromInvitationProtocol(
    const OMContactInvitedEvent& message, std::shared_ptr<ReceivedContactEvent> event,
    std::shared_ptr<ShortProfile> profile) {
    fromProfiledMessage(message, event, std::move(profile));
    event->setContactType(Pending);
    return event;
}

std::shared_ptr<ReceivedContactEvent> ReceivedContactEvent::fromAcceptedProtocol(
    const OMContactAcceptedEvent& message, std::shared_ptr<ReceivedContactEvent> event,
    std::shared_ptr<ShortProfile> profile) {
    fromProfiledMessage(message, event, std::move(profile));
    event->setContactType(Accepted);
    return event;
}

std::shared_ptr<ReceivedContactEvent> ReceivedContactEvent::fromContactSubscription(
    const OMContactSubscriptionReceivedPushUp& push, std::shared_ptr<ReceivedContactEvent> event,
    std::shared_ptr<ShortProfile> profile) {
    event->setDate(Event::dateFromMilliseconds(push.utcTimestamp()));
    event->setContactId(guidFromWire(push.sender().userId()));
    event->setProfile(
        ShortProfile::shortProfileFromProtocolShortProfile(push.sender(), std::move(profile)));
    event->setContactType(Pending);
    return event;
}

void ReceivedContactEvent::accept(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    if (type() != 0) {
        return;
    }
    auto request = std::make_shared<AcceptContactRequest>();
    request->contactId = contactId();
    request->event = std::static_pointer_cast<ReceivedContactEvent>(shared_from_this());
    executor->dispatchBaseAsync(request, delegate);
}

void ReceivedContactEvent::decline(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    if (type() != 0) {
        return;
    }
    auto request = std::make_shared<DeclineContactRequest>();
    request->userId = contactId();
    request->event = std::static_pointer_cast<ReceivedContactEvent>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

void ReceivedContactEvent::remove(const std::weak_ptr<KTAsyncRequestDelegate>& /*delegate*/) {
    throw std::logic_error("InvalidOperationException: NotImplementedException");
}

void RequestedContactEvent::cancel(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<CancelInvitationRequest>();
    request->contactId = contactId();
    executor->dispatchOneWayAsync(request, delegate);
}

std::shared_ptr<RequestedInAppContactEvent> RequestedInAppContactEvent::fromProtocol(
    const OMContactRequestedEvent& message, std::shared_ptr<RequestedInAppContactEvent> event,
    std::shared_ptr<ShortProfile> profile) {
    return fromProfiledMessage(message, std::move(event), std::move(profile));
}

std::shared_ptr<RequestedInAppContactEvent> RequestedInAppContactEvent::fromPush(
    const OMOwnContactSubscribedPushUp& push, std::shared_ptr<RequestedInAppContactEvent> event,
    std::shared_ptr<ShortProfile> profile) {
    return fromPushNow(push, std::move(event), std::move(profile));
}

std::shared_ptr<RequestedInAppContactEvent> RequestedInAppContactEvent::fromContactRegistered(
    const OMExternalContactRegisteredPushUp& push,
    std::shared_ptr<RequestedInAppContactEvent> event, std::shared_ptr<ShortProfile> profile) {
    return fromPushNow(push, std::move(event), std::move(profile));
}

std::shared_ptr<RequestedInAppContactEvent> RequestedInAppContactEvent::fromProfile(
    std::shared_ptr<ShortProfile> profile, std::shared_ptr<RequestedInAppContactEvent> event) {
    event->setDate(std::chrono::system_clock::now());
    event->setIsProcessed(false);
    event->setType(0);
    event->setContactId(profile ? profile->userId() : std::nullopt);
    event->setProfile(std::move(profile));
    return event;
}

bool ResendableInvitation::canResendAt(const EventDate& date, const EventDate& now) {
    lastCanResend_ = KTDateAdditions::datewithAppendingDays(date, 7) <= now;
    return lastCanResend_;
}

std::shared_ptr<RequestedByMailContactEvent> RequestedByMailContactEvent::fromProtocol(
    const OMContactRequestedByMailEvent& message,
    std::shared_ptr<RequestedByMailContactEvent> event) {
    event->setDate(Event::dateFromMilliseconds(message.utcTimestamp()));
    event->setContactId(guidFromWire(message.contactId()));
    event->setMail(message.contactMail());
    return event;
}

void RequestedByMailContactEvent::resend(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    if (!canResend() || mail().empty()) {
        return;
    }
    auto invitation = std::make_shared<ExternalInvitation>();
    invitation->mail = mail();
    auto request = std::make_shared<SendMailInvitationsRequest>();
    request->mails = {invitation};
    executor->dispatchBaseAsync(request, delegate);
}

KTIdentifierValue RequestedByMailContactEvent::identifier() {
    return fixedIdentifier([this]() -> KTIdentifierValue {
        if (mail().empty()) {
            return std::monostate{};
        }
        return mail();
    });
}

std::vector<std::string> RequestedByMailContactEvent::excludedKeyPathForUpdate() const {
    std::vector<std::string> excluded = ContactEvent::excludedKeyPathForUpdate();
    excluded.emplace_back("mail");
    return excluded;
}

std::shared_ptr<ExternalContactRequestedEvent> ExternalContactRequestedEvent::fromProtocol(
    const OMExternalContactRequestedEvent& message,
    std::shared_ptr<ExternalContactRequestedEvent> event,
    std::shared_ptr<ExternalContact> contact) {
    event->setDate(Event::dateFromMilliseconds(message.utcTimestamp()));
    event->setExternalContact(ExternalContact::fromProtocolExternalContact(
        message.externalContact(), std::move(contact)));
    return event;
}

void ExternalContactRequestedEvent::resend(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    if (!canResend() || !externalContact() || !externalContact()->hasMail()) {
        return;
    }
    auto request = std::make_shared<SendMailInvitationsRequest>();
    for (const std::string& address : externalContact()->mails()) {
        auto invitation = std::make_shared<ExternalInvitation>();
        invitation->mail = address;
        request->mails.push_back(invitation);
    }
    executor->dispatchBaseAsync(request, delegate);
}

void ExternalContactRequestedEvent::cancel(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<RemoveExternalContactSubscriptionRequest>();
    request->externalContact = externalContact();
    executor->dispatchOneWayAsync(request, delegate);
}

KTIdentifierValue ExternalContactRequestedEvent::identifier() {
    return fixedIdentifier([this]() -> KTIdentifierValue {
        if (!externalContact()) {
            return std::monostate{};
        }
        return externalContact()->identifier();
    });
}
