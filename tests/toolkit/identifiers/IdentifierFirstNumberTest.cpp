/*
 * Needs a process where no number was drawn before, since the request identifier and both factory
 * calls advance one shared counter.
 */
#include "toolkit/KTIdentifierFactory.h"
#include "toolkit/KTRequestIdentifier.h"

#include <gtest/gtest.h>

namespace {

TEST(IdentifierFirstNumber, RequestsAndObjectsShareOneCounterThatStartsAtOne) {
    const KTRequestIdentifier first = KTRequestIdentifier::identifierWithType("Login");
    EXPECT_EQ(first.requestId(), 1);
    EXPECT_EQ(KTIdentifierFactory::createNumberIdentifier(), 2);
    EXPECT_EQ(KTIdentifierFactory::nextId(), 3);
}

}  // namespace
