/*
 * Builds a description together with the SSRC its text announces.
 */
#include "Media/sdp/SdpDescription.h"

#include "Media/sdp/SsrcText.h"

// The SSRC is read from sdp_, since the parameter has been moved from; sdp_ must stay declared
// before ssrc_.
SdpDescription::SdpDescription(std::string type, std::string sdp)
    : type_(std::move(type)), sdp_(std::move(sdp)), ssrc_(ombrel::SsrcText::firstSsrc(sdp_)) {}
