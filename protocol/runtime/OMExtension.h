#pragma once

#include "protocol/runtime/OMExtensionDescriptor.h"

#include <google/protobuf/extension_set.h>
#include <google/protobuf/wire_format_lite.h>

// The descriptor of one payload extension, typed by the envelope it extends and the
// payload class it carries, as a root's accessor returns it (`OMRequestRoot::loginRequest()`).
// Its types let the envelope's accessors check their use at compile time.
template <class Envelope, class Payload>
class OMExtension final : public OMExtensionDescriptor {
  public:
    using Identifier = google::protobuf::internal::ExtensionIdentifier<
        Envelope, google::protobuf::internal::MessageTypeTraits<Payload>,
        google::protobuf::internal::WireFormatLite::TYPE_MESSAGE, false>;

    explicit OMExtension(const Identifier& identifier)
        : OMExtensionDescriptor(identifier.number(), Envelope::descriptor(),
                                Payload::default_instance()),
          identifier_(identifier) {}

    // The runtime's own identifier of the extension, for the envelope's typed accessors.
    const Identifier& identifier() const { return identifier_; }

    void finishPayloadIn(google::protobuf::Message& envelope,
                         const OMExtensionRegistry* registry) const override {
        static_cast<Envelope&>(envelope).MutableExtension(identifier_)->omFinish(registry);
    }

  private:
    const Identifier& identifier_;
};
