// The shell's text and icon button helpers without a display: what a
// button is made of, the preferences each part gets, and a border that
// cannot be made.

#include "vcBorder.h"
#include "vcButton.h"
#include "vcFac.h"
#include "vcIcon.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <string>

static vcBrastile shellV;

static void fire(qxWord, vcEvent*) {}

// A preference list of one integer option.
static vscmSexp intPref(const char* name, long value) {
    qxWord w = qxWord(value);
    vscmGcVar cell(vscmTypespecConsCopy(qxIntVT, &w));
    return vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), nullptr);
}

class vcZbButton : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcButtonInit();
        vcBorderInit();
        vcLabelInit();
        vcIconInit();
    }
    void TearDown() override {
        vcIconPurge();
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
};

TEST_F(vcZbButton, ButtonsAreALabelOrIconInABorderInAButton) {
    vscmGcVar borderPrefs(intPref("width", 3));
    vcRegion* b = vcRegionCopy(
        vcZbLabelButtonCreate2("b", "Text", nullptr, borderPrefs.v, fire, 0, nullptr));
    EXPECT_EQ(vcRegionFac(b), vcButtonFacV);
    vcRegion* border = vcRegionFindFac(b, vcBorderFacV);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(vcRegionParent(border), b);
    EXPECT_EQ(reinterpret_cast<vcButton*>(vcRegionGetData(b))->highlight, border);
    EXPECT_EQ(reinterpret_cast<vcBorder*>(vcRegionGetData(border))->width, 3);
    vcRegion* label = vcRegionFindFac(border, vcLabelFacV);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(vcRegionGetData(label)), "Text");
    vcRegionDestroy(b);
    vcRegionFree(b);

    vcRegion* i = vcRegionCopy(vcZbIconButtonCreate("i", "info", nullptr, fire, 0, nullptr));
    EXPECT_NE(vcRegionFindFac(vcRegionFindFac(i, vcBorderFacV), vcIconFacV), nullptr);
    vcRegionDestroy(i);
    vcRegionFree(i);
}

// The label made before is destroyed with the failure (the leak checker
// of the sanitized runs sees it otherwise).
TEST_F(vcZbButton, ABorderThatCannotBeMadeFailsAndLeavesNothingBehind) {
    vscmGcVar bad(intPref("no_such_option", 1));
    EXPECT_EQ(FailureOf([&] {
                  vcZbLabelButtonCreate2("b", "Text", nullptr, bad.v, fire, 0, nullptr);
              }),
              "E1500");
}
