#pragma once

// The handlers of contacts and contact requests, all on the main session: the
// load, adding a member, removing a contact, accepting and declining a received
// request, withdrawing a sent one, moving a contact to a group and the update of
// a contact's profile. Contacts and contact events change on the main thread,
// where screens read them, and only once the server has accepted the request.

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Contact.h"
#include "core/model/ContactEvent.h"
#include "core/model/ShortProfile.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "core/requests/ProfileRequests.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// One contact per contact of the answer, in its order, with its group.
class LoadContactsHandler final : public TwoWayHandler<LoadContactsRequest, ContactsLoadedResult> {
  public:
    static void declareInjections(platform::di::Injections<LoadContactsHandler>& in) {
        in.inherit<TwoWayHandler<LoadContactsRequest, ContactsLoadedResult>>();
        in.factory("contactFactory", &LoadContactsHandler::contactFactory);
    }

    platform::di::Factory<Contact> contactFactory;

  protected:
    std::shared_ptr<ContactsLoadedResult> handleOnSession(Session& session,
                                                          const LoadContactsRequest& request,
                                                          platform::Error* error) override;
};

// Asks a member to become a contact. By the answered group: a request sent in the
// application (2) stores a pending requested event, the default group (0) or a
// user group (5) stores the contact, any other kind stores nothing. The caller
// gets the contact in every case.
class AddContactHandler final : public TwoWayHandler<AddContactRequest, ContactResult> {
  public:
    static void declareInjections(platform::di::Injections<AddContactHandler>& in) {
        in.inherit<TwoWayHandler<AddContactRequest, ContactResult>>();
        in.property("contactRepository", &AddContactHandler::contactRepository);
        in.property("contactEventRepository", &AddContactHandler::contactEventRepository);
        in.factory("contactFactory", &AddContactHandler::contactFactory);
        in.factory("shortProfileFactory", &AddContactHandler::shortProfileFactory);
        in.factory("requestedEventFactory", &AddContactHandler::requestedEventFactory);
    }

    std::shared_ptr<ContactRepository> contactRepository;
    std::shared_ptr<ContactEventRepository> contactEventRepository;
    platform::di::Factory<Contact> contactFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;
    platform::di::Factory<RequestedInAppContactEvent> requestedEventFactory;

  protected:
    std::shared_ptr<ContactResult> handleOnSession(Session& session,
                                                   const AddContactRequest& request,
                                                   platform::Error* error) override;
};

// The contact leaves the list once the server has acknowledged the removal: a
// refused or unanswered removal leaves it where the server still has it, and the
// caller hears the error.
class RemoveContactHandler final : public OneWayHandler<RemoveContactRequest> {
  public:
    static void declareInjections(platform::di::Injections<RemoveContactHandler>& in) {
        in.inherit<OneWayHandler<RemoveContactRequest>>();
        in.property("contactRepository", &RemoveContactHandler::contactRepository);
    }

    std::shared_ptr<ContactRepository> contactRepository;

  protected:
    void handleOnSession(Session& session, const RemoveContactRequest& request,
                         platform::Error* error) override;
};

// The asker becomes a contact (stored once accepted) and the request's event, when
// it has one, is marked accepted.
class AcceptContactHandler final : public TwoWayHandler<AcceptContactRequest, ContactResult> {
  public:
    static void declareInjections(platform::di::Injections<AcceptContactHandler>& in) {
        in.inherit<TwoWayHandler<AcceptContactRequest, ContactResult>>();
        in.property("contactRepository", &AcceptContactHandler::contactRepository);
        in.factory("contactFactory", &AcceptContactHandler::contactFactory);
    }

    std::shared_ptr<ContactRepository> contactRepository;
    platform::di::Factory<Contact> contactFactory;

  protected:
    std::shared_ptr<ContactResult> handleOnSession(Session& session,
                                                   const AcceptContactRequest& request,
                                                   platform::Error* error) override;
};

// Once acknowledged, the request's event is marked declined.
class DeclineContactHandler final : public OneWayHandler<DeclineContactRequest> {
  protected:
    void handleOnSession(Session& session, const DeclineContactRequest& request,
                         platform::Error* error) override;
};

// Withdraws a request the user sent: the same protocol request as a removal,
// without a local deletion.
class CancelInvitationHandler final : public OneWayHandler<CancelInvitationRequest> {
  protected:
    void handleOnSession(Session& session, const CancelInvitationRequest& request,
                         platform::Error* error) override;
};

// The five fields of a contact's profile that the user may name differently.
class UpdateContactProfileHandler final : public OneWayHandler<UpdateContactProfileRequest> {
  protected:
    void handleOnSession(Session& session, const UpdateContactProfileRequest& request,
                         platform::Error* error) override;
};

// Once acknowledged, the contact is in the wanted group.
class ChangeContactGroupHandler final : public OneWayHandler<ChangeContactGroupRequest> {
  protected:
    void handleOnSession(Session& session, const ChangeContactGroupRequest& request,
                         platform::Error* error) override;
};
