// The editors' no-default registrations, without a display: a copy of the
// value of their own, a later registration replacing an earlier one, the
// script form with its procedure.

#include "vcCmd.h"
#include "vcDialog.h"
#include "vcFac.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmPrim.h"

#include "qxType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static vcBrastile shellV;

class vcDialogTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcDialogInit();
        fac = vcFacCreate("probeEditor", qxStringVT);
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    vcFacility* fac = nullptr;
};

static void hookA(vcRegion*, vcDialogChangeFn, qxWord) {}
static void hookB(vcRegion*, vcDialogChangeFn, qxWord) {}

TEST_F(vcDialogTest, ARegistrationKeepsItsOwnCopyAndTheLastOneHolds) {
    char text[] = "first";
    qxWord word = reinterpret_cast<qxWord>(text);
    vcDialogRegisterNoDefault(fac, qxStringVT, &word, hookA);
    strcpy(text, "XXXXX");   // the caller's buffer is not the registration's
    qxTypespec* ts = nullptr;
    qxWord* value = nullptr;
    vcDialogSubscribeFn hook = nullptr;
    ASSERT_EQ(vcDialog_NoDefault(fac, &ts, &value, &hook), 1);
    EXPECT_EQ(ts, qxStringVT);
    EXPECT_STREQ(reinterpret_cast<const char*>(*value), "first");
    EXPECT_EQ(hook, hookA);

    qxWord minus = qxWord(-1L);
    vcDialogRegisterNoDefault(fac, qxIntVT, &minus, hookB);
    ASSERT_EQ(vcDialog_NoDefault(fac, &ts, &value, &hook), 1);
    EXPECT_EQ(ts, qxIntVT);
    EXPECT_EQ(long(*value), -1L);
    EXPECT_EQ(hook, hookB);
    EXPECT_EQ(vcDialog_NoDefault(vcFacCreate("probeOther", qxStringVT), nullptr, nullptr, nullptr), 0);
}

TEST_F(vcDialogTest, TheScriptFormTakesTheTypedValueAndAProcedure) {
    qxTypespec* ts = nullptr;
    qxWord* value = nullptr;
    vcDialogSubscribeFn hook = hookA;
    // A typed value gives its typespec and datum; a plain script value is
    // kept as one.
    EXPECT_EQ(Script("vcDialog.RegisterNoDefault (`probeEditor, vcFac.Typespec (`probeEditor),"
                     " func (r, f, p) nil;);"),
              "nil");
    ASSERT_EQ(vcDialog_NoDefault(fac, &ts, &value, &hook), 1);
    EXPECT_EQ(ts, qxTypespecVT);
    EXPECT_EQ(reinterpret_cast<qxTypespec*>(*value), qxStringVT);
    EXPECT_EQ(hook, nullptr);   // the hook is the script procedure
    EXPECT_EQ(Script("vcDialog.RegisterNoDefault (`probeEditor, 7, func (r, f, p) nil;);"), "nil");
    ASSERT_EQ(vcDialog_NoDefault(fac, &ts, &value, &hook), 1);
    EXPECT_EQ(ts, vscmVT);
    EXPECT_EQ(Script("vcDialog.RegisterNoDefault (3, 7, nil);").substr(0, 1), "E");   // no facility
}
