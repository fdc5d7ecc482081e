#pragma once

#include "envelope/ClientCommon.pb.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <memory>
#include <string>

// One node of the tree of telephone dial-in numbers. A leaf carries a number; the
// conference service asks for a node's children with its id and a level. The id
// is opaque and goes back to the server unchanged.
#define PSTN_NODE_PROPERTIES(X)                                \
    X(std::string, nodeId, NodeId)                             \
    X(std::string, nodeValue, NodeValue)                       \
    X(std::string, phoneNumber, PhoneNumber)                   \
    X(std::string, formattedPhoneNumber, FormattedPhoneNumber) \
    X(std::int64_t, level, Level)                              \
    X(std::string, code, Code)                                 \
    X(bool, isLeaf, IsLeaf)

class PstnNode : public KTBusinessObject {
    KT_BUSINESS_OBJECT(PstnNode, KTBusinessObject, PSTN_NODE_PROPERTIES)

  public:
    // The node's fields from the message; its type is not kept.
    static std::shared_ptr<PstnNode> nodeWithProtocolNode(const OMNode& message);
};
