#include "core/model/Contact.h"

#include "core/model/PresenceType.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ProfileRequests.h"

void Contact::setPresence(std::int32_t presence) {
    setProperty("presence", presence_, presence);
    if (profile_) {
        profile_->setPresence(presence);
    }
}

std::int32_t Contact::effectivePresence() const {
    return profile_ ? profile_->presence() : presence_;
}

std::shared_ptr<Contact> Contact::fromUserRegisteredPush(const OMUserRegisteredPushUp& push,
                                                         std::shared_ptr<Contact> contact) {
    contact->setUserId(guidFromWire(push.userId()));
    contact->setNickName(push.nickname());
    contact->setLogin(push.login());
    contact->setGroupId(GroupId::groupIdFromProtocolGroupId(push.groupId()));
    contact->setPresence(PresenceType::Offline);
    return contact;
}

std::shared_ptr<Contact> Contact::fromProtocolShortprofile(const OMShortProfile& message,
                                                           std::shared_ptr<Contact> contact) {
    contact->setUserId(guidFromWire(message.userId()));
    contact->setNickName(message.nickname());
    contact->setPresence(PresenceType::Offline);
    return contact;
}

std::shared_ptr<Contact> Contact::fromProtocolContactAddedPushUpContact(
    const OMContactsAddedPushUp_Contact& message, std::shared_ptr<Contact> contact) {
    return fromProtocolPush(message, std::move(contact));
}

std::shared_ptr<Contact> Contact::fromProtocolContactMatched(const OMContactMatched& message,
                                                             std::shared_ptr<Contact> contact) {
    return fromProtocolShortprofile(message.shortProfile(), std::move(contact));
}

std::shared_ptr<Contact> Contact::fromProtocolOwnAcceptedPushUp(
    const OMOwnContactSubscriptionAcceptedPushUp& push, std::shared_ptr<Contact> contact,
    std::shared_ptr<Profile> profile) {
    const OMContactProfile& pushed = push.contact();
    contact->setUserId(guidFromWire(pushed.userId()));
    contact->setNickName(pushed.profile().nickname());
    contact->setPresence(PresenceType::Offline);
    if (profile) {
        contact->setProfile(Profile::profileFromProtocolProfile(pushed.profile(), profile));
    }
    return contact;
}

std::shared_ptr<Contact> Contact::fromOwnContactSubscribedPush(
    const OMOwnContactSubscribedPushUp& push, std::shared_ptr<Contact> contact) {
    return fromProtocolPush(push, std::move(contact));
}

std::shared_ptr<Contact> Contact::contactWithProtocolContact(const OMContact& message,
                                                             std::shared_ptr<Contact> contact) {
    contact->setUserId(guidFromWire(message.userId()));
    contact->setLogin(message.login());
    contact->setNickName(message.nickname());
    contact->setPresence(PresenceType::toPresenceType(message.presenceStatus()));
    contact->setGroupId(GroupId::withKind(GroupId::toGroupType(message.groupId().type()),
                                          guidFromWire(message.groupId().id())));
    return contact;
}

KTIdentifierValue Contact::identifier() {
    std::lock_guard lock(identifierMutex_);
    if (!identifierFixed_) {
        if (!userId_) {
            return std::monostate{};
        }
        identifierFixed_ = true;
        setIdentifier(userId_->string());
    }
    return KTBusinessObject::identifier();
}

void Contact::changeGroup(const std::shared_ptr<GroupId>& wantedGroup,
                          const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<ChangeContactGroupRequest>();
    request->contact = std::static_pointer_cast<Contact>(shared_from_this());
    request->wantedGroupid = wantedGroup;
    executor->dispatchOneWayAsync(request, delegate);
}

void Contact::loadProfile(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<LoadProfileRequest>();
    request->userId = userId();
    executor->dispatchBaseAsync(request, delegate);
}

void Contact::removeWithDelegate(const std::weak_ptr<KTAsyncRequestDelegate>& delegate) {
    auto request = std::make_shared<RemoveContactRequest>();
    request->contact = std::static_pointer_cast<Contact>(shared_from_this());
    executor->dispatchOneWayAsync(request, delegate);
}

int Contact::compare(const Contact& other) const {
    return Group::compareNames(nickName(), other.nickName());
}

int Contact::compareOnlineFirst(const Contact& other) const {
    if (int byPresence = PresenceType::compare(effectivePresence(), other.effectivePresence())) {
        return byPresence;
    }
    return compare(other);
}

std::string Contact::description() {
    if (profile_) {
        return profile_->firstName() + " " + profile_->lastName();
    }
    return nickName();
}
