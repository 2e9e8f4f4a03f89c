// Invariant checks: live in the sanitizer build, where a false one names
// its place and condition and aborts; not even evaluated elsewhere.

#include "qxAssert.h"

#include <gtest/gtest.h>

#ifdef QX_SANITIZED

TEST(qxAssert, AFalseInvariantNamesFileLineAndConditionAndAborts) {
    int links = 2;
    EXPECT_DEATH(qxAssert(links == 3), "qxAssertTest\\.cc:[0-9]+: invariant failed: links == 3");
}

TEST(qxAssert, ATrueInvariantIsEvaluatedOnceAndGoesOn) {
    int evaluated = 0;
    qxAssert(++evaluated == 1);
    EXPECT_EQ(evaluated, 1);
}

#else

TEST(qxAssert, TheConditionIsNotEvaluated) {
    int evaluated = 0;
    qxAssert(++evaluated == 1);
    qxAssert(++evaluated == 0);
    EXPECT_EQ(evaluated, 0);
}

#endif
