#pragma once

#include "core/model/Activity.h"
#include "pushes/PushUp.pb.h"
#include "responses/Response.pb.h"
#include "toolkit/KTAsyncRequestDelegate.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class Conference;
class EndedConferenceActivity;

// Hears an active activity's announced status and newly invited people. No
// screen sets one.
class ActiveConferenceActivityDelegate {
  public:
    virtual ~ActiveConferenceActivityDelegate() = default;
    virtual void statusUpdated(std::int32_t status) = 0;
    virtual void newInvitedUser(const std::shared_ptr<ShortProfile>& profile) = 0;
};

// Statuses of an active activity.
struct ActiveConferenceStatus {
    static constexpr std::int32_t kLive = 0;            // the user is not in it here
    static constexpr std::int32_t kOnAirHere = 1;       // on the air on this device
    static constexpr std::int32_t kEnded = 2;           // announced, never stored
    static constexpr std::int32_t kOnAirElsewhere = 3;  // another device, or switched away
};

// A running conference the user can join: its id, token and manager, and the
// status of the user in it. Keyed by the text of the conference id. Joined with
// switchInto.
class ActiveConferenceActivity : public BaseConferenceActivity {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    static constexpr const char* kStatusText = "On air";

    // The factories fill `activity`, a new one from the container; its status stays 0.
    // From the activities-loaded response: the date is the invitation time.
    static std::shared_ptr<ActiveConferenceActivity> activeConferencefromProtocol(
        const OMActiveConferenceActivity& message,
        std::shared_ptr<ActiveConferenceActivity> activity);
    // From the user's own new conference: no people, no date (the caller sets it).
    static std::shared_ptr<ActiveConferenceActivity> fromProtocol(
        const OMOwnConferenceCreatedPushUp& push,
        std::shared_ptr<ActiveConferenceActivity> activity);
    // From an invitation: its people, no date (the caller sets it).
    static std::shared_ptr<ActiveConferenceActivity> activeConferenceActivtyFromInvitationProtocol(
        const OMInvitationReceivedPushUp& push, std::shared_ptr<ActiveConferenceActivity> activity);
    // From a conference the user created: one invitation per participant, dated now.
    static std::shared_ptr<ActiveConferenceActivity> activeConferenceFromConference(
        const Conference& conference, std::shared_ptr<ActiveConferenceActivity> activity);

    std::int32_t status() const { return status_; }
    void setStatus(std::int32_t status) { setProperty("status", status_, status); }
    const OptionalGuid& conferenceId() const { return conferenceId_; }
    void setConferenceId(OptionalGuid id) { setProperty("conferenceId", conferenceId_, id); }
    const std::string& securityToken() const { return securityToken_; }
    void setSecurityToken(std::string token) {
        setProperty("securityToken", securityToken_, std::move(token));
    }
    const std::string& managerHost() const { return managerHost_; }
    void setManagerHost(std::string host) {
        setProperty("managerHost", managerHost_, std::move(host));
    }
    std::int64_t managerPort() const { return managerPort_; }
    void setManagerPort(std::int64_t port) { setProperty("managerPort", managerPort_, port); }
    std::shared_ptr<ActiveConferenceActivityDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActiveConferenceActivityDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    std::string statusString() const override { return kStatusText; }
    // The text of the conference id, fixed at the first call.
    KTIdentifierValue identifier() override;
    std::vector<std::string> excludedKeyPathForUpdate() const override;

    // Fills `ended` (a new one from the container) with this activity's date, its
    // invited people as contacts and its description; status and duration are the
    // caller's.
    std::shared_ptr<EndedConferenceActivity> endedActivityfromCurrentActiveConferenceActivity(
        std::shared_ptr<EndedConferenceActivity> ended) const;
    // Tells the delegate; the status itself is not changed.
    void raiseStatusChanged(std::int32_t status);
    // Adds the person with that deadline (milliseconds, unchanged) and tells the delegate.
    void raiseUserInvited(const std::shared_ptr<ShortProfile>& profile, std::int64_t countDown);

    // Joins the conference (SwitchToConferenceRequest); an ended one is not reachable.
    virtual void switchInto(const std::weak_ptr<KTAsyncRequestDelegate>& delegate);

    // The conference id alone, never the token.
    std::string description() override;

  protected:
    template <typename Message>
    void applyConnection(const Message& message) {
        setConferenceId(guidFromWire(message.conferenceId()));
        setSecurityToken(message.securityToken());
        setManagerHost(message.conferenceManagerHost());
        setManagerPort(message.conferenceManagerPort());
        setConferenceInfo(newConferenceInfo(message.conferenceInfo()));
    }

  private:
    std::int32_t status_ = ActiveConferenceStatus::kLive;
    OptionalGuid conferenceId_;
    std::string securityToken_;
    std::string managerHost_;
    std::int64_t managerPort_ = 0;
    std::weak_ptr<ActiveConferenceActivityDelegate> delegate_;
    std::once_flag identifierOnce_;
};
