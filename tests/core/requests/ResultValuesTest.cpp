// The result values' behaviours beyond storage: class operations, the sorted
// reading, and the log texts.
#include "core/requests/ValueResults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

TEST(ValueResults, BooleanResultWithValueDescribesItselfAsOneOrZero) {
    std::shared_ptr<BooleanResult> yes = BooleanResult::booleanResultWithValue(true);
    std::shared_ptr<BooleanResult> no = BooleanResult::booleanResultWithValue(false);
    EXPECT_TRUE(yes->value);
    EXPECT_FALSE(no->value);
    EXPECT_EQ(yes->description(), "BOOLEAN result 1");
    EXPECT_EQ(no->description(), "BOOLEAN result 0");
}

TEST(ValueResults, GuidResultShowsTheGuidText) {
    GuidResult result;
    EXPECT_EQ(result.description(), "GUID response (null)");
    result.guid = KTGUID::guidRef("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(result.description(), "GUID response 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
}

TEST(ValueResults, AClassWithoutItsOwnDescriptionShowsItsName) {
    StringResult result;
    result.value = "shown nowhere";
    EXPECT_EQ(result.description(), "<StringResult>");
    EXPECT_EQ(result.className(), "StringResult");
}

}  // namespace
