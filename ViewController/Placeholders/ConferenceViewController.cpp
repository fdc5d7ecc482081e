#include "ViewController/Placeholders/ConferenceViewController.h"

#include "ViewController/Controls/NSButtonColor.h"
#include "ViewController/Shell/Animations.h"
#include "core/model/Conference.h"
#include "ui_ConferenceViewController.h"

#include <QPushButton>

ConferenceViewController::ConferenceViewController()
    : PlaceholderScreen(600), ui_(std::make_unique<Ui::ConferenceViewController>()) {
    ui_->setupUi(contentView());
    connect(ui_->leaveButton, &QPushButton::clicked, this, [this] { leaveConferenceAction(); });
}

ConferenceViewController::~ConferenceViewController() = default;

void ConferenceViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    // After the base class's look, which gives every title of the content its colour.
    ui_->leaveButton->select();
    ui_->leaveButton->setRed();
}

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
    // Let go of at the next turn, since the Leave button's click may be what runs this.
    const auto self = shared_from_this();
    const auto navigation = delegate();
    if (navigation) {
        navigation->closeConference();
    }
    // The conference's own leave: a demonstration sends its demonstration leave. Its
    // outcome changes nothing here.
    if (const auto leaving = std::move(conference_)) {
        leaving->leave(self);
    }
    const auto conferenceDelegate = conferenceViewDelegate();
    if (conferenceDelegate && navigation &&
        dynamic_cast<ConferenceViewDelegate*>(navigation.get()) == conferenceDelegate.get()) {
        conferenceDelegate->conferenceIsFinish();
    }
    ombrel::ui::animations::releaseLater(self);
}
