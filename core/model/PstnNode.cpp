/*
 * Copies a protocol node field by field into a new node; nothing is checked, so an absent field
 * arrives as its protocol default.
 */
#include "core/model/PstnNode.h"

std::shared_ptr<PstnNode> PstnNode::nodeWithProtocolNode(const OMNode& message) {
    auto node = std::make_shared<PstnNode>();
    node->setNodeId(message.nodeId());
    node->setNodeValue(message.nodeValue());
    node->setPhoneNumber(message.e164PhoneNumber());
    node->setFormattedPhoneNumber(message.formattedPhoneNumber());
    node->setLevel(message.nodeLevel());
    node->setCode(message.nodeCode());
    node->setIsLeaf(message.isLeaf());
    return node;
}
