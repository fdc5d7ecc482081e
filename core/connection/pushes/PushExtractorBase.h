#pragma once

#include "core/connection/pushes/PushListening.h"
#include "platform/di/Container.h"
#include "platform/di/Object.h"
#include "protocol/runtime/OMExtension.h"

#include <memory>

// The base of the push listeners: publishes what tryExtract() finds.
class PushExtractorBase : public PushListening, public platform::di::Object {
  public:
    void handlePush(const std::shared_ptr<const OMPushUp>& push,
                    PushPublishing& publisher) override;
    // Subclasses must override it; the base throws std::logic_error("ImproperSubclassing").
    std::shared_ptr<const google::protobuf::Message> tryExtract(
        const std::shared_ptr<const OMPushUp>& push) const override;
    PushScope scope() const override { return PushScope::Account; }

    // The connections a push of extension `number` is accepted from: 40001 (the error
    // envelope) from any long-lived session, 41000 to 41999 (invitations, conference
    // state, whispers, negotiation, quality) as conference pushes, the rest as the
    // account's own.
    static PushScope scopeOfExtension(int number);
};

// The listener of the push under `Accessor()` of OMPushUpRoot.
template <class Payload, const OMExtension<OMPushUp, Payload>& (*Accessor)()>
class PushExtractor : public PushExtractorBase {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;

    std::shared_ptr<const google::protobuf::Message> tryExtract(
        const std::shared_ptr<const OMPushUp>& push) const override {
        if (!push || !push->hasExtension(Accessor())) {
            return nullptr;
        }
        return std::shared_ptr<const google::protobuf::Message>(push,
                                                                &push->getExtension(Accessor()));
    }
    PushScope scope() const override { return scopeOfExtension(Accessor().number()); }
};
