#pragma once

#include "core/model/Activity.h"
#include "responses/Response.pb.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Statuses of an ended activity.
struct EndedConferenceStatus {
    static constexpr std::int32_t kAttended = 0;
    static constexpr std::int32_t kMissed = 1;
    static constexpr std::int32_t kCancelled = 2;
};

// A finished conference of the history: who took part, how it ended for the user,
// how long it lasted. Its status never changes once made.
class EndedConferenceActivity : public BaseConferenceActivity {
  public:
    static const KTClassInfo& classInfo();
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }

    // Fills `activity` (a new one from the container) from the history's entry.
    static std::shared_ptr<EndedConferenceActivity> endedConferencefromProtocol(
        const OMEndedConferenceActivity& message,
        std::shared_ptr<EndedConferenceActivity> activity);
    // 0, 1 and 2 as they are; anything else is 0.
    static std::int32_t fromProtocolStatus(std::int32_t status);

    std::int32_t status() const { return status_; }
    void setStatus(std::int32_t status) { setProperty("status", status_, status); }
    // Seconds.
    std::int64_t duration() const { return duration_; }
    void setDuration(std::int64_t seconds) { setProperty("duration", duration_, seconds); }

    // "Attended", "Cancelled", and "Missed" for any other status.
    std::string statusString() const override;
    static std::string statusString(std::int32_t status);
    // The end of the conference.
    ActivityDate dateWithDuration() const;
    // The contacts' user id texts, in order.
    std::vector<std::string> userIds() const;

  private:
    std::int32_t status_ = EndedConferenceStatus::kAttended;
    std::int64_t duration_ = 0;
};
