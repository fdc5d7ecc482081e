#pragma once

#include "core/repositories/ContactRepository.h"
#include "core/repositories/FavoriteRepository.h"
#include "core/services/MessagingService.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTCacheObjectDelegate.h"
#include "toolkit/KTGUID.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AddressBookPerson;
class Contact;
class ExternalInvitation;
class Favorite;
class Group;

// What screens and importers call for contacts: the cached contacts and
// favourites, adding a member, searching members, their profiles, matching an
// external network and inviting non-members.
//
// The service does not follow the group deletions itself: the contact manager,
// one shared instance, moves the contacts of a deleted group, so that each move
// goes once however many services live.
class ContactService : public MessagingService,
                       public std::enable_shared_from_this<ContactService> {
  public:
    using Contacts = std::vector<std::shared_ptr<Contact>>;
    using Favorites = std::vector<std::shared_ptr<Favorite>>;

    static void declareInjections(platform::di::Injections<ContactService>& in) {
        in.inherit<MessagingService>();
        in.property("contactRepository", &ContactService::contactRepository);
        in.property("favoriteRepository", &ContactService::favoriteRepository);
    }

    // The cached contacts when loaded; otherwise none, and `delegate` later hears
    // the ContactsLoadedResult (type "LoadContacts") or the failure.
    std::optional<Contacts> loadContacts(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    std::optional<Contacts> loadAsyncContacts(
        const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The same for the favourites (type "LoadFavorites").
    std::optional<Favorites> loadFavorites(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    std::shared_ptr<Contact> contactWithId(const std::string& identifier);
    // Whether a contact of that user id is stored outside the deleted group.
    bool isFriendWithUser(const KTGUID& userId);

    void registerContactsDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterContactsDelegate(const KTCacheObjectDelegate* observer);
    void registerFavoritesDelegate(const std::weak_ptr<KTCacheObjectDelegate>& observer);
    void unregisterFavoritesDelegate(const KTCacheObjectDelegate* observer);

    // A ContactResult: the member, stored or with a pending request by the answer.
    KTRequestIdentifier addContact(const KTGUID& userId,
                                   const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // A SearchContactResult: the member whose login is `mail`, or an empty profile.
    KTRequestIdentifier searchByMail(const std::string& mail,
                                     const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The first page, of 5; a SearchContactsResult.
    KTRequestIdentifier searchByFullname(const std::string& text,
                                         const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The profiles of the users of those id texts, in one request; the handler
    // sets each on its stored contact.
    void loadProfiles(const std::vector<std::string>& identifiers,
                      const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Each stored contact of `group` is asked to move to the default group.
    void moveContactsInDefaultgroupFromGroup(const Group& group,
                                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Matches the persons against the members, with their sync ids; a
    // ContactSyncResult whose non-members carry those ids as contact ids.
    KTRequestIdentifier syncContactsWithAddressBook(
        const std::vector<std::shared_ptr<AddressBookPerson>>& persons,
        const std::string& countryCode, const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    KTRequestIdentifier syncContactsWithExternalNetwork(
        std::int32_t externalNetwork, const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void sendMailInvitations(const std::vector<std::shared_ptr<ExternalInvitation>>& mails,
                             const std::string& customText,
                             const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void sendSmsInvitations(const std::vector<std::shared_ptr<ExternalInvitation>>& phones,
                            const std::string& countryCode,
                            const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // Loads the contacts, and then their profiles.
    void preloadData() override;

    // As its own delegate: a finished contact load asks for the contacts'
    // profiles; everything else is ignored.
    void requestWithIdDidSucceedWithResult(const KTRequestIdentifier& identifier,
                                           const std::any& result) override;

    std::shared_ptr<ContactRepository> contactRepository;
    std::shared_ptr<FavoriteRepository> favoriteRepository;

  private:
    std::weak_ptr<KTAsyncRequestDelegate> self();
};
