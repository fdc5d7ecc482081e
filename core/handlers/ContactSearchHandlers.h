#pragma once

// The handlers of queries about people, on the main session: the member searches
// by name and by e-mail address, the load of the contact events and the load of the favourites.

#include "core/connection/sessions/Session.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/ContactEvent.h"
#include "core/model/ExternalContact.h"
#include "core/model/Favorite.h"
#include "core/model/PaginatedSearch.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>
#include <string>

// One page of members whose name matches, 5 to a page whatever size was asked.
// The members found are strangers: they stay out of the profile repository, which
// holds the user's own profile alone.
class SearchContactsHandler final
    : public TwoWayHandler<SearchContactsRequest, SearchContactsResult> {
  public:
    static void declareInjections(platform::di::Injections<SearchContactsHandler>& in) {
        in.inherit<TwoWayHandler<SearchContactsRequest, SearchContactsResult>>();
        in.factory("searchFactory", &SearchContactsHandler::searchFactory);
        in.factory("shortProfileFactory", &SearchContactsHandler::shortProfileFactory);
    }

    platform::di::Factory<PaginatedSearch> searchFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    std::shared_ptr<SearchContactsResult> handleOnSession(Session& session,
                                                          const SearchContactsRequest& request,
                                                          platform::Error* error) override;
};

// The member whose login is the address, or an empty profile when none is. Like
// the search by name, the member found stays out of the profile repository.
class SearchContactByMailHandler final
    : public TwoWayHandler<SearchContactByMailRequest, SearchContactResult> {
  public:
    static void declareInjections(platform::di::Injections<SearchContactByMailHandler>& in) {
        in.inherit<TwoWayHandler<SearchContactByMailRequest, SearchContactResult>>();
        in.factory("shortProfileFactory", &SearchContactByMailHandler::shortProfileFactory);
    }

    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    std::shared_ptr<SearchContactResult> handleOnSession(Session& session,
                                                         const SearchContactByMailRequest& request,
                                                         platform::Error* error) override;
};

// The contact events, one list per kind under its key.
class LoadContactEventsHandler final
    : public TwoWayHandler<LoadContactEventsRequest, ContactEventsLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadContactEventsHandler>& in) {
        in.inherit<TwoWayHandler<LoadContactEventsRequest, ContactEventsLoadedResult>>();
        in.factory("receivedFactory", &LoadContactEventsHandler::receivedFactory);
        in.factory("requestedFactory", &LoadContactEventsHandler::requestedFactory);
        in.factory("byMailFactory", &LoadContactEventsHandler::byMailFactory);
        in.factory("externalFactory", &LoadContactEventsHandler::externalFactory);
        in.factory("externalContactFactory", &LoadContactEventsHandler::externalContactFactory);
        in.factory("shortProfileFactory", &LoadContactEventsHandler::shortProfileFactory);
    }

    static std::string keyStringEventsAccepted() {
        return std::string(ContactEventRepository::kEventsAccepted);
    }
    static std::string keyStringEventsInvitation() {
        return std::string(ContactEventRepository::kEventsInvitation);
    }
    static std::string keyStringEventsRequested() {
        return std::string(ContactEventRepository::kEventsRequested);
    }
    static std::string keyStringEventsRequestedByMail() {
        return std::string(ContactEventRepository::kEventsRequestedByMail);
    }
    static std::string keyStringEventsExternalContactRequested() {
        return std::string(ContactEventRepository::kEventsExternalContactRequested);
    }

    platform::di::Factory<ReceivedContactEvent> receivedFactory;
    platform::di::Factory<RequestedInAppContactEvent> requestedFactory;
    platform::di::Factory<RequestedByMailContactEvent> byMailFactory;
    platform::di::Factory<ExternalContactRequestedEvent> externalFactory;
    platform::di::Factory<ExternalContact> externalContactFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;

  protected:
    std::shared_ptr<ContactEventsLoadedResult> handleOnSession(
        Session& session, const LoadContactEventsRequest& request, platform::Error* error) override;
};

// The favourites that name stored contacts, with those contacts.
class LoadFavoritesHandler final
    : public TwoWayHandler<LoadFavoritesRequest, FavoritesLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadFavoritesHandler>& in) {
        in.inherit<TwoWayHandler<LoadFavoritesRequest, FavoritesLoadedResult>>();
        in.property("contactRepository", &LoadFavoritesHandler::contactRepository);
        in.factory("favoriteFactory", &LoadFavoritesHandler::favoriteFactory);
    }

    std::shared_ptr<ContactRepository> contactRepository;
    platform::di::Factory<Favorite> favoriteFactory;

  protected:
    std::shared_ptr<FavoritesLoadedResult> handleOnSession(Session& session,
                                                           const LoadFavoritesRequest& request,
                                                           platform::Error* error) override;
};
