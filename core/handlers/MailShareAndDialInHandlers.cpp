/*
 * Three handlers that each turn a request into one protocol call on a session. The mail
 * invitations file what the answer contains into two repositories, the network share only passes
 * on success or failure, and the number search copies the answer into a result. Where an answer is
 * expected, a null one means the error argument has been left to the session call and null is
 * returned.
 */
#include "core/handlers/MailShareAndDialInHandlers.h"

#include "core/connection/ConnectionErrors.h"
#include "core/connection/requests/RequestBuilder.h"
#include "core/model/ExternalInvitation.h"
#include "core/model/PstnNode.h"
#include "responses/Response.om.h"

#include <vector>

std::shared_ptr<InvitationsSentResult> SendMailInvitationsHandler::handleOnSession(
    Session& session, const SendMailInvitationsRequest& request, platform::Error* error) {
    std::vector<std::shared_ptr<const OMInvitationEmailInfo>> invitations;
    for (const auto& mail : request.mails) {
        // Null entries are skipped. If nothing remains, the request is still sent, with an empty
        // list.
        if (mail) {
            invitations.push_back(RequestBuilder::emailInvitationWithEmail(
                mail->mail, mail->idString, mail->contactNick));
        }
    }
    auto answer = session.request(
        *RequestBuilder::sendMailInvitationsWithEmails(invitations, request.customText),
        OMResponseRoot::invitationsSentResponse(), error);
    if (!answer) {
        return nullptr;
    }
    // The three lists are filed one after another, events before contacts, and each object is
    // built with the injected factories. Nothing is filed before the answer has arrived, so a
    // failed request leaves both repositories untouched.
    for (const OMExternalContactRequestedEvent& event :
         answer->externalContactRequestedEventList()) {
        contactEventRepository->addObject(ExternalContactRequestedEvent::fromProtocol(
            event, externalFactory(), externalContactFactory()));
    }
    for (const OMContactRequestedByMailEvent& event : answer->contactRequestedByMailEventList()) {
        contactEventRepository->addObject(
            RequestedByMailContactEvent::fromProtocol(event, byMailFactory()));
    }
    for (const OMContact& contact : answer->contactsList()) {
        contactRepository->addObject(
            Contact::contactWithProtocolContact(contact, contactFactory()));
    }
    // The result carries no data from the answer; being non-null is what tells success.
    return std::make_shared<InvitationsSentResult>();
}

// The session is opened here rather than by the base class, so that the clean-up can run when none
// is had. A share that fails later, on an open session, leaves the cookies alone.
void ExternalNetworkShareHandler::handleRequest(const ExternalNetworkShareRequest& request,
                                                platform::Error* error) {
    platform::Error failure;
    std::unique_ptr<Session> session =
        openHandlerSession(sessionStore.get(), HandlerSession::Main, &failure);
    if (!session) {
        cookieStore->deleteAllCookies();
        userDefaults->synchronize(nullptr);
        // A more precise error from the opening is kept; NotConnected is filled in only when there
        // was none, so the caller never gets a silent failure.
        if (!failure.isSet()) {
            failure = platform::Error(ConnectionErrorDomain, ConnectionError::NotConnected,
                                      "The main connection cannot be had");
        }
        platform::setError(error, std::move(failure));
        return;
    }
    handleOnSession(*session, request, error);
}

void ExternalNetworkShareHandler::handleOnSession(Session& session,
                                                  const ExternalNetworkShareRequest& request,
                                                  platform::Error* error) {
    session.request(*RequestBuilder::externalNetworkShare(request.externalNetwork), error);
}

std::shared_ptr<PstnPhoneNumberResult> SearchPstnPhoneNumberHandler::handleOnSession(
    Session& session, const SearchPstnPhoneNumberRequest& request, platform::Error* error) {
    auto answer = session.request(
        *RequestBuilder::searchPstnPhoneNumberWithNodeId(request.nodeId, request.level),
        OMResponseRoot::pstnPhoneNumberFoundResponse(), error);
    if (!answer) {
        return nullptr;
    }
    auto result = std::make_shared<PstnPhoneNumberResult>();
    // The nodes keep the order of the answer; an empty list gives a result without nodes, not a
    // null one.
    for (const OMNode& node : answer->nodesList()) {
        result->nodesList.push_back(PstnNode::nodeWithProtocolNode(node));
    }
    result->nodeTitle = answer->nodeTypeName();
    return result;
}
