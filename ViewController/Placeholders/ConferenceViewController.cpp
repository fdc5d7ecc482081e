#include "ViewController/Placeholders/ConferenceViewController.h"

#include "ui_ConferenceViewController.h"

ConferenceViewController::ConferenceViewController()
    : PlaceholderScreen(600), ui_(std::make_unique<Ui::ConferenceViewController>()) {
    ui_->setupUi(contentView());
}

ConferenceViewController::~ConferenceViewController() = default;

void ConferenceViewController::setConferenceViewDelegate(
    std::weak_ptr<ConferenceViewDelegate> delegate) {
    record("setConferenceViewDelegate");
    conferenceViewDelegate_ = std::move(delegate);
}

void ConferenceViewController::setConference(std::shared_ptr<Conference> conference) {
    record("setConference");
    conference_ = std::move(conference);
}

void ConferenceViewController::leaveConferenceAction() {
    record("leaveConferenceAction");
    // Held here: closeConference may drop the navigation's last hold on this screen.
    const auto self = shared_from_this();
    const auto navigation = delegate();
    if (navigation) {
        navigation->closeConference();
    }
    conference_.reset();
    const auto conferenceDelegate = conferenceViewDelegate();
    if (conferenceDelegate && navigation &&
        dynamic_cast<ConferenceViewDelegate*>(navigation.get()) == conferenceDelegate.get()) {
        conferenceDelegate->conferenceIsFinish();
    }
}
