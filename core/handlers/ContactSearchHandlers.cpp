/*
 * Asks the server about people and builds result objects from the answers, without storing them in
 * a repository. A failed request gives nullptr, while an answer that found nothing still gives a
 * result, so callers can tell the two apart. Protocol entries become model objects through the
 * injected factories. Favourites take one more step, in which they are matched with the contacts
 * in the repository.
 */
#include "core/handlers/ContactSearchHandlers.h"

#include "core/connection/requests/RequestBuilder.h"
#include "core/repositories/FavoriteRepository.h"
#include "responses/Response.pb.h"

namespace {

// Turns one protocol list into one list of base pointers by calling `make` on each entry, in
// order. The closures passed in reach the handler's factories through `this`, which holds because
// they run before this function returns.
template <typename Event, typename List, typename Make>
std::vector<std::shared_ptr<ContactEvent>> eventsOf(const List& list, Make make) {
    std::vector<std::shared_ptr<ContactEvent>> events;
    for (const auto& entry : list) {
        events.push_back(make(entry));
    }
    return events;
}

}  // namespace

std::shared_ptr<SearchContactsResult> SearchContactsHandler::handleOnSession(
    Session& session, const SearchContactsRequest& request, platform::Error* error) {
    auto answer = session.request(
        *RequestBuilder::searchContacts(request.fullName, request.pageCount, request.pageSize),
        OMResponseRoot::contactsFoundResponse(), error);
    if (!answer) {
        return nullptr;
    }
    std::shared_ptr<PaginatedSearch> search = searchFactory();
    // The total is the server's figure, not the number of profiles collected below, so the two may
    // differ.
    search->totalCount = answer->totalCount();
    // Records the fixed page size and not the one asked for: a request with pageSize 20 still
    // leaves kPageSize here.
    search->pageSize = PaginatedSearch::kPageSize;
    for (const OMShortProfile& found : answer->contactsList()) {
        search->profiles.push_back(
            ShortProfile::shortProfileFromProtocolShortProfile(found, shortProfileFactory()));
    }
    search->fullName = request.fullName;
    // One more than the page number sent: a request with pageCount 0 leaves currentPage at 1, and
    // one with 2 leaves it at 3.
    search->currentPage = request.pageCount + 1;
    auto result = std::make_shared<SearchContactsResult>();
    result->paginatedSearch = search;
    return result;
}

std::shared_ptr<SearchContactResult> SearchContactByMailHandler::handleOnSession(
    Session& session, const SearchContactByMailRequest& request, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::searchByMail(request.mail),
                                  OMResponseRoot::contactByLoginFoundResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<SearchContactResult>();
    // Without a match `user` is a new profile from the factory, so a caller has to look at the
    // profile's content, and not for a null result, to learn that nobody was found.
    result->user = answer->hasContact() ? ShortProfile::shortProfileFromProtocolShortProfile(
                                              answer->contact(), shortProfileFactory())
                                        : shortProfileFactory();
    return result;
}

std::shared_ptr<ContactEventsLoadedResult> LoadContactEventsHandler::handleOnSession(
    Session& session, const LoadContactEventsRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadContactEvents(),
                                  OMResponseRoot::contactEventsLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<ContactEventsLoadedResult>();
    // All five keys get a list, empty when the answer has no events of that kind, so readers of a
    // result need not handle an absent key.
    result->events[keyStringEventsAccepted()] = eventsOf<ReceivedContactEvent>(
        answer->contactAcceptedEventList(), [this](const OMContactAcceptedEvent& entry) {
            return ReceivedContactEvent::fromAcceptedProtocol(entry, receivedFactory(),
                                                              shortProfileFactory());
        });
    result->events[keyStringEventsInvitation()] = eventsOf<ReceivedContactEvent>(
        answer->contactInvitationEventList(), [this](const OMContactInvitedEvent& entry) {
            return ReceivedContactEvent::fromInvitationProtocol(entry, receivedFactory(),
                                                                shortProfileFactory());
        });
    result->events[keyStringEventsRequested()] = eventsOf<RequestedInAppContactEvent>(
        answer->contactRequestedEventList(), [this](const OMContactRequestedEvent& entry) {
            return RequestedInAppContactEvent::fromProtocol(entry, requestedFactory(),
                                                            shortProfileFactory());
        });
    result->events[keyStringEventsRequestedByMail()] = eventsOf<RequestedByMailContactEvent>(
        answer->contactRequestedByMailEventList(),
        [this](const OMContactRequestedByMailEvent& entry) {
            return RequestedByMailContactEvent::fromProtocol(entry, byMailFactory());
        });
    result->events[keyStringEventsExternalContactRequested()] =
        eventsOf<ExternalContactRequestedEvent>(
            answer->externalContactRequestedEventList(),
            [this](const OMExternalContactRequestedEvent& entry) {
                return ExternalContactRequestedEvent::fromProtocol(entry, externalFactory(),
                                                                   externalContactFactory());
            });
    return result;
}

std::shared_ptr<FavoritesLoadedResult> LoadFavoritesHandler::handleOnSession(
    Session& session, const LoadFavoritesRequest& /*request*/, platform::Error* error) {
    auto answer = session.request(*RequestBuilder::loadFavorites(),
                                  OMResponseRoot::favoritesLoadedResponse(), error);
    if (!answer) {
        return nullptr;
    }
    std::vector<std::shared_ptr<Favorite>> favorites;
    for (const OMFavorite& favorite : answer->favoritesList()) {
        favorites.push_back(Favorite::favoriteWithProtocolFavorite(favorite, favoriteFactory()));
    }
    auto result = std::make_shared<FavoritesLoadedResult>();
    // Matching uses the repository as it is now, so which contacts are stored by this point
    // decides the outcome. The list is moved in and must not be read afterwards.
    result->favorites =
        FavoriteRepository::resolvedFavorites(std::move(favorites), *contactRepository);
    return result;
}
