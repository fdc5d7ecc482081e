#pragma once

#include "envelope/ClientCommon.pb.h"
#include "platform/di/Container.h"
#include "toolkit/KTBusinessObject.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

// One unread counter that the screens show on a tab: live conferences, missed
// conferences, conference invitations, scheduled conferences, meetings, or all.
// The server owns the counts; the badge repository holds one badge per type,
// filed under the type's name ("badgetype_live_conf" ...). The value is never
// below 0. Badges change on the main thread only, as every business object that
// screens observe.
#define BADGE_PROPERTIES(X) X(std::int32_t, type, Type)

class Badge : public KTBusinessObject {
  public:
    static const KTClassInfo& classInfo() {
        static const KTClassInfo info("Badge", &KTBusinessObject::classInfo(),
                                      {BADGE_PROPERTIES(KT_PROPERTY_NAME) "value"});
        return info;
    }
    const KTClassInfo& objectClassInfo() const override { return classInfo(); }
    BADGE_PROPERTIES(KT_PROPERTY_ACCESSORS)

    static constexpr platform::di::Scope kContainerScope = platform::di::Scope::PerLookup;

    // The badge types; the protocol numbers them 1, 2, 3, 5, 4 and 0.
    static constexpr std::int32_t kLiveConference = 1;
    static constexpr std::int32_t kMissedConference = 2;
    static constexpr std::int32_t kConferenceInvitation = 4;
    static constexpr std::int32_t kScheduledConference = 8;
    static constexpr std::int32_t kMeeting = 22;
    static constexpr std::int32_t kAll = 31;

    // A new badge of the counter's type and number (a negative number gives 0).
    static std::shared_ptr<Badge> fromProtocol(const OMBadgeCounter& counter);
    // The type of a protocol counter type; 31 for any value the table lacks.
    static std::int32_t typeFromProtocol(std::int32_t protocolType);
    // The name of a type; "badgetype_ALL" for every number the table lacks.
    static std::string typeToString(std::int32_t type);

    std::int32_t value() const { return value_; }
    // Stores the value, or 0 for a negative one, in one update batch.
    void setValue(std::int32_t value);

    // The name of the type, fixed at the first call.
    KTIdentifierValue identifier() override;

  private:
    BADGE_PROPERTIES(KT_PROPERTY_FIELD)
    std::int32_t value_ = 0;
    std::once_flag identifierOnce_;
};
