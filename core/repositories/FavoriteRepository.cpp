/*
 * Feeds loaded and pushed favourites to the cache, and links favourites to their stored contacts.
 * The linking is static: it reads the contact repository and leaves the favourites cache alone.
 */
#include "core/repositories/FavoriteRepository.h"

#include "core/model/Contact.h"
#include "core/model/Favorite.h"
#include "core/repositories/ContactRepository.h"

KTCacheConnector::Objects FavoriteRepository::objectsOfResult(
    const FavoritesLoadedResult& result) const {
    return Objects(result.favorites.begin(), result.favorites.end());
}

void FavoriteRepository::replaceFavorites(const std::vector<std::shared_ptr<Favorite>>& favorites) {
    if (!isLoaded()) {
        return;
    }
    // Clearing first also drops favourites that the pushed list no longer names; adding alone
    // would leave them cached.
    deleteObjects(getAllObjects());
    addObjects(Objects(favorites.begin(), favorites.end()));
}

std::vector<std::shared_ptr<Favorite>> FavoriteRepository::resolvedFavorites(
    std::vector<std::shared_ptr<Favorite>> favorites, ContactRepository& contacts) {
    std::vector<std::shared_ptr<Favorite>> kept;
    for (auto& favorite : favorites) {
        ContactList members;
        for (const std::string& id : favorite->contactIds()) {
            if (auto contact = contacts.contactWithId(id)) {
                members.push_back(std::move(contact));
            }
        }
        // With ids a and b and only b stored, members holds b alone; with neither stored, the
        // favourite is dropped.
        if (!members.empty()) {
            favorite->setContacts(std::move(members));
            kept.push_back(std::move(favorite));
        }
    }
    return kept;
}
