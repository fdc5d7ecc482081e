#pragma once

// The fixture of the signalling scenarios: the two cores of TwoCoresFixture
// against a stand-in whose conferences answer master offers at once
// (CannedServerMedia). Each core's audio sessions run over scripted media, whose
// offers and answers carry an SSRC and a candidate.

#include "core/model/ConferenceMediaFactory.h"
#include "tests/core/signalling/CannedServerMedia.h"
#include "tests/core/signalling/ScriptedConferenceMedia.h"
#include "tests/core/signalling/TwoCoresFixture.h"

#include <memory>

namespace ombrel::testing {

class SignallingFixture : public TwoCoresFixture {
  protected:
    SignallingFixture() { serverMedia = canned; }

    void giveMedia(Client& client) override {
        client.core->registerInstance<ConferenceMediaFactory>(
            std::make_shared<ScriptedMediaFactory>(scriptOf(client)));
    }
    const std::shared_ptr<MediaScript>& scriptOf(const Client& client) const {
        return &client == &alice ? aliceMedia : bobMedia;
    }

    std::shared_ptr<CannedServerMedia> canned = std::make_shared<CannedServerMedia>();
    std::shared_ptr<MediaScript> aliceMedia = std::make_shared<MediaScript>();
    std::shared_ptr<MediaScript> bobMedia = std::make_shared<MediaScript>();
};

}  // namespace ombrel::testing
