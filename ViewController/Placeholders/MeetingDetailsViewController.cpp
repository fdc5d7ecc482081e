#include "ViewController/Placeholders/MeetingDetailsViewController.h"

#include "ui_MeetingDetailsViewController.h"

MeetingDetailsViewController::MeetingDetailsViewController()
    : PlaceholderScreen(500), ui_(std::make_unique<Ui::MeetingDetailsViewController>()) {
    ui_->setupUi(contentView());
}

MeetingDetailsViewController::~MeetingDetailsViewController() = default;

void MeetingDetailsViewController::setMeetingId(const std::string& identifier) {
    record("setMeetingId");
    shownId_ = identifier;
}

void MeetingDetailsViewController::setMeeting(std::shared_ptr<Meeting> meeting) {
    record("setMeeting");
    meeting_ = std::move(meeting);
}
