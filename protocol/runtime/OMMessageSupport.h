#pragma once

#include "platform/error/Error.h"

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace google::protobuf {
class Descriptor;
class Message;
class UnknownFieldSet;
namespace io {
class CodedInputStream;
}
namespace internal {
class ExtensionSet;
}
}  // namespace google::protobuf

class OMExtensionDescriptor;
class OMExtensionRegistry;

// The shared work behind the generated message classes and builders: decoding with a
// registry, putting a decoded or built message into its final form, framing, and the
// stops for programming errors. Generated code calls it; nothing else needs to.
class OMMessageSupport {
  public:
    // The error of a decode that failed on malformed input.
    static constexpr std::string_view kParseErrorDomain = "InvalidProtocolBufferErrorDomain";
    static constexpr int kParseErrorCode = 1;

    // Decode into `message` (merging into what it holds) until the end of the source.
    // With an empty registry the runtime's decoder gets a pool without extensions, so
    // every payload stays among the unknown fields. With any other registry it reads
    // every payload the program defines, and the message's omFinish then moves those the
    // registry does not know back among the unknown fields. False on malformed input; the
    // message then holds what was read before it.
    static bool merge(google::protobuf::Message& message, std::string_view data,
                      const OMExtensionRegistry& registry);
    static bool merge(google::protobuf::Message& message, std::istream& stream,
                      const OMExtensionRegistry& registry);
    static bool merge(google::protobuf::Message& message,
                      google::protobuf::io::CodedInputStream& input,
                      const OMExtensionRegistry& registry);

    // A new message of class M decoded from the whole source, in its final form; nullptr
    // and `error` set when the source is malformed.
    template <class M, class Source>
    static std::shared_ptr<const M> parse(Source&& source, const OMExtensionRegistry& registry,
                                          platform::Error* error) {
        auto message = std::make_shared<M>();
        if (!merge(*message, source, registry)) {
            setParseError(error, M::descriptor()->full_name());
            return nullptr;
        }
        message->omFinish(registryForFinish(registry));
        return message;
    }

    // Decodes the source into a builder's message and finishes it.
    template <class M, class Source>
    static bool mergeInto(M& message, Source&& source, const OMExtensionRegistry& registry,
                          platform::Error* error) {
        bool ok = merge(message, source, registry);
        message.omFinish(registryForFinish(registry));
        if (!ok) {
            setParseError(error, M::descriptor()->full_name());
        }
        return ok;
    }

    // What a decoded message is finished with: nothing to resolve after an empty registry.
    static const OMExtensionRegistry* registryForFinish(const OMExtensionRegistry& registry);

    // The memoised encoded size of `message` in `memo` (-1 until first computed).
    static int32_t serializedSize(const google::protobuf::Message& message,
                                  std::atomic<int32_t>& memo);
    // The encoding of `message`, whose size `serializedSize` has just given.
    static std::string encode(const google::protobuf::Message& message, int32_t size);

    // Fills `error` with the decode failure of a message of class `className`.
    static void setParseError(platform::Error* error, std::string_view className);

    // Orders unknown fields by ascending field number, and within one number varint,
    // 32-bit, 64-bit, length-delimited, group, each kind in the order received.
    static void sortUnknownFields(google::protobuf::UnknownFieldSet& fields);

    // Moves the payloads of `envelope` that `registry` does not know back into its unknown
    // fields (as the bytes of their encoding) and finishes those it knows.
    static void resolveExtensions(google::protobuf::Message& envelope,
                                  const google::protobuf::internal::ExtensionSet& extensions,
                                  const OMExtensionRegistry& registry);

    // Removes from `target` every payload that `other` carries, so that merging `other`
    // replaces payloads instead of merging them.
    static void clearExtensionsPresentIn(google::protobuf::internal::ExtensionSet& target,
                                         const google::protobuf::Message& other,
                                         const google::protobuf::internal::ExtensionSet& others);

    // The payload of the lowest-numbered extension `envelope` carries, or nullptr.
    static const google::protobuf::Message* firstExtension(
        const google::protobuf::Message& envelope,
        const google::protobuf::internal::ExtensionSet& extensions);

    // Records an enumeration number outside the valid set as an unknown varint.
    static void addUnknownEnumValue(google::protobuf::UnknownFieldSet& fields, int fieldNumber,
                                    int32_t value);

    // The varint32 of `size` followed by the encoding of `message`, `size` bytes long.
    static std::string encodeDelimited(const google::protobuf::Message& message, int32_t size);

    // Checks that `extension` belongs to `envelope`; stops the program otherwise.
    static void checkEnvelope(const OMExtensionDescriptor& extension,
                              const google::protobuf::Descriptor* envelope) {
        if (!extensionBelongsTo(extension, envelope)) {
            wrongEnvelope(extension, envelope);
        }
    }

    // Checks that `extension` belongs to `envelope` and carries payloads of the class of
    // `payload`; stops the program otherwise.
    static void checkPayload(const OMExtensionDescriptor& extension,
                             const google::protobuf::Descriptor* envelope,
                             const google::protobuf::Message& payload);

    // Checks a list index; stops the program with a clear message when it is out of range.
    static void checkIndex(const char* className, const char* fieldName, int32_t index, int size) {
        if (index < 0 || index >= size) {
            indexOutOfRange(className, fieldName, index, size);
        }
    }

    [[noreturn]] static void indexOutOfRange(const char* className, const char* fieldName,
                                             int32_t index, int size);
    [[noreturn]] static void builderAlreadyBuilt(const char* builderName);
    [[noreturn]] static void wrongEnvelope(const OMExtensionDescriptor& extension,
                                           const google::protobuf::Descriptor* envelope);
    [[noreturn]] static void wrongPayload(const OMExtensionDescriptor& extension,
                                          const google::protobuf::Descriptor* payload);

  private:
    static bool extensionBelongsTo(const OMExtensionDescriptor& extension,
                                   const google::protobuf::Descriptor* envelope);
};
