// The imports of the social networks against the stand-in: the demand for the
// network's authorisation relayed to the screen, the token that lets the server
// answer, cancellations and failures; and the removal of a non-member's
// subscription.
#include "core/connection/requests/RequestExecutor.h"
#include "core/requests/ContactRequests.h"
#include "core/services/FacebookContactImporter.h"
#include "core/services/GoogleContactImporter.h"
#include "tests/core/importers/ImportFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ombrel::testing {
namespace {

constexpr const char* kNetworkToken = "network-access-token";

class SocialImportTest : public ImportFixture {
  protected:
    // As the network's page does once the user logged in there.
    static void sendToken(SocialContactImporter& importer) {
        platform::Error error;
        // Uses the importer's own service and redirect address, so the token travels the way a
        // real page's would.
        importer.authenticationService->sendExternalAccessToken(
            kNetworkToken, importer.authenticationService->redirectUri(), &error);
        EXPECT_FALSE(error.isSet()) << error.description;
    }

    // A delegate whose page answers every demand with the token.
    std::shared_ptr<RecordingImporterDelegate> answering(SocialContactImporter& importer) {
        auto delegate = std::make_shared<RecordingImporterDelegate>();
        // Holds the importer by reference, so the importer has to live as long as the delegate may
        // be asked.
        delegate->onAuthentication = [&importer](const std::string&) { sendToken(importer); };
        return delegate;
    }

    // Keeps the order of the list, so a test can compare order and names at once.
    static std::vector<std::string> nickNames(const ContactImporter::ExternalContacts& contacts) {
        std::vector<std::string> names;
        for (const auto& contact : contacts) {
            names.push_back(contact->nickName());
        }
        return names;
    }

    // Reads the file on disk, not the defaults in memory, so a value shows only once it has been
    // written. A file that cannot be opened gives an empty text.
    std::string defaultsFile() const {
        std::ifstream file(folder() / "config" / "defaults.json");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static ombrel::server::RequestAction action(ombrel::server::RequestAction::Kind kind) {
        ombrel::server::RequestAction scripted;
        scripted.kind = kind;
        // Limits the script to a single request.
        scripted.times = 1;
        return scripted;
    }
};

TEST_F(SocialImportTest, GoogleAsksForAuthenticationAndGetsTheNonMembersAsExternalContacts) {
    auto importer = object<GoogleContactImporter>();
    auto delegate = answering(*importer);
    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("result") == 1; }));
    // The demand for authentication falls between begin and result: the match is held open until
    // the token arrives.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "authentication", "result"}));

    // The page's parameters, percent-encoded, and the token on the same connection.
    EXPECT_NE(delegate->params[0].find("redirect_uri=https%3A%2F%2F127.0.0.1%2Fcontacts%2Fimport"),
              std::string::npos);
    // The parameters carry the redirect address percent-encoded, as a query needs it, while the
    // token request below has it in plain form.
    EXPECT_NE(delegate->params[0].find("client_id=stand-in-contacts"), std::string::npos);
    EXPECT_EQ(importer->params(), delegate->params[0]);
    auto syncs =
        server().journal().entriesOfKind(OMRequestRoot::kExternalContactSyncRequestFieldNumber);
    auto tokens =
        server().journal().entriesOfKind(OMRequestRoot::kSendExternalAccessTokenRequestFieldNumber);
    // One request of each kind: the token lets the waiting match be answered, and the match is not
    // sent a second time.
    ASSERT_EQ(syncs.size(), 1U);
    ASSERT_EQ(tokens.size(), 1U);
    // The token went out on the connection the match was sent on, so the server can tie the two
    // together.
    EXPECT_EQ(syncs[0].connectionId, tokens[0].connectionId);
    EXPECT_EQ(syncs[0]
                  .request.GetExtension(OMRequestRoot::external_contact_sync_request)
                  .external_network(),
              OM_EXTERNAL_NETWORK_GOOGLE);
    const auto& token =
        tokens[0].request.GetExtension(OMRequestRoot::send_external_access_token_request);
    EXPECT_EQ(token.access_token(), kNetworkToken);
    EXPECT_EQ(token.redirect_uri(), "https://127.0.0.1/contacts/import");

    const auto& result = delegate->results[0];
    EXPECT_EQ(result->nonOmbrelContactsCount, 2);
    ASSERT_EQ(result->nonOmbrelContactsList.size(), 2U);
    // The list's elements are variants; get_if gives null when another type is held, and the check
    // below stops the test before the pointer is used.
    auto carol = std::get_if<std::shared_ptr<ExternalContact>>(&result->nonOmbrelContactsList[0]);
    ASSERT_TRUE(carol);
    EXPECT_EQ((*carol)->nickName(), "Carol Network");
    EXPECT_EQ((*carol)->mails(), TextList{"carol@network.example"});
    EXPECT_EQ(nickNames(importer->nonMatchedContacts().value()),
              (std::vector<std::string>{"Carol Network", "Dave Network"}));
    // True here because the answer named two non-members; the next test has the counterpart.
    EXPECT_TRUE(importer->canInvite());
    // The member of the network became a contact through the pushes.
    EXPECT_TRUE(
        runUntil([&] { return contactRepository->contactWithId(std::string(kBobId)) != nullptr; }));
}

