/*
 * Does the shared work of decoding, encoding and checking protobuf messages with extensions. The
 * merge overloads decode; resolveExtensions settles which decoded payloads stay extensions,
 * keeping those in the registry and moving other single messages to the unknown fields. For
 * output, serializedSize must run first, because encode and encodeDelimited write with the sizes
 * it leaves cached in the message. Misused indexes, builders, envelopes and payloads print a line
 * to stderr and abort, while malformed data is reported by a false result or an Error.
 */
#include "protocol/runtime/OMMessageSupport.h"

#include "protocol/runtime/FramePrefix.h"
#include "protocol/runtime/OMExtensionDescriptor.h"
#include "protocol/runtime/OMExtensionRegistry.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/extension_set.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

namespace {

using google::protobuf::DescriptorPool;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::UnknownField;
using google::protobuf::UnknownFieldSet;
using google::protobuf::io::CodedInputStream;

// A pool without a single extension. Handed to the runtime's decoder, it makes every
// payload an unknown field: the meaning of "decoding with an empty registry".
const DescriptorPool* poolWithoutExtensions() {
    // A function static, so it is built once, on first use, and lives until exit; streams are
    // given only its address.
    static const DescriptorPool pool;
    return &pool;
}

// Decodes to the end of `input`: with an empty registry against the pool above, with
// any other against the generated extensions (the caller's finish step then keeps only
// the registered ones). The stream's own registry setting is left as it was.
bool mergeToEnd(Message& message, CodedInputStream& input, const OMExtensionRegistry& registry) {
    const DescriptorPool* previousPool = input.GetExtensionPool();
    google::protobuf::MessageFactory* previousFactory = input.GetExtensionFactory();
    input.SetExtensionRegistry(registry.isEmpty() ? poolWithoutExtensions() : nullptr, nullptr);
    // Parsing also stops at a stray end-group or zero tag; ConsumedEntireMessage turns such an
    // early stop into a failure. On failure the message may hold the fields merged so far.
    bool ok = message.MergeFromCodedStream(&input) && input.ConsumedEntireMessage();
    input.SetExtensionRegistry(previousPool, previousFactory);
    return ok;
}

}  // namespace

bool OMMessageSupport::merge(Message& message, std::string_view data,
                             const OMExtensionRegistry& registry) {
    if (!registry.isEmpty()) {
        // The runtime's fastest path; it stops at the end of the data or fails.
        return message.ParseFrom<Message::kMerge>(
            google::protobuf::StringPiece(data.data(), data.size()));
    }
    // CodedInputStream takes an int size: anything above 2147483647 would not survive the cast
    // below.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    CodedInputStream input(reinterpret_cast<const uint8_t*>(data.data()),
                           static_cast<int>(data.size()));
    return mergeToEnd(message, input, registry);
}

bool OMMessageSupport::merge(Message& message, std::istream& stream,
                             const OMExtensionRegistry& registry) {
    google::protobuf::io::IstreamInputStream source(&stream);
    CodedInputStream input(&source);
    return mergeToEnd(message, input, registry);
}

bool OMMessageSupport::merge(Message& message, CodedInputStream& input,
                             const OMExtensionRegistry& registry) {
    return mergeToEnd(message, input, registry);
}

// Maps an empty registry to null, so the finish step can tell from the pointer alone that no
// extension is registered.
const OMExtensionRegistry* OMMessageSupport::registryForFinish(
    const OMExtensionRegistry& registry) {
    return registry.isEmpty() ? nullptr : &registry;
}

int32_t OMMessageSupport::serializedSize(const Message& message, std::atomic<int32_t>& memo) {
    // Release and acquire: whoever sees the stored size also sees the sizes the runtime
    // cached in the nested messages while computing it, which encoding relies on.
    int32_t size = memo.load(std::memory_order_acquire);
    // Negative means not measured yet, as 0 is the real size of an empty message. Two threads may
    // both get here; they store the same value as long as the message no longer changes. After a
    // change the memo would be stale until it is made negative again.
    if (size < 0) {
        size = static_cast<int32_t>(message.ByteSizeLong());
        memo.store(size, std::memory_order_release);
    }
    return size;
}

