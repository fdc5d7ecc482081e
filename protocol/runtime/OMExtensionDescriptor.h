#pragma once

#include <cstdint>

namespace google::protobuf {
class Descriptor;
class FieldDescriptor;
class Message;
}  // namespace google::protobuf

class OMExtensionRegistry;

// What every payload extension of an envelope is known by at run time: the envelope
// it extends, its number and its payload class. Roots hand out the typed subclass
// `OMExtension<Envelope, Payload>`; code that handles payloads of any kind (registries,
// the connection waiting for "some response payload") works with this base.
class OMExtensionDescriptor {
  public:
    OMExtensionDescriptor(const OMExtensionDescriptor&) = delete;
    OMExtensionDescriptor& operator=(const OMExtensionDescriptor&) = delete;

    int32_t number() const { return number_; }
    // The envelope class this extension may be used with, and only with.
    const google::protobuf::Descriptor* extendedType() const { return extendedType_; }
    const google::protobuf::Descriptor* payloadType() const;
    // The payload class's default instance: what an envelope without the payload reads.
    const google::protobuf::Message& defaultValue() const { return defaultValue_; }
    // The runtime's description of the extension field, for reflective access.
    const google::protobuf::FieldDescriptor* field() const { return field_; }

    // Used by decoding: puts the payload held by `envelope` under this extension into
    // its final form (see OMMessageSupport), resolving nested envelopes with `registry`.
    virtual void finishPayloadIn(google::protobuf::Message& envelope,
                                 const OMExtensionRegistry* registry) const = 0;

  protected:
    OMExtensionDescriptor(int32_t number, const google::protobuf::Descriptor* extendedType,
                          const google::protobuf::Message& defaultValue);
    ~OMExtensionDescriptor() = default;

  private:
    int32_t number_;
    const google::protobuf::Descriptor* extendedType_;
    const google::protobuf::Message& defaultValue_;
    const google::protobuf::FieldDescriptor* field_;
};
