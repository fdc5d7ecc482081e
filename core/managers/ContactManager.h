#pragma once

#include "core/managers/BaseManager.h"
#include "core/managers/ContactManagerDelegate.h"
#include "core/model/Contact.h"
#include "core/model/ContactEvent.h"
#include "core/model/ExternalContact.h"
#include "core/model/Favorite.h"
#include "core/model/Profile.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/AddressBookRepository.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/repositories/FavoriteRepository.h"
#include "core/repositories/GroupRepository.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "pushes/PushUp.om.h"

#include <memory>
#include <string>
#include <vector>

class Group;

// Keeps the user's contacts and contact requests current while the user is logged
// in: applies the server's pushes about them to the contact and contact-event
// repositories, tells its observers, publishes the import's progress and matches
// on the bus, and empties its repositories when the main connection closes.
//
// It is also the one follower of GroupDeletedMonitorevent: the contacts of a
// deleted group move to the default group once, whatever number of contact
// services exists.
class ContactManager final : public ManagerWithDelegates<ContactManagerDelegate> {
  public:
    static void declareInjections(platform::di::Injections<ContactManager>& in) {
        in.inherit<BaseManager>();
        in.property("contactRepository", &ContactManager::contactRepository);
        in.property("groupRepository", &ContactManager::groupRepository);
        in.property("favoriteRepository", &ContactManager::favoriteRepository);
        in.property("contactEventRepository", &ContactManager::contactEventRepository);
        in.property("addressBookRepository", &ContactManager::addressBookRepository);
        in.factory("contactFactory", &ContactManager::contactFactory);
        in.factory("profileFactory", &ContactManager::profileFactory);
        in.factory("shortProfileFactory", &ContactManager::shortProfileFactory);
        in.factory("receivedEventFactory", &ContactManager::receivedEventFactory);
        in.factory("requestedEventFactory", &ContactManager::requestedEventFactory);
        in.factory("externalEventFactory", &ContactManager::externalEventFactory);
        in.factory("externalContactFactory", &ContactManager::externalContactFactory);
        in.factory("favoriteFactory", &ContactManager::favoriteFactory);
    }

    std::vector<std::string> followedEventTypes() const override;
    void eventBus(KTEventBus& bus, const std::shared_ptr<const KTEvent>& event) override;

    void handleOMPresenceUpdatedPushUp(const OMPresenceUpdatedPushUp& push);
    void handleOMProfileUpdatedPushUp(const OMProfileUpdatedPushUp& push);
    void handleOMContactSubscriptionReceivedPushUp(const OMContactSubscriptionReceivedPushUp& push);
    void handleOMContactSubscriptionAcceptedPushUp(const OMContactSubscriptionAcceptedPushUp& push);
    void handleOMAvatarUpdatedPushUp(const OMAvatarUpdatedPushUp& push);
    // The contacts take the pushed group's id, also when the group is not cached.
    void handleOMOwnContactGroupChangedPushUp(const OMOwnContactGroupChangedPushUp& push);
    void handleOMOwnContactRemovedPushUp(const OMOwnContactRemovedPushUp& push);
    void handleOMUserRegisteredPushUp(const OMUserRegisteredPushUp& push);
    void handleOMOwnContactSubscriptionAcceptedPushUp(
        const OMOwnContactSubscriptionAcceptedPushUp& push);
    void handleOMOwnContactSubscriptionDeclinedPushUp(
        const OMOwnContactSubscriptionDeclinedPushUp& push);
    void handleOMContactsAddedPushUp(const OMContactsAddedPushUp& push);
    void handleOMContactsMatchedPushUp(const OMContactsMatchedPushUp& push);
    void handleOMExternalContactRegisteredPushUp(const OMExternalContactRegisteredPushUp& push);
    void handleOMContactsSyncInProgressPushUp(const OMContactsSyncInProgressPushUp& push);
    void handleOMContactsSuggestionPushUp(const OMContactsSuggestionPushUp& push);
    // The pushed list replaces the loaded favourites, resolved as the load does.
    void handleOMFavoritesUpdatedPushUp(const OMFavoritesUpdatedPushUp& push);
    void handleOMOwnExternalInvitationsSentPushUp(const OMOwnExternalInvitationsSentPushUp& push);

    // Stores the contact unless it is none.
    void doAddContact(const std::shared_ptr<Contact>& contact);
    static std::int32_t getFromStatus(std::int32_t presenceStatus);

    // Asks the server to move each stored contact of `group` to the default group.
    static void moveContactsToDefaultGroup(ContactRepository& contacts, const Group& group,
                                           const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::shared_ptr<ContactRepository> contactRepository;
    std::shared_ptr<GroupRepository> groupRepository;
    std::shared_ptr<FavoriteRepository> favoriteRepository;
    std::shared_ptr<ContactEventRepository> contactEventRepository;
    std::shared_ptr<AddressBookRepository> addressBookRepository;
    platform::di::Factory<Contact> contactFactory;
    platform::di::Factory<Profile> profileFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;
    platform::di::Factory<ReceivedContactEvent> receivedEventFactory;
    platform::di::Factory<RequestedInAppContactEvent> requestedEventFactory;
    platform::di::Factory<ExternalContactRequestedEvent> externalEventFactory;
    platform::di::Factory<ExternalContact> externalContactFactory;
    platform::di::Factory<Favorite> favoriteFactory;

  protected:
    void declarePushHandlers() override;

  private:
    std::shared_ptr<Contact> contactOfWireId(const std::string& wireId) const;
    std::shared_ptr<ContactEvent> eventOfWireId(const std::string& wireId) const;
    std::shared_ptr<Group> groupOf(const OMGroupId& groupId) const;
};
