#pragma once

#include "ViewController/Conference/IncomingCallSettings.h"
#include "ViewController/Contacts/ContactsViewController.h"
#include "ViewController/Contacts/HomeSettings.h"
#include "envelope/ClientCommon.pb.h"
#include "tests/ViewController/settings/SettingsFixture.h"
#include "tests/ViewController/support/FakeSoundPlayer.h"
#include "tests/core/signalling/ScriptedConferenceMedia.h"
#include "tests/core/support/RecordingRequestDelegate.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace ombrel::testing {

// The application as app/ wires it against the stand-in, launched, with recorded
// media in place of the engine and the home screen's intervals shortened. A test logs
// alice in (logInAsAlice) to reach the home screen; grace is a second user on a
// client core of her own, with her own recorded media and sound player, once
// logInGrace() has logged her in.
class HomeFixture : public SettingsFixture {
  protected:
    HomeFixture();
    void SetUp() override;
    void TearDown() override;

    ContactsViewController& home() { return *app().contactsViewController(); }
    template <typename Widget = QWidget>
    Widget* part(const char* name) {
        return home().findChild<Widget*>(QString::fromLatin1(name));
    }
    // As the user does: the presence button's popover, then the row of `presence`.
    void pickPresence(std::int32_t presence);
    // The home screen's popup: none, waiting, or a message with its title.
    bool homeShowsNoPopup() { return home().myPopupOver() == nullptr; }
    bool homeWaits();
    QString homePopupTitle();
    QString homePopupMessage();
    // The presences the stand-in received, in order, as the wire carries them.
    std::vector<OMPresenceStatus> presencesSent();

    bool logInGrace();
    // On the stand-in, before alice's client logs in: grace asks, alice accepts.
    void befriendAliceAndGrace();
    platform::di::Container& grace() { return graceCore_; }

    std::shared_ptr<MediaScript> media = std::make_shared<MediaScript>();
    std::shared_ptr<MediaScript> graceMedia = std::make_shared<MediaScript>();
    std::shared_ptr<FakeSoundPlayer> graceSounds = std::make_shared<FakeSoundPlayer>();
    std::shared_ptr<RecordingRequestDelegate> graceRequests =
        std::make_shared<RecordingRequestDelegate>();
    std::shared_ptr<HomeSettings> homeSettings = std::make_shared<HomeSettings>();
    std::shared_ptr<IncomingCallSettings> incomingCall = std::make_shared<IncomingCallSettings>();

  private:
    platform::di::Container graceCore_;
    bool graceWired_ = false;
};

}  // namespace ombrel::testing
