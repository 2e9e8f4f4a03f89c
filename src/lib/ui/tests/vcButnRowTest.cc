// Button rows without a display: the buttons a row is built of, Get and
// GetDefault, stepping with wrapping and disabled buttons, the default
// index that a focus loss returns to, appending, the Motif labels and the
// type check.

#include "vcBorder.h"
#include "vcButnRow.h"
#include "vcButton.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTable.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"

#include <gtest/gtest.h>

#include <string>

static vcBrastile shellV;
static std::string firedV;

static void fire(qxWord data, vcEvent*) {
    firedV += reinterpret_cast<const char*>(data);
}

class vcButnRowTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcButtonInit();
        vcBorderInit();
        vcLabelInit();
        vcTableInit();
    }
    void TearDown() override {
        if (row != nullptr) vcRegionDestroy(row), vcRegionFree(row);
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A row of "accept", "cancel", "help" labelled "Accept", "Continue",
    // "Help": made natively, or by a script (in its variable "row").
    void make(int script = 0) {
        vcButnRowInit();
        if (!script) {
            row = vcRegionCopy(vcButnRowCreate("row", nullptr, "accept", "Accept", fire,
                                               qxWord("A"), "cancel", "Continue", fire,
                                               qxWord("C"), "help", "Help", fire, qxWord("H"),
                                               nullptr));
            return;
        }
        std::string made = Script("function b(name, label) list (name, label, func () { nil; }, nil);"
                                  "descs := list (b (\"accept\", \"Accept\"), b (\"cancel\","
                                  " \"Continue\"), b (\"help\", \"Help\")); 1;");
        ASSERT_EQ(made, "1");
        qxWord value = reinterpret_cast<qxWord>(Global("descs"));
        row = vcRegionCopy(vcRegionCreate1("row", vcButnRowFacV, vscmVT, &value, nullptr));
        Script("descs := nil;");
    }
    // Steps with "NextControl" (1), "PrevControl" (-1) or "_FocusOut" (0);
    // the name of the current button.
    std::string step(int how) {
        const char* op = how > 0 ? "NextControl" : how < 0 ? "PrevControl" : "_FocusOut";
        qxTypespec* types[2] = {vcButnRowVT, vcEventVT};
        qxWord words[2] = {vcRegionGetData(row), 0};
        EXPECT_TRUE(vscmFuncall(vscmStaticStringToSymbol(op), vcFacEnv(vcButnRowFacV), qxVoidVT,
                                2, types, words));
        return vcRegionName(vcButnRowGetDefault(row));
    }
    // Whether button n wears the default ring.
    int ring(int n) {
        vcRegion* border = vcRegionFindFac(vcButnRowGet(row, n), vcBorderFacV);
        return (reinterpret_cast<vcBorder*>(vcRegionGetData(border))->packed &
                vcBorderIsDfltButton) != 0;
    }
    // The text of button n's label.
    std::string label(int n) {
        vcRegion* l = vcRegionFindFac(vcButnRowGet(row, n), vcLabelFacV);
        return reinterpret_cast<const char*>(vcRegionGetData(l));
    }
    vcRegion* row = nullptr;
};

TEST_F(vcButnRowTest, ARowIsTextButtonsInATableWithTheRingOnTheFirst) {
    make();
    vcRegion* table = vcRegionFindFac(row, vcTableFacV);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(vcRegionName(table), "button_row_table");
    int rows = 0, cols = 0;
    vcTableDimensions(table, &rows, &cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 3);
    const char* names[] = {"accept", "cancel", "help"};
    for (int i = 0; i < 3; i++) {
        vcRegion* b = vcButnRowGet(row, i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b, vcTableGet(table, 0, i));
        EXPECT_EQ(vcRegionFac(b), vcButtonFacV);
        EXPECT_STREQ(vcRegionName(b), names[i]);
        EXPECT_EQ(ring(i), i == 0) << i;
    }
    EXPECT_EQ(label(1), "Continue");
    EXPECT_EQ(vcButnRowGet(row, 3), nullptr);
    EXPECT_EQ(vcButnRowGet(row, -1), nullptr);
    EXPECT_EQ(vcButnRowGetDefault(row), vcButnRowGet(row, 0));
    // Activating a button runs its fire procedure with its data.
    vcRegion* help = vcButnRowGet(row, 2);
    vcEvent* e = vcEventCreate(0, 0, 13, nullptr, nullptr, help, vcRegionArea(help));
    vcRegionActivate(help, e);
    vcEventDestroy(e);
    EXPECT_EQ(firedV, "H");
    firedV.clear();
}

TEST_F(vcButnRowTest, SteppingWrapsSkipsDisabledButtonsAndAFocusLossGoesBackToTheDefault) {
    make(1);
    EXPECT_EQ(step(1), "cancel");
    EXPECT_EQ(ring(0), 0);
    EXPECT_EQ(ring(1), 1);
    EXPECT_EQ(step(1), "help");
    EXPECT_EQ(step(1), "accept");       // wraps
    EXPECT_EQ(step(-1), "help");        // wraps backwards
    vcRegionEnable(vcButnRowGet(row, 0), 0, 0);
    EXPECT_EQ(step(1), "cancel");       // "accept" skipped
    EXPECT_EQ(step(0), "accept");       // focus lost: the default, disabled or not
    EXPECT_EQ(ring(0), 1);
    EXPECT_EQ(ring(1), 0);
    vcButnRowSetDefault(row, 2);
    EXPECT_EQ(step(-1), "cancel");
    EXPECT_EQ(step(0), "help");
    // Nothing enabled: the current button stays.
    vcRegionEnable(vcButnRowGet(row, 1), 0, 0);
    vcRegionEnable(vcButnRowGet(row, 2), 0, 0);
    EXPECT_EQ(step(1), "help");
    EXPECT_EQ(step(-1), "help");
    // A default outside the row changes nothing.
    vcButnRowSetDefault(row, 7);
    EXPECT_EQ(step(0), "help");
}

TEST_F(vcButnRowTest, AddAppendsAButtonWithoutTheRing) {
    make(1);
    vcButnRowAdd(row, "more", "More", fire, qxWord("M"));
    vcRegion* table = vcRegionFindFac(row, vcTableFacV);
    int rows = 0, cols = 0;
    vcTableDimensions(table, &rows, &cols);
    EXPECT_EQ(cols, 4);
    EXPECT_STREQ(vcRegionName(vcButnRowGet(row, 3)), "more");
    EXPECT_EQ(ring(3), 0);
    EXPECT_EQ(step(-1), "more");
}

TEST_F(vcButnRowTest, UnderMotifAcceptAndContinueReadOK) {
    shellV.ui = vcUiMotif;
    make();
    EXPECT_EQ(label(0), "OK");
    EXPECT_EQ(label(1), "OK");
    EXPECT_EQ(label(2), "Help");
    EXPECT_STREQ(vcRegionName(vcButnRowGet(row, 1)), "cancel");
}

TEST_F(vcButnRowTest, OperationsOnAnotherRegionFailWith1341) {
    make();
    vcRegion* label = vcRegionFindFac(vcButnRowGet(row, 0), vcLabelFacV);
    EXPECT_EQ(FailureOf([&] { vcButnRowGet(label, 0); }), "E1341");
    EXPECT_EQ(FailureOf([&] { vcButnRowSetDefault(label, 0); }), "E1341");
    EXPECT_EQ(FailureOf([&] { vcButnRowAdd(label, "x", "X", fire, 0); }), "E1341");
}
