#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"

#include <memory>
#include <vector>

class ContactRepository;
class Favorite;

// The cache of the user's favourites, loaded with LoadFavoritesRequest; the load's
// handler resolves their members into the stored contacts. A failed load tells its
// callers and leaves the repository not loaded, as every repository does. The
// contact manager empties it when the main connection closes.
class FavoriteRepository final
    : public LoadingRepository<LoadFavoritesRequest, FavoritesLoadedResult> {
  public:
    std::string description() const override { return "<FavoriteRepository>"; }

    // The server pushed the user's whole list: once loaded, the cache holds these
    // instead of what it held. Before the load nothing changes, since the load
    // brings the server's list.
    void replaceFavorites(const std::vector<std::shared_ptr<Favorite>>& favorites);

    // The favourites that name stored contacts, each with those contacts in id
    // order; a favourite that names none is left out.
    static std::vector<std::shared_ptr<Favorite>> resolvedFavorites(
        std::vector<std::shared_ptr<Favorite>> favorites, ContactRepository& contacts);

  protected:
    Objects objectsOfResult(const FavoritesLoadedResult& result) const override;
};
