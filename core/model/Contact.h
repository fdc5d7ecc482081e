#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/Group.h"
#include "core/model/Profile.h"
#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using ProfileHandle = std::shared_ptr<Profile>;

// A member of the service on the user's contact list. Filed under the text of its
// user id, fixed at the first use; a contact without a user id has no identifier,
// so no repository stores it.
//
// Its presence and its profile's presence are kept apart, but setting the
// contact's presence sets the profile's too; the presence a list orders by is the
// profile's when there is one (effectivePresence).
#define CONTACT_PROPERTIES(X)                                             \
    X(OptionalGuid, userId, UserId)                                       \
    X(std::string, login, Login)                                          \
    X(std::string, nickName, NickName) X(GroupIdHandle, groupId, GroupId) \
        X(ProfileHandle, profile, Profile)

class Contact : public KTBusinessObject {
  public:
    static const KTClassInfo& classInfo() {
        static const KTClassInfo info("Contact", &KTBusinessObject::classInfo(),
                                      {CONTACT_PROPERTIES(KT_PROPERTY_NAME) "presence"});
        return info;
    }
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    CONTACT_PROPERTIES(KT_PROPERTY_ACCESSORS)

    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<Contact>& in) {
        in.property("executor", &Contact::executor);
    }

    std::int32_t presence() const { return presence_; }
    // Also sets the profile's presence when there is a profile.
    void setPresence(std::int32_t presence);
    std::int32_t effectivePresence() const;

    // The factories fill `contact`, a new object from the container, with plain
    // sets (nobody observes it yet); the presence stays 0 unless said.
    static std::shared_ptr<Contact> fromUserRegisteredPush(const OMUserRegisteredPushUp& push,
                                                           std::shared_ptr<Contact> contact);
    static std::shared_ptr<Contact> fromProtocolShortprofile(const OMShortProfile& message,
                                                             std::shared_ptr<Contact> contact);
    static std::shared_ptr<Contact> fromProtocolContactAddedPushUpContact(
        const OMContactsAddedPushUp_Contact& message, std::shared_ptr<Contact> contact);
    static std::shared_ptr<Contact> fromProtocolContactMatched(const OMContactMatched& message,
                                                               std::shared_ptr<Contact> contact);
    // With the pushed profile, made into `profile`.
    static std::shared_ptr<Contact> fromProtocolOwnAcceptedPushUp(
        const OMOwnContactSubscriptionAcceptedPushUp& push, std::shared_ptr<Contact> contact,
        std::shared_ptr<Profile> profile);
    static std::shared_ptr<Contact> fromOwnContactSubscribedPush(
        const OMOwnContactSubscribedPushUp& push, std::shared_ptr<Contact> contact);
    // Any push with a `contact` short profile and a `groupId`.
    template <typename Push>
    static std::shared_ptr<Contact> fromProtocolPush(const Push& push,
                                                     std::shared_ptr<Contact> contact) {
        fromProtocolShortprofile(push.contact(), contact);
        contact->setGroupId(GroupId::groupIdFromProtocolGroupId(push.groupId()));
        return contact;
    }
    // The contact load's conversion: login and presence too, and the group's GUID
    // and kind.
    static std::shared_ptr<Contact> contactWithProtocolContact(const OMContact& message,
                                                               std::shared_ptr<Contact> contact);

    KTIdentifierValue identifier() override;

    // Asks the server to move the contact; its handler sets the group once accepted.
    void changeGroup(const std::shared_ptr<GroupId>& wantedGroup,
                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Loads the contact's full profile; its handler sets it on the stored contact.
    void loadProfile(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void removeWithDelegate(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    // Nick names regardless of letter case and diacritics: negative, zero or positive.
    int compare(const Contact& other) const;
    // Available first, then away, busy, and offline or hidden last; contacts of one
    // rank by nick name. A strict weak ordering, as sorts need.
    int compareOnlineFirst(const Contact& other) const;

    // The profile's first and last name when there is a profile, else the nick name.
    std::string description() override;
    const std::string& displayedName() const { return nickName(); }

    void raiseMessageReceived(const std::string& /*message*/) {}
    void raiseMessageSent(const std::string& /*message*/) {}

    std::vector<std::string> excludedKeyPathForUpdate() const override { return {"executor"}; }

    std::shared_ptr<RequestExecutor> executor;

  private:
    CONTACT_PROPERTIES(KT_PROPERTY_FIELD)
    std::int32_t presence_ = 0;
    std::mutex identifierMutex_;
    bool identifierFixed_ = false;  // under identifierMutex_
};
