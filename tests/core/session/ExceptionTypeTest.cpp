/*
 * Checks the conversion between exception type numbers and names in both directions, including the
 * fallbacks: 9 and -1 give the lower-case "unknown", while an unmatched name gives 4, the number
 * of "Unknown".
 */
#include "core/model/ExceptionType.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionType, NamesAndValuesBothWays) {
    EXPECT_EQ(ExceptionType::convertToString(0), "None");
    EXPECT_EQ(ExceptionType::convertToString(3), "EarlierRequestAlreadyFailed");
    EXPECT_EQ(ExceptionType::convertToString(4), "Unknown");
    EXPECT_EQ(ExceptionType::convertToString(9), "unknown");
    EXPECT_EQ(ExceptionType::convertToString(-1), "unknown");
    EXPECT_EQ(ExceptionType::convertToEnum("Security"), 2);
    EXPECT_EQ(ExceptionType::convertToEnum("Unknown"), 4);
    EXPECT_EQ(ExceptionType::convertToEnum("unknown"), 4);
    EXPECT_EQ(ExceptionType::convertToEnum("business"), 4) << "names are matched exactly";
}

}  // namespace
