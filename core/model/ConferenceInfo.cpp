/*
 * Turns the protocol's description of a conference into a ConferenceInfo, field by field, on an
 * object the caller hands in. The dial-in nodes are converted one at a time, in message order, and
 * the filled object is returned for chaining.
 */
#include "core/model/ConferenceInfo.h"

std::shared_ptr<ConferenceInfo> ConferenceInfo::conferenceInfoFromProtocol(
    const OMConferenceInfo& message, std::shared_ptr<ConferenceInfo> info) {
    // With no object given, a plain one is made; it has no profile factory, so its owner is a
    // plain profile too.
    if (!info) {
        info = std::make_shared<ConferenceInfo>();
    }
    // An id that gives no GUID leaves the identifier unset here; the other fields are still
    // filled.
    if (auto id = KTGUID::guidWithData(message.conferenceId())) {
        info->setIdentifier(id->string());
    }
    info->setSummary(message.conferenceTitle());
    if (message.hasOwner()) {
        auto owner = info->shortProfileFactory ? info->shortProfileFactory()
                                               : std::make_shared<ShortProfile>();
        info->setOwner(ShortProfile::shortProfileFromProtocolShortProfile(message.owner(), owner));
    }
    info->setConferenceDescription(message.conferenceDescription());
    info->setLocation(message.location());
    info->setFallbackNumber(message.fallbackE164PhoneNumber());
    info->setFormattedFallbackNumber(message.fallbackFormattedPhoneNumber());
    info->setSelectedNodes(nodesListFromProtocolNodesList(message.selectedNodesList()));
    info->setConferenceType(conferenceTypeForProtocolType(message.conferenceType()));
    info->setPincode(message.pstnPinCode());
    info->setMeetingId(guidFromWire(message.meetingId()));
    return info;
}

PstnNodes ConferenceInfo::nodesListFromProtocolNodesList(
    const google::protobuf::RepeatedPtrField<OMNode>& nodes) {
    PstnNodes list;
    list.reserve(static_cast<std::size_t>(nodes.size()));
    for (const OMNode& node : nodes) {
        list.push_back(PstnNode::nodeWithProtocolNode(node));
    }
    return list;
}
