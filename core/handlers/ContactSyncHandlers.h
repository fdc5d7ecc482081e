#pragma once

// The handlers of the contact matches, all on the main session: the address book's
// persons and an external network's contacts against the members, and the removal
// of a non-member's subscription.

#include "core/connection/sessions/Session.h"
#include "core/handlers/ContactSyncSettings.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/ExternalContact.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "core/services/WebCookieStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// Sends one external contact per person, in order, under the person's sync id, and
// answers the non-members as external contacts whose contact ids are those ids.
class AddressBookContactSyncHandler final
    : public TwoWayHandler<AddressBookContactSyncRequest, ContactSyncResult> {
  public:
    static void declareInjections(platform::di::Injections<AddressBookContactSyncHandler>& in) {
        in.inherit<TwoWayHandler<AddressBookContactSyncRequest, ContactSyncResult>>();
        in.property("settings", &AddressBookContactSyncHandler::settings);
        in.factory("externalContactFactory",
                   &AddressBookContactSyncHandler::externalContactFactory);
    }

    std::shared_ptr<ContactSyncSettings> settings;
    platform::di::Factory<ExternalContact> externalContactFactory;

  protected:
    std::shared_ptr<ContactSyncResult> handleOnSession(Session& session,
                                                       const AddressBookContactSyncRequest& request,
                                                       platform::Error* error) override;
};

// The server may ask for the user's authorisation at the network meanwhile (the
// authentication service relays it). The non-members stay the server's entries;
// the importer converts them. A failed match deletes the web cookies that the
// network's page left and writes the defaults out, so that the next page starts
// afresh.
class ExternalContactSyncHandler final
    : public TwoWayHandler<ExternalContactSyncRequest, ContactSyncResult> {
  public:
    static void declareInjections(platform::di::Injections<ExternalContactSyncHandler>& in) {
        in.inherit<TwoWayHandler<ExternalContactSyncRequest, ContactSyncResult>>();
        in.property("settings", &ExternalContactSyncHandler::settings);
        in.property("cookieStore", &ExternalContactSyncHandler::cookieStore);
        in.property("userDefaults", &ExternalContactSyncHandler::userDefaults);
    }

    std::shared_ptr<ContactSyncSettings> settings;
    std::shared_ptr<WebCookieStore> cookieStore;
    std::shared_ptr<platform::defaults::UserDefaults> userDefaults;

  protected:
    std::shared_ptr<ContactSyncResult> handleRequest(const ExternalContactSyncRequest& request,
                                                     platform::Error* error) override;
    std::shared_ptr<ContactSyncResult> handleOnSession(Session& session,
                                                       const ExternalContactSyncRequest& request,
                                                       platform::Error* error) override;
};

// Withdraws the invitation of a non-member, named by its external id and nick name.
class RemoveExternalContactSubscriptionHandler final
    : public OneWayHandler<RemoveExternalContactSubscriptionRequest> {
  protected:
    void handleOnSession(Session& session, const RemoveExternalContactSubscriptionRequest& request,
                         platform::Error* error) override;
};
