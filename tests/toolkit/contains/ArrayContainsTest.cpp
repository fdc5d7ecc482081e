/*
 * Checks that a text is found in a list by an exact, case-sensitive match of a whole element, in
 * lists of mixed types as well as lists of strings.
 */
#include "toolkit/KTArrayContains.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace {

TEST(ArrayContainsTest, FindsTextsExactlyAndSkipsOtherElements) {
    // The second element holds a std::string and the third a const char*, so the search has to
    // recognise both.
    const std::vector<std::any> mixed = {std::any(42), std::any(std::string("OMGroupAddedPushUp")),
                                         std::any("OMGroupRemovedPushUp")};
    EXPECT_TRUE(KTArrayContains::containsString(mixed, "OMGroupAddedPushUp"));
    EXPECT_TRUE(KTArrayContains::containsString(mixed, "OMGroupRemovedPushUp"));
    EXPECT_FALSE(KTArrayContains::containsString(mixed, "omgroupaddedpushup"));
    EXPECT_FALSE(KTArrayContains::containsString(mixed, "42"));
    EXPECT_FALSE(KTArrayContains::containsString(std::vector<std::any>{}, ""));

    const std::vector<std::string> handled = {"OMWhisperAcceptedPushUp", "OMWhisperLeftPushUp"};
    EXPECT_TRUE(KTArrayContains::containsString(handled, "OMWhisperLeftPushUp"));
    EXPECT_FALSE(KTArrayContains::containsString(handled, "OMWhisperLeft"));
}

}  // namespace
