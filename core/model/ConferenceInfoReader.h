#pragma once

#include "core/model/ConferenceInfo.h"
#include "core/model/ConferenceInfoReading.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"

#include <memory>

// The conference model's reading of a description, for the meetings.
class ConferenceInfoReader final : public ConferenceInfoReading {
  public:
    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::Shared;
    static void declareInjections(platform::di::Injections<ConferenceInfoReader>& in) {
        in.factory("infoFactory", &ConferenceInfoReader::infoFactory);
    }

    std::shared_ptr<ConferenceInfo> conferenceInfoFromProtocol(
        const OMConferenceInfo& message) override;

    platform::di::Factory<ConferenceInfo> infoFactory;
};

// Registers the reader and binds it for the meetings.
void registerConferenceInfoReader(platform::di::Container& container);
