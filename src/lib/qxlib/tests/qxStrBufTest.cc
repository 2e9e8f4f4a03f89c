// Managed strings and string buffers.

#include "qxStrBuf.h"

#include <gtest/gtest.h>

TEST(qxStrBuf, Smoke) {
    char* s = qxStrCpy("hello");
    EXPECT_STREQ(s, "hello");
    qxStrFree(s);
}
