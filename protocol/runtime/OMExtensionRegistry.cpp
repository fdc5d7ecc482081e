/*
 * Stores pointers to extension descriptors under envelope class and number, comparing the class by
 * the address of its protobuf descriptor.
 */
#include "protocol/runtime/OMExtensionRegistry.h"

#include <functional>

const OMExtensionRegistry& OMExtensionRegistry::empty() {
    static const OMExtensionRegistry registry;
    return registry;
}

void OMExtensionRegistry::addExtension(const OMExtensionDescriptor& extension) {
    extensions_[Key{extension.extendedType(), extension.number()}] = &extension;
}

const OMExtensionDescriptor* OMExtensionRegistry::extensionFor(
    const google::protobuf::Descriptor* envelope, int32_t number) const {
    auto it = extensions_.find(Key{envelope, number});
    return it == extensions_.end() ? nullptr : it->second;
}

// The multiplication spreads small, neighbouring numbers over the word before the XOR with the
// address hash.
std::size_t OMExtensionRegistry::KeyHash::operator()(const Key& key) const {
    return std::hash<const void*>{}(key.envelope) ^
           (std::hash<int32_t>{}(key.number) * 0x9E3779B97F4A7C15ull);
}
