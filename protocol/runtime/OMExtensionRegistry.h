#pragma once

#include "protocol/runtime/OMExtensionDescriptor.h"

#include <cstdint>
#include <unordered_map>

// Maps an envelope class and an extension number to the descriptor of the payload found
// there. Decoding with a registry turns the payloads it knows into extensions; payloads
// it does not know stay among the envelope's unknown fields and are written back as read.
// Filled once, then only read: lookups are safe from any thread.
class OMExtensionRegistry {
  public:
    OMExtensionRegistry() = default;

    // The shared registry that knows no extension.
    static const OMExtensionRegistry& empty();

    // Adds `extension` (a root's descriptor, which lives as long as the process);
    // a second descriptor for the same envelope and number replaces the first.
    void addExtension(const OMExtensionDescriptor& extension);

    // The descriptor registered for `number` of `envelope`, or nullptr.
    const OMExtensionDescriptor* extensionFor(const google::protobuf::Descriptor* envelope,
                                              int32_t number) const;

    bool isEmpty() const { return extensions_.empty(); }
    std::size_t size() const { return extensions_.size(); }

  private:
    struct Key {
        const google::protobuf::Descriptor* envelope;
        int32_t number;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::unordered_map<Key, const OMExtensionDescriptor*, KeyHash> extensions_;
};
