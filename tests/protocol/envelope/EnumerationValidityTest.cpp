// The valid numbers of every enumeration of the common and error files, and the value
// an absent field reads.
#include "envelope/ClientCommon.pb.h"
#include "envelope/ClientError.pb.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace {

// Checks the generated validity function and descriptor of an enumeration against a hand-written
// set of numbers. A table holds a case for each enumeration, and one parameterized test runs once
// per case: it probes the function around and far outside the expected numbers, then compares the
// descriptor's first value and value count with the same set. An enumeration that gains or loses a
// number therefore fails until its row is changed too.
struct EnumerationCase {
    std::string name;
    bool (*isValid)(int32_t);
    const google::protobuf::EnumDescriptor* descriptor;
    std::set<int32_t> valid;
};

// Both ends are included, so range(0, 4) gives five numbers. A first above last gives an empty
// set, which the test cannot take because it dereferences begin().
std::set<int32_t> range(int32_t first, int32_t last) {
    std::set<int32_t> values;
    for (int32_t v = first; v <= last; ++v) {
        values.insert(v);
    }
    return values;
}

std::vector<EnumerationCase> enumerationCases() {
    // Rows starting at 1 state that 0 is refused. The meeting event numbers are listed singly
    // because they have gaps: 10, 13 to 20 and 22 to 100 must be refused.
    return {
        {"OMPresenceStatus", OMPresenceStatusIsValidValue, OMPresenceStatus_descriptor(),
         range(0, 4)},
        {"OMExternalNetwork", OMExternalNetworkIsValidValue, OMExternalNetwork_descriptor(),
         range(0, 7)},
        {"OMConferenceUserStatus", OMConferenceUserStatusIsValidValue,
         OMConferenceUserStatus_descriptor(), range(1, 4)},
        {"OMConferenceType", OMConferenceTypeIsValidValue, OMConferenceType_descriptor(),
         range(1, 4)},
        {"OMConferenceStatus", OMConferenceStatusIsValidValue, OMConferenceStatus_descriptor(),
         range(0, 2)},
        {"OMBadgeCounterType", OMBadgeCounterTypeIsValidValue, OMBadgeCounterType_descriptor(),
         range(0, 5)},
        {"OMGroupType", OMGroupTypeIsValidValue, OMGroupType_descriptor(), range(0, 6)},
        {"OMDeviceType", OMDeviceTypeIsValidValue, OMDeviceType_descriptor(), range(0, 5)},
        {"OMShortProfileType", OMShortProfileTypeIsValidValue, OMShortProfileType_descriptor(),
         range(1, 3)},
        {"OMScheduledMeetParticipantStatus", OMScheduledMeetParticipantStatusIsValidValue,
         OMScheduledMeetParticipantStatus_descriptor(), range(0, 4)},
        {"OMQualityIndicator", OMQualityIndicatorIsValidValue, OMQualityIndicator_descriptor(),
         range(0, 5)},
        {"OMMeetingEventType",
         OMMeetingEventTypeIsValidValue,
         OMMeetingEventType_descriptor(),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 21, 101}},
        {"OMEventType", OMEventTypeIsValidValue, OMEventType_descriptor(), range(1, 11)},
        {"OMFavoriteType", OMFavoriteTypeIsValidValue, OMFavoriteType_descriptor(), range(1, 2)},
        {"OMLoginFailedError_Cause", OMLoginFailedError_CauseIsValidValue,
         OMLoginFailedError_Cause_descriptor(), range(1, 9)},
        {"OMNotAuthorizedError_Cause", OMNotAuthorizedError_CauseIsValidValue,
         OMNotAuthorizedError_Cause_descriptor(), range(1, 6)},
        {"OMInvalidEmailError_Cause", OMInvalidEmailError_CauseIsValidValue,
         OMInvalidEmailError_Cause_descriptor(), range(1, 4)},
        {"OMParsingError_Cause", OMParsingError_CauseIsValidValue,
         OMParsingError_Cause_descriptor(), range(1, 6)},
    };
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of
// EnumerationCase. Failures then show the name instead of raw bytes.
void PrintTo(const EnumerationCase& c, std::ostream* os) {
    *os << c.name;
}

class EnumerationValidity : public testing::TestWithParam<EnumerationCase> {};

TEST_P(EnumerationValidity, AcceptsExactlyItsNumbers) {
    const EnumerationCase& c = GetParam();
    // The sweep runs past both ends of the table's numbers, whose highest is 101, so gaps and
    // neighbours are probed as well as members.
    for (int32_t v = -2; v <= 128; ++v) {
        EXPECT_EQ(c.isValid(v), c.valid.count(v) == 1) << v;
    }
    EXPECT_FALSE(c.isValid(INT32_MIN));
    EXPECT_FALSE(c.isValid(INT32_MAX));
    // What an absent field reads: the first declared value, the lowest valid number.
    EXPECT_EQ(c.descriptor->value(0)->number(), *c.valid.begin());
    // Catches a declared value that lies outside the sweep, which the loop would miss.
    EXPECT_EQ(c.descriptor->value_count(), static_cast<int>(c.valid.size()));
}

INSTANTIATE_TEST_SUITE_P(Enumerations, EnumerationValidity, testing::ValuesIn(enumerationCases()),
                         [](const testing::TestParamInfo<EnumerationCase>& info) {
                             // gtest requires unique names made of letters, digits and
                             // underscores.
                             return info.param.name;
                         });

}  // namespace
