/*
 * Maps the keys used by the screens to English texts, through one constant hash table that
 * localizedString reads. The table is built on the first lookup and does not change afterwards. A
 * lookup cannot fail: an unknown key comes back as its own text, which makes a missing entry
 * visible on screen.
 */
#include "ViewController/Shell/LocalizedStrings.h"

#include <QHash>

namespace ombrel::ui {
namespace {

const QHash<QString, QString>& englishTable() {
    // Built once, on the first call; C++ guarantees that this initialization happens once even if
    // several threads arrive together. Keys are shared by all screens and must be unique, since a
    // later entry with the same key replaces the earlier one. The limits in the texts are plain
    // words: "5 characters" stands in both signup_password_key and signup_invalid_password_key, so
    // the two have to be changed together.
    static const QHash<QString, QString> table{
        // The menus of the status-bar item and of the dock.
        {"Log out", "Log out"},
        {"Show window", "Show window"},
        // The log-in screen.
        {"no_network_key", "No network connection. Ombrel reconnects when it is back."},
        {"bad_login_or_password_key", "Wrong e-mail address or password."},
        {"default_login_error_key", "The log-in failed. Please try again."},
        {"login_key", "E-mail address"},
        {"password_key", "Password"},
        {"email_invalid_key", "This is not a valid e-mail address"},
        {"account_not_activated_key", "Your account is not activated yet."},
        {"forgot_password_title_key", "Forgotten your password?"},
        {"reset_password_success_title_key", "Password reset"},
        {"reset_password_success_message_key",
         "We have sent an e-mail to %1 with a link to choose a new password."},
        {"network_error_key", "Network error"},
        {"demo_introduction_title_key", "Welcome to Ombrel"},
        {"demo_introduction_text_key",
         "Try a conference before you sign up. Two stand-in participants are waiting for "
         "you in a demonstration room. Put on headphones: you hear each voice from its own "
         "place around you, and you can leave whenever you like."},
        // The sign-up screen (its rules' texts are the settings window's).
        {"signup_email_key", "E-mail address"},
        {"signup_password_key", "Password (5 characters or more, no space)"},
        {"signup_password_confirmation_key", "Password again"},
        {"signup_firstname_key", "First name"},
        {"signup_lastname_key", "Last name"},
        {"signup_nickname_key", "Nickname"},
        {"signup_city_key", "City"},
        {"signup_country_key", "Country"},
        {"signup_company_key", "Company"},
        {"signup_job_key", "Job title"},
        {"signup_verify_email_title_key", "Check your e-mail address"},
        // The settings window.
        {"signup_invalid_firstname_key", "At least 2 characters"},
        {"signup_invalid_lastname_key", "At least 2 characters"},
        {"signup_invalid_nickname_key", "At least 3 characters"},
        {"signup_invalid_password_key", "At least 5 characters, without spaces"},
        {"signup_invalid_password_confirmation_key", "The two passwords differ"},
        {"resend_activation_mail_title_key", "Not validated yet"},
        {"email_already_used_key", "This address is already used"},
        {"add_email_placeholder_key", "Another e-mail address"},
        {"error_profile_picture_key", "The picture could not be saved"},
        {"old_password_key", "Current password"},
        {"new_password_key", "New password"},
        {"confirm_password_key", "New password again"},
        {"change_password_succes_message_key", "Your password has been changed."},
        {"change_password_error_message_key", "The password could not be changed."},
        {"change_password_requiered_attention_message_key",
         "Press \"Change password\" to send the new password, or Cancel."},
        // The validating text field.
        {"required_key", "This field is required"},
        // The import hub.
        {"custom_invite_text_placeholder_key", "Add a personal message to your email invitation."},
        {"error_occured_title_key", "An error occurred"},
        {"invites_error_invite_message_key",
         "Your invitations could not be sent: you may not invite more people for now."},
    };
    // The reference stays valid until the program's static objects are destroyed.
    return table;
}

}  // namespace

// Matches the key character for character, including case, so a key renamed in the table must be
// renamed where it is looked up. Placeholders are returned unfilled: the text of
// reset_password_success_message_key still contains %1, which the caller replaces.
QString localizedString(const QString& key) {
    // The second argument is the fallback: "login_key" gives "E-mail address", while a key without
    // an entry, such as "other_key", gives "other_key".
    return englishTable().value(key, key);
}

}  // namespace ombrel::ui
