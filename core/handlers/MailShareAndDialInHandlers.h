#pragma once

// The handlers that reach people and numbers outside the contact list, all on the
// main session: invitations to the service by e-mail, a share on a social network,
// and one level of the tree of dial-in telephone numbers.

#include "core/connection/sessions/Session.h"
#include "core/handlers/OneWayHandler.h"
#include "core/handlers/TwoWayHandler.h"
#include "core/model/Contact.h"
#include "core/model/ContactEvent.h"
#include "core/model/ExternalContact.h"
#include "core/repositories/ContactEventRepository.h"
#include "core/repositories/ContactRepository.h"
#include "core/requests/ConferenceRequests.h"
#include "core/requests/ConferenceResults.h"
#include "core/requests/ContactRequests.h"
#include "core/requests/ContactResults.h"
#include "core/services/WebCookieStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// Invites the addresses by e-mail. The answer's events (invitations by mail, and to
// people an import found) and the members it names as contacts are filed; what the
// repositories hold already under the same identifier stays as it is.
class SendMailInvitationsHandler final
    : public TwoWayHandler<SendMailInvitationsRequest, InvitationsSentResult> {
  public:
    using Base = TwoWayHandler<SendMailInvitationsRequest, InvitationsSentResult>;

    static void declareInjections(platform::di::Injections<SendMailInvitationsHandler>& in) {
        in.inherit<Base>();
        in.property("contactEventRepository", &SendMailInvitationsHandler::contactEventRepository);
        in.property("contactRepository", &SendMailInvitationsHandler::contactRepository);
        in.factory("contactFactory", &SendMailInvitationsHandler::contactFactory);
        in.factory("byMailFactory", &SendMailInvitationsHandler::byMailFactory);
        in.factory("externalFactory", &SendMailInvitationsHandler::externalFactory);
        in.factory("externalContactFactory", &SendMailInvitationsHandler::externalContactFactory);
    }

    std::shared_ptr<ContactEventRepository> contactEventRepository;
    std::shared_ptr<ContactRepository> contactRepository;
    platform::di::Factory<Contact> contactFactory;
    platform::di::Factory<RequestedByMailContactEvent> byMailFactory;
    platform::di::Factory<ExternalContactRequestedEvent> externalFactory;
    platform::di::Factory<ExternalContact> externalContactFactory;

  protected:
    std::shared_ptr<InvitationsSentResult> handleOnSession(
        Session& session, const SendMailInvitationsRequest& request,
        platform::Error* error) override;
};

// Shares the service on a social network. When the main session cannot be had, the
// web cookies the network's log-in page left are deleted and the defaults written
// out before the failure is told, so that the next page starts afresh.
class ExternalNetworkShareHandler final : public OneWayHandler<ExternalNetworkShareRequest> {
  public:
    static void declareInjections(platform::di::Injections<ExternalNetworkShareHandler>& in) {
        in.inherit<OneWayHandler<ExternalNetworkShareRequest>>();
        in.property("cookieStore", &ExternalNetworkShareHandler::cookieStore);
        in.property("userDefaults", &ExternalNetworkShareHandler::userDefaults);
    }

    std::shared_ptr<WebCookieStore> cookieStore;
    std::shared_ptr<platform::defaults::UserDefaults> userDefaults;

  protected:
    void handleRequest(const ExternalNetworkShareRequest& request, platform::Error* error) override;
    void handleOnSession(Session& session, const ExternalNetworkShareRequest& request,
                         platform::Error* error) override;
};

// The children of one node of the dial-in tree (the top level for an empty id), and
// the name of their level.
class SearchPstnPhoneNumberHandler final
    : public TwoWayHandler<SearchPstnPhoneNumberRequest, PstnPhoneNumberResult> {
  protected:
    std::shared_ptr<PstnPhoneNumberResult> handleOnSession(
        Session& session, const SearchPstnPhoneNumberRequest& request,
        platform::Error* error) override;
};
