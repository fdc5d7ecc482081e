#pragma once

#include "core/connection/requests/RequestExecutor.h"
#include "core/model/ConferenceInfo.h"
#include "core/model/ContactInvitation.h"
#include "core/model/ShortProfile.h"
#include "platform/di/Container.h"
#include "platform/di/Injections.h"
#include "toolkit/KTBusinessObject.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ActivityDate = std::chrono::system_clock::time_point;
using ContactInvitations = std::vector<std::shared_ptr<ContactInvitation>>;
using ShortProfiles = std::vector<std::shared_ptr<ShortProfile>>;

// A protocol time (milliseconds since 1970) as a date, keeping the fraction of a
// second.
ActivityDate dateFromProtocolMilliseconds(std::int64_t milliseconds);

// One entry of the conference history or of the running and planned conferences:
// a title and the moment it stands for.
class Activity : public KTBusinessObject {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    const std::string& name() const { return name_; }
    void setName(std::string name) { setProperty("name", name_, std::move(name)); }
    // The invitation, creation, start or next occurrence; a subclass may read it
    // from elsewhere.
    virtual ActivityDate date() const { return date_; }
    void setDate(ActivityDate date) { setProperty("date", date_, date); }

  private:
    std::string name_;
    ActivityDate date_{};
};

// An activity of a conference: the people invited to it, as invitations with their
// ringing times and as profiles, and the executor of its join requests.
class ConferenceActivity : public Activity {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;
    static void declareInjections(platform::di::Injections<ConferenceActivity>& in) {
        in.property("executor", &ConferenceActivity::executor);
        in.factory("contactInvitationFactory", &ConferenceActivity::contactInvitationFactory);
        in.factory("shortProfileFactory", &ConferenceActivity::shortProfileFactory);
        in.factory("conferenceInfoFactory", &ConferenceActivity::conferenceInfoFactory);
    }

    const ContactInvitations& users() const { return users_; }
    void setUsers(ContactInvitations users) { setProperty("users", users_, std::move(users)); }
    const ShortProfiles& contacts() const { return contacts_; }
    void setContacts(ShortProfiles contacts) {
        setProperty("contacts", contacts_, std::move(contacts));
    }

    std::vector<std::string> excludedKeyPathForUpdate() const override {
        return {"executor", "conferenceId", "securityToken", "managerHost", "managerPort"};
    }

    std::shared_ptr<RequestExecutor> executor;
    platform::di::Factory<ContactInvitation> contactInvitationFactory;
    platform::di::Factory<ShortProfile> shortProfileFactory;
    platform::di::Factory<ConferenceInfo> conferenceInfoFactory;

  protected:
    // New objects of this activity's container (plain ones outside a container).
    std::shared_ptr<ContactInvitation> newContactInvitation() const;
    std::shared_ptr<ShortProfile> newShortProfile() const;
    std::shared_ptr<ConferenceInfo> newConferenceInfo(const OMConferenceInfo& message) const;
    // The invitations and profiles of a protocol list of invited people.
    void addInvitedPeople(const google::protobuf::RepeatedPtrField<OMInvitation>& invited);

  private:
    ContactInvitations users_;
    ShortProfiles contacts_;
};

// A conference activity with a description, keyed by it (the text of the
// conference id), and a status text.
class BaseConferenceActivity : public ConferenceActivity {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    virtual std::string statusString() const { return statusString_; }
    void setStatusString(std::string text) {
        setProperty("statusString", statusString_, std::move(text));
    }
    const std::shared_ptr<ConferenceInfo>& conferenceInfo() const { return conferenceInfo_; }
    void setConferenceInfo(std::shared_ptr<ConferenceInfo> info) {
        setProperty("conferenceInfo", conferenceInfo_, std::move(info));
    }

    // The description's identifier; none without a description.
    KTIdentifierValue identifier() override;

  private:
    std::string statusString_;
    std::shared_ptr<ConferenceInfo> conferenceInfo_;
};
