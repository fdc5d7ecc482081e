#pragma once

#include "core/model/Activity.h"
#include "envelope/ClientCommon.pb.h"
#include "toolkit/KTBusinessObject.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// An invitee of a planned meeting: a member (with a profile) or an e-mail address.
class ScheduledMeetParticipant : public KTBusinessObject {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    // Fills `participant`; `profile` (a new one from the container) becomes its
    // profile only when the message has one.
    static std::shared_ptr<ScheduledMeetParticipant> scheduledMeetParticipantFromProtocol(
        const OMScheduledMeetParticipant& message,
        std::shared_ptr<ScheduledMeetParticipant> participant,
        std::shared_ptr<ShortProfile> profile);

    const std::shared_ptr<ShortProfile>& profile() const { return profile_; }
    void setProfile(std::shared_ptr<ShortProfile> profile) {
        setProperty("profile", profile_, std::move(profile));
    }
    const std::string& email() const { return email_; }
    void setEmail(std::string email) { setProperty("email", email_, std::move(email)); }

  private:
    std::shared_ptr<ShortProfile> profile_;
    std::string email_;
};

using ScheduledMeetParticipants = std::vector<std::shared_ptr<ScheduledMeetParticipant>>;

// A planned meeting, possibly recurring, keyed by its meet id; while a conference
// runs for it, it names that conference and stands at the current time.
class ScheduledConferenceActivity : public BaseConferenceActivity {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    // Fills `activity` (a new one from the container); the message's rule is not
    // read, its recurrence text is.
    static std::shared_ptr<ScheduledConferenceActivity> scheduledConferencefromProtocol(
        const OMScheduledConferenceActivity& message,
        std::shared_ptr<ScheduledConferenceActivity> activity);

    const std::string& meetId() const { return meetId_; }
    void setMeetId(std::string meetId) { setProperty("meetId", meetId_, std::move(meetId)); }
    const ScheduledMeetParticipants& participants() const { return participants_; }
    void setParticipants(ScheduledMeetParticipants participants) {
        setProperty("participants", participants_, std::move(participants));
    }
    ActivityDate nextOccurenceDate() const { return nextOccurenceDate_; }
    void setNextOccurenceDate(ActivityDate date) {
        setProperty("nextOccurenceDate", nextOccurenceDate_, date);
    }
    // The text of the running conference's id; none while none runs.
    const std::optional<std::string>& liveConferenceId() const { return liveConferenceId_; }
    void setLiveConferenceId(std::optional<std::string> id) {
        setProperty("liveConferenceId", liveConferenceId_, std::move(id));
    }
    const std::string& recurrenceString() const { return recurrenceString_; }
    void setRecurrenceString(std::string text) {
        setProperty("recurrenceString", recurrenceString_, std::move(text));
    }

    // Now while a conference runs for it, else the next occurrence.
    ActivityDate date() const override;
    bool isRecurring() const { return !recurrenceString_.empty(); }
    KTIdentifierValue identifier() override { return KTIdentifierValue(meetId_); }

  private:
    std::string meetId_;
    ScheduledMeetParticipants participants_;
    ActivityDate nextOccurenceDate_{};
    std::optional<std::string> liveConferenceId_;
    std::string recurrenceString_;
};
