// Every number the contexts, event environments, channels, terminals and
// child processes add to the error chain has its text in "vipc".

#include "vipcErr.h"

#include <gtest/gtest.h>

#include <cstring>

// Each number gets an error added with one argument; tool "vipc", error severity, and a text
// longer than 10 characters without "no message" are checked.
TEST(vipcMsg, EveryNumberOfTheBaseHasItsText) {
    const int numbers[] = {
        1048, 1049, 1050, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1063, 1069, 1070, 1071,
        1072, 1073, 1074, 1075, 1076, 1077, 1078, 1079, 1128, 1129, 1130, 1131, 1132, 1133,
        1134, 1135, 1136, 1138, 1139, 1141, 1143, 1166, 1167, 1170, 1187, 1189, 1190, 1191,
        1192, 1193, 1195, 1197, 1198, 1200, 1201, 1204, 1218, 1224, 1225, 1226, 1227, 1228,
        1229, 1232, 1234, 1235, 1241, 1243, 1250, 1251, 1252, 1255, 1257, 1263, 1266, 1267,
        1268, 1276, 1277, 1279, 1280, 1281, 1304, 1305, 1306, 1308, 1309, 1315, 1324};
    for (int n : numbers) {
        qxErr* e = vipcErrAddVa(n, "argument");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->number, n);
        EXPECT_STREQ(e->tool, "vipc") << n;
        EXPECT_EQ(e->severity, qxErrSevError) << n;
        ASSERT_NE(e->text, nullptr) << n;
        EXPECT_GT(strlen(e->text), 10u) << n;
        EXPECT_EQ(strstr(e->text, "no message"), nullptr) << n << ": " << e->text;
        // Cleared each round so the chain holds one entry and each check reads its own error.
        vipcErrClear(0);
    }
}
