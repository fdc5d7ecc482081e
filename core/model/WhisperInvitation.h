#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/Conference.h"
#include "core/model/ConferenceUser.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTAsyncRequestDelegate.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using ConferenceHandle = std::shared_ptr<Conference>;
using ConferenceUserHandle = std::shared_ptr<ConferenceUser>;

// A participant's request to whisper with the user, pending until the user answers
// it, or withdrawn by the inviter (then kept, marked cancelled). Keyed by the
// conference's identifier followed directly by the inviter's.
#define WHISPER_INVITATION_PROPERTIES(X)        \
    X(ConferenceHandle, conference, Conference) \
    X(ConferenceUserHandle, inviter, Inviter)   \
    X(bool, cancelled, Cancelled)

class WhisperInvitation : public KTBusinessObject {
    KT_BUSINESS_OBJECT(WhisperInvitation, KTBusinessObject, WHISPER_INVITATION_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<WhisperInvitation>& in) {
        in.property("executor", &WhisperInvitation::executor);
    }

    // The conference's identifier and the inviter's, joined; fixed at the first
    // call, once both are set.
    KTIdentifierValue identifier() override;
    static std::string identifierFor(Conference& conference, ConferenceUser& inviter);

    // Answers the inviter (AcceptWhisperRequest, DeclineWhisperRequest).
    void accept(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    void decline(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);
    // The inviter withdrew: marked cancelled, in one batch.
    void cancel();

    std::vector<std::string> excludedKeyPathForUpdate() const override { return {"executor"}; }
    // The identifier alone, never the conference's token.
    std::string description() override;

    std::shared_ptr<RequestExecutor> executor;

  private:
    std::mutex identifierMutex_;
    bool identifierFixed_ = false;  // under identifierMutex_
};