// size must come from serializedSize on the same, unchanged message: the buffer has exactly that
// many bytes and the runtime writes without checking its end.
std::string OMMessageSupport::encode(const Message& message, int32_t size) {
    std::string out(static_cast<std::size_t>(size), '\0');
    message.SerializeWithCachedSizesToArray(reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// Empties in target each extension that others holds, so that a later merge takes the other's
// payload whole instead of joining it field by field with the old one. other only supplies the
// descriptor.
void OMMessageSupport::clearExtensionsPresentIn(
    google::protobuf::internal::ExtensionSet& target, const Message& other,
    const google::protobuf::internal::ExtensionSet& others) {
    if (others.NumExtensions() == 0) {
        return;
    }
    std::vector<const FieldDescriptor*> present;
    others.AppendToList(other.GetDescriptor(), DescriptorPool::generated_pool(), &present);
    for (const FieldDescriptor* field : present) {
        target.ClearExtension(field->number());
    }
}

void OMMessageSupport::setParseError(platform::Error* error, std::string_view className) {
    platform::setError(
        error, platform::Error(std::string(kParseErrorDomain), kParseErrorCode,
                               "Malformed data for a message of class " + std::string(className)));
}

// Orders by number, then by type; equal entries keep their arrival order, which matters for
// repeated values. Numbers 7, 3, 7 become 3, 7, 7 with the first 7 still ahead.
void OMMessageSupport::sortUnknownFields(UnknownFieldSet& fields) {
    const int count = fields.field_count();
    auto before = [&fields](int a, int b) {
        const UnknownField& x = fields.field(a);
        const UnknownField& y = fields.field(b);
        if (x.number() != y.number()) {
            return x.number() < y.number();
        }
        return x.type() < y.type();
    };
    bool sorted = true;
    for (int i = 1; i < count && sorted; ++i) {
        // Only a strictly smaller right neighbour counts as disorder, so sorted input, duplicates
        // included, returns without a copy.
        sorted = !before(i, i - 1);
    }
    if (sorted) {
        return;
    }
    // Positions are sorted, not fields, because the comparator reads fields by index; the set must
    // stay unchanged until the copy is complete.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), before);
    UnknownFieldSet reordered;
    for (int index : order) {
        reordered.AddField(fields.field(index));
    }
    fields.Swap(&reordered);
}

void OMMessageSupport::resolveExtensions(Message& envelope,
                                         const google::protobuf::internal::ExtensionSet& extensions,
                                         const OMExtensionRegistry& registry) {
    const google::protobuf::Descriptor* type = envelope.GetDescriptor();
    // Listed up front, since the loop clears extensions from the set it would otherwise be
    // walking.
    std::vector<const FieldDescriptor*> present;
    extensions.AppendToList(type, DescriptorPool::generated_pool(), &present);
    const google::protobuf::Reflection* reflection = envelope.GetReflection();
    for (const FieldDescriptor* field : present) {
        if (const OMExtensionDescriptor* known = registry.extensionFor(type, field->number())) {
            known->finishPayloadIn(envelope, &registry);
            continue;
        }
        // Every extension of the protocol is a single message; anything else an unknown
        // registry would not have found either.
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !field->is_repeated()) {
            // The payload goes back to bytes before ClearField drops it. It lands behind the
            // unknown fields already there, whatever its number.
            std::string bytes = reflection->GetMessage(envelope, field).SerializeAsString();
            reflection->MutableUnknownFields(&envelope)->AddLengthDelimited(field->number(),
                                                                            std::move(bytes));
        }
        reflection->ClearField(&envelope, field);
    }
}

// Gives the first single-message extension in the listed order, skipping other kinds, or null. The
// result is owned by the envelope.
const Message* OMMessageSupport::firstExtension(
    const Message& envelope, const google::protobuf::internal::ExtensionSet& extensions) {
    if (extensions.NumExtensions() == 0) {
        return nullptr;
    }
    std::vector<const FieldDescriptor*> present;
    extensions.AppendToList(envelope.GetDescriptor(), DescriptorPool::generated_pool(), &present);
    for (const FieldDescriptor* field : present) {
        if (field->cpp_type() == FieldDescriptor::CPPTYPE_MESSAGE && !field->is_repeated()) {
            return &envelope.GetReflection()->GetMessage(envelope, field);
        }
    }
    return nullptr;
}

// A value of -1 becomes 0xFFFFFFFFFFFFFFFF, ten bytes as a varint, just as an int32 field holding
// -1 is encoded.
void OMMessageSupport::addUnknownEnumValue(UnknownFieldSet& fields, int fieldNumber,
                                           int32_t value) {
    // Sign-extended, as an int32 travels.
    fields.AddVarint(fieldNumber, static_cast<uint64_t>(static_cast<int64_t>(value)));
}

std::string OMMessageSupport::encodeDelimited(const Message& message, int32_t size) {
    using ombrel::protocol::FramePrefix;
    const auto body = static_cast<std::size_t>(size);
    const auto length = static_cast<uint32_t>(size);
    // A size of 300 needs a two-byte prefix, so out holds 302 bytes and end points at offset 2. As
    // with encode, the cached sizes must be current.
    std::string out(FramePrefix::sizeOf(length) + body, '\0');
    uint8_t* end = FramePrefix::writeTo(length, reinterpret_cast<uint8_t*>(out.data()));
    message.SerializeWithCachedSizesToArray(end);
    return out;
}

void OMMessageSupport::indexOutOfRange(const char* className, const char* fieldName, int32_t index,
                                       int size) {
    std::fprintf(stderr, "%s.%s: index %d out of range (the list holds %d elements)\n", className,
                 fieldName, index, size);
    std::abort();
}

void OMMessageSupport::builderAlreadyBuilt(const char* builderName) {
    std::fprintf(stderr, "%s: used after build() or buildPartial() handed its message over\n",
                 builderName);
    std::abort();
}

bool OMMessageSupport::extensionBelongsTo(const OMExtensionDescriptor& extension,
                                          const google::protobuf::Descriptor* envelope) {
    // Comparing addresses is enough, as a descriptor pool holds one Descriptor per message type.
    return extension.extendedType() == envelope;
}

void OMMessageSupport::wrongEnvelope(const OMExtensionDescriptor& extension,
                                     const google::protobuf::Descriptor* envelope) {
    std::fprintf(stderr, "extension %d of %s used with %s\n", extension.number(),
                 extension.extendedType()->full_name().c_str(), envelope->full_name().c_str());
    std::abort();
}

void OMMessageSupport::checkPayload(const OMExtensionDescriptor& extension,
                                    const google::protobuf::Descriptor* envelope,
                                    const Message& payload) {
    checkEnvelope(extension, envelope);
    // Descriptor identity again: a payload of another class ends the process in wrongPayload.
    if (payload.GetDescriptor() != extension.payloadType()) {
        wrongPayload(extension, payload.GetDescriptor());
    }
}

void OMMessageSupport::wrongPayload(const OMExtensionDescriptor& extension,
                                    const google::protobuf::Descriptor* payload) {
    std::fprintf(stderr, "extension %d of %s carries %s, not %s\n", extension.number(),
                 extension.extendedType()->full_name().c_str(),
                 extension.payloadType()->full_name().c_str(), payload->full_name().c_str());
    std::abort();
}
