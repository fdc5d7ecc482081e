/*
 * Reads a conference description from the protocol into an object newly made by the injected
 * factory, one for each call.
 */
#include "core/model/ConferenceInfoReader.h"

std::shared_ptr<ConferenceInfo> ConferenceInfoReader::conferenceInfoFromProtocol(
    const OMConferenceInfo& message) {
    return ConferenceInfo::conferenceInfoFromProtocol(message, infoFactory());
}

void registerConferenceInfoReader(platform::di::Container& container) {
    container.registerClasses<ConferenceInfoReader>();
    container.bind<ConferenceInfoReading, ConferenceInfoReader>();
}
