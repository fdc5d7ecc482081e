/*
 * Holds what the activity classes share: turning protocol times into dates, making child objects
 * and gathering invited people. The new... helpers use the injected factory when there is one and
 * make_shared otherwise, so addInvitedPeople works in both cases.
 */
#include "core/model/Activity.h"

ActivityDate dateFromProtocolMilliseconds(std::int64_t milliseconds) {
    // Dividing as a double keeps the milliseconds: 1500 becomes 1.5 seconds, where integer
    // division would give 1. The cast then cuts to the clock's own tick.
    const std::chrono::duration<double> seconds(static_cast<double>(milliseconds) / 1000.0);
    return ActivityDate(std::chrono::duration_cast<ActivityDate::duration>(seconds));
}

const KTClassInfo& Activity::classInfo() {
    static const KTClassInfo info("Activity", &KTBusinessObject::classInfo(), {"name", "date"});
    return info;
}

const KTClassInfo& ConferenceActivity::classInfo() {
    static const KTClassInfo info("ConferenceActivity", &Activity::classInfo(),
                                  {"users", "contacts"});
    return info;
}

std::shared_ptr<ContactInvitation> ConferenceActivity::newContactInvitation() const {
    // An empty factory must not be called, hence the test first.
    return contactInvitationFactory ? contactInvitationFactory()
                                    : std::make_shared<ContactInvitation>();
}

std::shared_ptr<ShortProfile> ConferenceActivity::newShortProfile() const {
    return shortProfileFactory ? shortProfileFactory() : std::make_shared<ShortProfile>();
}

std::shared_ptr<ConferenceInfo> ConferenceActivity::newConferenceInfo(
    const OMConferenceInfo& message) const {
    auto info =
        conferenceInfoFactory ? conferenceInfoFactory() : std::make_shared<ConferenceInfo>();
    return ConferenceInfo::conferenceInfoFromProtocol(message, info);
}

void ConferenceActivity::addInvitedPeople(
    const google::protobuf::RepeatedPtrField<OMInvitation>& invited) {
    // Works on copies and sets each list once at the end, so a whole batch makes one property
    // change per list. Each person adds one entry to both, in message order and without a check
    // for duplicates.
    ContactInvitations users = users_;
    ShortProfiles contacts = contacts_;
    for (const OMInvitation& person : invited) {
        users.push_back(ContactInvitation::fromProtocol(person, newContactInvitation()));
        contacts.push_back(
            ShortProfile::shortProfileFromProtocolShortProfile(person.user(), newShortProfile()));
    }
    setUsers(std::move(users));
    setContacts(std::move(contacts));
}

const KTClassInfo& BaseConferenceActivity::classInfo() {
    static const KTClassInfo info("BaseConferenceActivity", &ConferenceActivity::classInfo(),
                                  {"statusString", "conferenceInfo"});
    return info;
}

KTIdentifierValue BaseConferenceActivity::identifier() {
    return conferenceInfo_ ? conferenceInfo_->identifier() : KTIdentifierValue{};
}
