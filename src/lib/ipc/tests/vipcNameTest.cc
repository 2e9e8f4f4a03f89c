// Name tables: message and tool ids between integers and texts.

#include "vipcName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(vipcName, IntegerIdsGiveTexts) {
    struct Case { int id; const char* msg; const char* tool; };
    const Case cases[] = {
        {0, "0", "*"},
        {1, "Acknowledgment", "Vnsd"},
        {-1, "-1", "-1"},
        {13, "Ping", "TstServ"},
        {15, "Set Log File Name", "15"},      // tool row 15 is empty
        {19, "19", "Vexec"},                  // message row 19 is empty
        {43, "Macro Record Nack", "Bramsley"},
        {44, "Macro Close", "44"},
        {66, "Reserved66", "66"},
        {84, "Reserved84", "84"},
        {135, "Save Pennaril Schematic if Modified", "135"},
        {136, "136", "136"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string(vitcTransOldToNewMsgID(c.id)), c.msg) << c.id;
        EXPECT_EQ(std::string(vitcTransOldToNewToolID(c.id)), c.tool) << c.id;
    }
}

TEST(vipcName, TextsGiveIntegerIds) {
    struct Case { const char* text; int msg; int tool; };
    const Case cases[] = {
        {"Unused", 21, 0},          // the last message row of the text wins; tool row 0 is not indexed
        {"Vnsd", 0, 1},
        {"Vexec", 0, 19},
        {"*", 0, 0},
        {"vitcTidDFLT", 0, 0},
        {"", 0, 0},
        {"57abc", 57, 57},
        {"  -3", -3, -3},
        {"Ping", 13, 0},
        {"Pong", 48, 0},
        {"Reserved70", 70, 0},
        {"Bramsley", 0, 43},
        {"reserved40", 0, 40},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vitcTransNewToOldMsgID(c.text), c.msg) << c.text;
        EXPECT_EQ(vitcTransNewToOldToolID(c.text), c.tool) << c.text;
    }
    EXPECT_EQ(vitcTransNewToOldToolID(nullptr), 0);
}

// Every filled row goes to its text and back, except texts that a later row
// repeats; the texts of our own rows are distinct within their table.
TEST(vipcName, RowsRoundTrip) {
    for (int id = 1; id < vipcMsgIdLAST; ++id) {
        if (!vipcMsgStrV[id]) continue;
        int back = vitcTransNewToOldMsgID(vitcTransOldToNewMsgID(id));
        if (std::string(vipcMsgStrV[id]) == "Unused") EXPECT_EQ(back, 21);
        else EXPECT_EQ(back, id) << vipcMsgStrV[id];
    }
    for (int id = 1; id < vipcTidLAST; ++id) {
        if (!vipcTidStrV[id]) continue;
        EXPECT_EQ(vitcTransNewToOldToolID(vitcTransOldToNewToolID(id)), id) << vipcTidStrV[id];
    }
}

}  // namespace