TEST_F(SocialImportTest, AnAnswerWithoutNonMembersLeavesNobodyToInviteAndKeepsTheEarlierList) {
    auto importer = object<GoogleContactImporter>();
    auto delegate = answering(*importer);
    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("result") == 1; }));

    // Scripted only after the first import has ended, so that one fills the list and the second
    // gets an answer without non-members.
    server().script().set(OMRequestRoot::kExternalContactSyncRequestFieldNumber,
                          action(ombrel::server::RequestAction::Kind::Bare));
    importer->launchImportWithDelegate(delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->count("result") == 2; }));
    EXPECT_EQ(delegate->results[1]->nonOmbrelContactsCount, 0);
    // The list still holds Carol and Dave from the first import, so a list with entries does not
    // mean that there is somebody to invite; canInvite follows the latest answer.
    EXPECT_FALSE(importer->canInvite());
    EXPECT_EQ(nickNames(importer->nonMatchedContacts().value()),
              (std::vector<std::string>{"Carol Network", "Dave Network"}));
}

TEST_F(SocialImportTest, AfterCancelImportFacebookTellsNeitherResultNorError) {
    auto importer = object<FacebookContactImporter>();
    auto delegate = std::make_shared<RecordingImporterDelegate>();
    // The order matters: the import is cancelled first and the token sent after it, so the
    // server's answer reaches an importer that is already cancelled.
    delegate->onAuthentication = [&](const std::string&) {
        // The screen closes the page; the server still answers, later.
        importer->cancelImport();
        sendToken(*importer);
    };
    importer->launchImportWithDelegate(delegate);
    // The delegate will hear nothing more, so bob's arrival among the contacts serves as the sign
    // that the server did carry out the match.
    ASSERT_TRUE(
        runUntil([&] { return contactRepository->contactWithId(std::string(kBobId)) != nullptr; }));
    // Gives a late result or error the time to show up before the calls are compared.
    runFor(std::chrono::milliseconds(300));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "authentication"}));
    // Stays set after the answer has come.
    EXPECT_TRUE(importer->isCanceled());
    EXPECT_EQ(server()
                  .journal()
                  .entriesOfKind(OMRequestRoot::kExternalContactSyncRequestFieldNumber)[0]
                  .request.GetExtension(OMRequestRoot::external_contact_sync_request)
                  .external_network(),
              OM_EXTERNAL_NETWORK_FACEBOOK);
}

