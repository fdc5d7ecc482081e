#pragma once

#include "core/model/PstnNode.h"
#include "core/model/ShortProfile.h"
#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using PstnNodes = std::vector<std::shared_ptr<PstnNode>>;
using ShortProfileHandle = std::shared_ptr<ShortProfile>;

// A conference's description: title, owner, place, dial-in numbers and PIN. It
// shares its conference's key: the text of the conference id.
#define CONFERENCE_INFO_PROPERTIES(X)                                \
    X(std::string, summary, Summary)                                 \
    X(ShortProfileHandle, owner, Owner)                              \
    X(std::string, conferenceDescription, ConferenceDescription)     \
    X(std::string, location, Location)                               \
    X(std::string, fallbackNumber, FallbackNumber)                   \
    X(std::string, formattedFallbackNumber, FormattedFallbackNumber) \
    X(PstnNodes, selectedNodes, SelectedNodes)                       \
    X(std::int32_t, conferenceType, ConferenceType)                  \
    X(std::string, pincode, Pincode)                                 \
    X(OptionalGuid, meetingId, MeetingId)

class ConferenceInfo : public KTBusinessObject {
    KT_BUSINESS_OBJECT(ConferenceInfo, KTBusinessObject, CONFERENCE_INFO_PROPERTIES)

  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<ConferenceInfo>& in) {
        in.factory("shortProfileFactory", &ConferenceInfo::shortProfileFactory);
    }

    // Fills `info` (a new object from the container) from the message; its owner is
    // a new profile of the same container. An absent field gives an empty value.
    static std::shared_ptr<ConferenceInfo> conferenceInfoFromProtocol(
        const OMConferenceInfo& message, std::shared_ptr<ConferenceInfo> info);
    // The protocol admits 1 to 4, kept as the same number.
    static std::int32_t conferenceTypeForProtocolType(std::int32_t protocolType) {
        return protocolType;
    }
    static PstnNodes nodesListFromProtocolNodesList(
        const google::protobuf::RepeatedPtrField<OMNode>& nodes);

    // Makes the owner's profile; a description made outside a container has a
    // plain one.
    platform::di::Factory<ShortProfile> shortProfileFactory;
};
