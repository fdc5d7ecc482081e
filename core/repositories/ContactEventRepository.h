#pragma once

#include "core/repositories/BaseRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"

#include <array>
#include <memory>
#include <string_view>

class ContactEvent;

// The cache of the contact events, under the other member's user id text (an
// address or an external id for invitations of non-members), loaded all at once.
// The load's lists are added key by key in the order of kLoadKeys, and the cache
// keeps the first event of an identifier: for one member an accepted request wins
// over a received one, and a received one over a sent one. The event manager
// empties it when the main connection closes.
class ContactEventRepository final
    : public LoadingRepository<LoadContactEventsRequest, ContactEventsLoadedResult> {
  public:
    static constexpr std::string_view kEventsAccepted = "EVENTS_ACCEPTED";
    static constexpr std::string_view kEventsInvitation = "EVENTS_INVITATION";
    static constexpr std::string_view kEventsRequested = "EVENTS_REQUESTED";
    static constexpr std::string_view kEventsRequestedByMail = "REQUESTED_BY_MAIL";
    static constexpr std::string_view kEventsExternalContactRequested = "EXTERNAL_REQUESTED";
    static constexpr std::array<std::string_view, 5> kLoadKeys = {
        kEventsAccepted, kEventsInvitation, kEventsRequested, kEventsRequestedByMail,
        kEventsExternalContactRequested};

    std::string description() const override { return "<ContactEventRepository>"; }

    // The cached event of that identifier; none when absent.
    std::shared_ptr<ContactEvent> eventWithId(const KTIdentifierValue& identifier);

  protected:
    Objects objectsOfResult(const ContactEventsLoadedResult& result) const override;
};
