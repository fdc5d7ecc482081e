#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <variant>

class Activity;
class Conference;
class ConferenceViewController;
class Contact;
class Meeting;
class QWidget;
class UserProfile;

namespace platform {
struct Error;
}

// The navigation delegate of the screens, which the application delegate implements.
// Each operation is optional; one the delegate does not answer answers none and does
// nothing.
class BaseViewDelegate {
  public:
    // What the details screens are shown for: nothing, an id as text, or the object.
    using ContactArgument = std::variant<std::monostate, std::string, std::shared_ptr<Contact>>;
    using ActivityArgument = std::variant<std::monostate, std::string, std::shared_ptr<Activity>>;
    using MeetingArgument = std::variant<std::monostate, std::string, std::shared_ptr<Meeting>>;

    virtual ~BaseViewDelegate() = default;

    // Whether the session server can be reached.
    virtual std::optional<bool> isReachable() { return std::nullopt; }

    // The main screens.
    virtual void displayLogin() {}
    virtual void displayContacts(const std::shared_ptr<UserProfile>& /*profile*/) {}
    virtual void displayCreateAccount() {}
    // The log-in screen, with the one error popup for a request that failed on a
    // screen the user has just left (the sign-up).
    virtual void displayLoginWithError(const platform::Error& /*error*/) { displayLogin(); }
    virtual void signUpWithLogin(const QString& /*login*/, const QString& /*password*/) {}
    virtual void displayFaceBook(const QString& /*parameters*/) {}
    virtual void displayGoogle(const QString& /*parameters*/) {}

    // The side screens; `show` NO closes the screen instead.
    virtual void displaySettings(bool /*show*/) {}
    virtual void editAvatar() {}
    virtual void editNetworkSettings(bool /*show*/) {}
    virtual void displayImportContacts() {}
    virtual void displayScheduling() {}
    virtual void displayMeetingDetails(const MeetingArgument& /*meeting*/) {}
    virtual void displayContactDetails(const ContactArgument& /*contact*/) {}
    virtual void displayActivityDetails(const ActivityArgument& /*activity*/) {}
    virtual void displaySideWithView(QWidget* /*view*/) {}
    virtual void closeSideView() {}

    // The conference screen: none shows the one held.
    virtual void displayConference(const std::shared_ptr<ConferenceViewController>& /*screen*/) {}
    virtual void closeConference() {}
    // The demonstration conference that the log-in screen made.
    virtual void openConferenceView(const std::shared_ptr<Conference>& /*conference*/) {}
    virtual void mute(bool /*muted*/) {}

    virtual void unload() {}
    virtual void logout() {}
    virtual void quit() {}
};
