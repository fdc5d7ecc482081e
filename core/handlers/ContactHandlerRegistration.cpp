#include "core/handlers/ActivityHandlers.h"
#include "core/handlers/ContactHandlers.h"
#include "core/handlers/ContactSearchHandlers.h"
#include "core/handlers/ContactSyncHandlers.h"
#include "core/handlers/ContactSyncSettings.h"
#include "core/handlers/EventAndBadgeHandlers.h"
#include "core/handlers/HandlerRegistration.h"

void registerContactHandlerClasses(platform::di::Container& container) {
    // Contacts and contact requests, the member search, contact events, favourites.
    container.registerClasses<LoadContactsHandler, AddContactHandler, RemoveContactHandler,
                              AcceptContactHandler, DeclineContactHandler, CancelInvitationHandler,
                              UpdateContactProfileHandler, ChangeContactGroupHandler>();
    container.registerClasses<SearchContactsHandler, SearchContactByMailHandler,
                              LoadContactEventsHandler, LoadFavoritesHandler>();
    // The conference history, the feed events and the unread counters.
    container.registerClasses<LoadActivitiesHandler, ClearActivitiesHandler>();
    container.registerClasses<LoadEventsHandler, ClearEventsHandler, LoadBadgesHandler>();
    // The matches of the address book and of the social networks.
    container.registerClasses<AddressBookContactSyncHandler, ExternalContactSyncHandler,
                              RemoveExternalContactSubscriptionHandler>();
    container.registerClass<ContactSyncSettings>(platform::di::Scope::Shared);
}
