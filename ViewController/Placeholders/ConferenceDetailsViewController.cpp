/*
 * Lays the form on the placeholder's content view and keeps what it is asked to show. The
 * identifier and the activity are stored independently, so setting one leaves the other as it was.
 */
#include "ViewController/Placeholders/ConferenceDetailsViewController.h"

#include "ui_ConferenceDetailsViewController.h"

ConferenceDetailsViewController::ConferenceDetailsViewController()
    : PlaceholderScreen(400), ui_(std::make_unique<Ui::ConferenceDetailsViewController>()) {
    ui_->setupUi(contentView());
}

ConferenceDetailsViewController::~ConferenceDetailsViewController() = default;

void ConferenceDetailsViewController::setActivityId(const std::string& identifier) {
    record("setActivityId");
    shownId_ = identifier;
}

void ConferenceDetailsViewController::setActivity(std::shared_ptr<Activity> activity) {
    record("setActivity");
    activity_ = std::move(activity);
}
