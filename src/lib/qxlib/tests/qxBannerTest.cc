// The banner line: tool part, suite part, and names too long for it.

#include "qxBanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The suite part alone ends in a newline; given a tool, the tool name, " - V" and the version come
// first and are joined to the suite part by "; ".
TEST(qxBanner, ToolAndSuiteParts) {
    char buffer[QX_BANNER_SIZE];
    EXPECT_STREQ(qxBannerStrZB(buffer), "Quillamot 5.2 (051494)\n");
    EXPECT_STREQ(qxBannerStr(buffer, "qxinstall", "1.2"),
                 "qxinstall - V1.2; Quillamot 5.2 (051494)\n");
}

TEST(qxBanner, LongNamesAreCutAndTheSuitePartKept) {
    // The buffer is eight bytes longer than QX_BANNER_SIZE and filled with 'z', so the check on
    // its last byte shows whether a banner reached past its size.
    char buffer[QX_BANNER_SIZE + 8];
    memset(buffer, 'z', sizeof buffer);
    std::string tool(400, 't'), version(300, 'v');
    for (auto [t, v] : {std::pair{tool, std::string("1.0")}, {std::string("x"), version},
                        {tool, version}}) {
        qxBannerStr(buffer, t.c_str(), v.c_str());
        std::string s(buffer);
        EXPECT_LT(s.size(), size_t(QX_BANNER_SIZE));
        // The 23 characters are the whole suite part, so when a name is too long, the tool name or
        // version is what gets cut.
        EXPECT_EQ(s.substr(s.size() - 23), "Quillamot 5.2 (051494)\n");
        EXPECT_NE(s.find(" - V"), std::string::npos);
        EXPECT_EQ(buffer[QX_BANNER_SIZE + 7], 'z');
    }
}
