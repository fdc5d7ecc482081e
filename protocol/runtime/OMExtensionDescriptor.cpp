/*
 * Keeps what identifies a payload extension and finds its field description in the generated pool
 * once, at construction.
 */
#include "protocol/runtime/OMExtensionDescriptor.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

// The default instance is held by reference and must outlive the descriptor; field_ is null when
// the pool has no such extension.
OMExtensionDescriptor::OMExtensionDescriptor(int32_t number,
                                             const google::protobuf::Descriptor* extendedType,
                                             const google::protobuf::Message& defaultValue)
    : number_(number),
      extendedType_(extendedType),
      defaultValue_(defaultValue),
      field_(google::protobuf::DescriptorPool::generated_pool()->FindExtensionByNumber(extendedType,
                                                                                       number)) {}

const google::protobuf::Descriptor* OMExtensionDescriptor::payloadType() const {
    return defaultValue_.GetDescriptor();
}