TEST_F(SocialImportTest, AFailedAuthenticationIsACancellationOnlyWithoutAnError) {
    struct Case {
        const char* name;
        platform::Error error;
        std::vector<std::string> calls;
    };
    // Both cases cancel the import; they differ in what the screen hears. A default error counts
    // as none and brings the cancel call, while a set one brings neither cancel nor error.
    const std::vector<Case> cases = {
        {"without error", platform::Error(), {"begin", "authentication", "cancel"}},
        {"with error",
         platform::Error("ExternalLoginDomain", 7, "refused"),
         {"begin", "authentication"}},
    };
    for (const Case& failure : cases) {
        SCOPED_TRACE(failure.name);
        auto importer = object<GoogleContactImporter>();
        auto delegate = std::make_shared<RecordingImporterDelegate>();
        // Reports the failure from inside the demand, as the network's page would while it is
        // open.
        delegate->onAuthentication = [&](const std::string&) {
            auto service = importer->authenticationService;
            service->authenticatorDidFailedAuthenticationWithError(*service->googleAuthenticator,
                                                                   failure.error);
            // The answer the token still brings is ignored.
            sendToken(*importer);
        };
        // The server's journal runs on through both rounds, so each compares with the number it
        // started from.
        const std::size_t before =
            server()
                .journal()
                .entriesOfKind(OMRequestRoot::kExternalContactSyncRequestFieldNumber)
                .size();
        importer->launchImportWithDelegate(delegate);
        ASSERT_TRUE(runUntil([&] { return delegate->count("authentication") == 1; }));
        // Long enough for an ignored answer to arrive, and well below the 1500 ms after which an
        // unanswered match would end in an error.
        runFor(std::chrono::milliseconds(400));
        EXPECT_EQ(delegate->calls, failure.calls);
        EXPECT_TRUE(importer->isCanceled());
        // One more than before: the failed authentication does not make the importer ask again.
        EXPECT_EQ(server()
                      .journal()
                      .entriesOfKind(OMRequestRoot::kExternalContactSyncRequestFieldNumber)
                      .size(),
                  before + 1);
    }
}

TEST_F(SocialImportTest, AFailedNetworkMatchEmptiesTheCookiesAndWritesTheDefaults) {
    // Sets a value that is so far only in memory. The check that the file lacks it is needed, or
    // finding it there at the end would prove nothing.
    defaults()->setValue("probe", 1);
    ASSERT_EQ(defaultsFile().find("probe"), std::string::npos);
    auto importer = object<GoogleContactImporter>();
    auto delegate = std::make_shared<RecordingImporterDelegate>();  // the page never answers
    importer->launchImportWithDelegate(delegate);
    // No token is sent, so the match stays open until the fixture's 1500 ms for external networks
    // have passed.
    ASSERT_TRUE(runUntil([&] { return delegate->count("error") == 1; }));
    EXPECT_EQ(delegate->errors[0].code, 128);
    // One deletion for the failed match, where a failed address-book match makes none.
    EXPECT_EQ(cookies->deletions, 1);
    // The probe is in the file now, so the failure had the defaults written out.
    EXPECT_NE(defaultsFile().find("probe"), std::string::npos);
    EXPECT_FALSE(importer->canInvite());
}

// Sends a removal for a contact that has an external id, then tries one that has none, and reads
// the server's journal after each.
TEST_F(SocialImportTest, RemovingANonMembersSubscriptionSendsItsGuidAndNickName) {
    auto contact = object<ExternalContact>();
    const KTGUID guid = KTGUID::random();
    contact->setExternalId(guid);
    contact->setNickName("Carol Network");
    auto request = std::make_shared<RemoveExternalContactSubscriptionRequest>();
    request->externalContact = contact;
    platform::Error error;
    // The journal is read directly afterwards without a wait, so the request must have reached the
    // server when this call returns.
    object<RequestExecutor>()->dispatchOneWay(request, &error);
    EXPECT_FALSE(error.isSet()) << error.description;
    auto removals = server().journal().entriesOfKind(
        OMRequestRoot::kRemoveExternalContactSubscriptionRequestFieldNumber);
    ASSERT_EQ(removals.size(), 1U);
    const auto& sent = removals[0].request.GetExtension(
        OMRequestRoot::remove_external_contact_subscription_request);
    // The guid travels as its bytes, not as text.
    EXPECT_EQ(sent.guid(), KTGUID::dataWithGUID(guid));
    EXPECT_EQ(sent.nickname(), "Carol Network");

    // One without an external id is refused before anything is sent.
    request->externalContact = object<ExternalContact>();
    object<RequestExecutor>()->dispatchOneWay(request, &error);
    // The first dispatch left this error unset, as checked above, so it comes from the second one.
    EXPECT_TRUE(error.isSet());
    // Still the single removal from before, so the refused request never reached the server.
    EXPECT_EQ(
        server()
            .journal()
            .entriesOfKind(OMRequestRoot::kRemoveExternalContactSubscriptionRequestFieldNumber)
            .size(),
        1U);
}

}  // namespace
}  // namespace ombrel::testing
