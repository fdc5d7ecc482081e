#pragma once

#include "envelope/ClientCommon.pb.h"

#include <memory>

class ConferenceInfo;

// Makes a conference's description from the protocol for the objects below the
// conference model in the build (a meeting's own conference): the composition
// root binds the conference model's reader.
class ConferenceInfoReading {
  public:
    virtual ~ConferenceInfoReading() = default;
    virtual std::shared_ptr<ConferenceInfo> conferenceInfoFromProtocol(
        const OMConferenceInfo& message) = 0;
};
