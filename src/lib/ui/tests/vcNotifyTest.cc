// Notification lists: call order and arguments, the protections of a
// pass (nested raises, adds, a callee dropping the owner's reference),
// failures in callees, and script callees.

#include "vcNotify.h"
#include "vcTestUtil.h"

#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmStr.h"

#include "qxDlist.h"

#include "qxEx.h"
#include "qxType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the native callees of one test saw.
static std::vector<std::string> calls;

static void note(qxWord data, qxWord v1, qxWord v2, qxWord v3) {
    calls.push_back(std::to_string(data) + ":" + std::to_string(v1) + "," + std::to_string(v2) +
                    "," + std::to_string(v3));
}

class vcNotifyTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        calls.clear();
    }
};

TEST_F(vcNotifyTest, NativeCalleesGetTheirDataWordFirst) {
    vcNotify* list = vcNotifyCreate();
    vcNotifyAdd(list, note, 7);
    vcNotifyAdd(list, note, 8);
    EXPECT_EQ(vcNotifyCall0(list), 1);
    qxWord a = 11, b = 12, c = 13;
    vcNotifyCall3(list, qxIntVT, &a, qxIntVT, &b, qxIntVT, &c);
    vcNotifyCall1(list, qxIntVT, &a);
    EXPECT_EQ(calls, (std::vector<std::string>{"7:0,0,0", "8:0,0,0", "7:11,12,13", "8:11,12,13",
                                               "7:11,0,0", "8:11,0,0"}));
    vcNotifyDestroy(list);
}

// The list a test's callees work on.
static vcNotify* current;

TEST_F(vcNotifyTest, ANestedRaiseIsSkippedAndAnAddDuringAPassIsDropped) {
    current = vcNotifyCreate();
    vcNotifyAdd(current, [](qxWord, qxWord, qxWord, qxWord) {
        calls.push_back("first");
        vcNotifyCall0(current);                // skipped: the pass runs
        vcNotifyAdd(current, note, 99);        // dropped
        vcNotifyAddKestrel(current, Global("car"));   // dropped
    }, 0);
    vcNotifyAdd(current, note, 2);
    vcNotifyCall0(current);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "2:0,0,0"}));
    calls.clear();
    vcNotifyCall0(current);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "2:0,0,0"}));
    EXPECT_EQ(qxDlistSize(current->entries), 2);
    vcNotifyDestroy(current);
}

TEST_F(vcNotifyTest, AFailingCalleeIsReportedOnceAndEndsThePass) {
    vcNotify* list = vcNotifyCreate();
    vcNotifyAdd(list, note, 1);
    vcNotifyAdd(list, [](qxWord, qxWord, qxWord, qxWord) {
        qxExThrow2(qxExFailed, "probe", qxErrSevError, "second callee failed");
    }, 0);
    vcNotifyAdd(list, note, 3);
    vcReportCapture reports;
    std::string raised = FailureOf([&] { vcNotifyCall0(list); });
    EXPECT_EQ(raised, "");
    EXPECT_EQ(calls, (std::vector<std::string>{"1:0,0,0"}));
    EXPECT_EQ(reports.text(), "probe: Error: second callee failed\n");
    EXPECT_EQ(qxExErrV, nullptr);
    EXPECT_EQ(list->flags, 0);
    vcNotifyDestroy(list);
}

TEST_F(vcNotifyTest, OtherExceptionsReachTheRaiserWithTheListIdle) {
    vcNotify* list = vcNotifyCreate();
    vcNotifyAdd(list, [](qxWord, qxWord, qxWord, qxWord) {
        qxExThrow2(qxExUser1, "probe", qxErrSevError, "interrupted");
    }, 0);
    vcNotifyAdd(list, note, 3);
    vcReportCapture reports;
    long tag = 0;
    EXPECT_EQ(FailureOf([&] { vcNotifyCall0(list); }, &tag), "E0");
    EXPECT_EQ(tag, qxExUser1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(reports.text(), "");
    EXPECT_EQ(list->flags, 0);
    EXPECT_EQ(list->refCount, 1u);
    vcNotifyDestroy(list);
}

// The owner's reference dropped inside the pass: the rest of the pass
// still runs and the list goes at its end (AddressSanitizer checks that
// nothing touches it afterwards).
TEST_F(vcNotifyTest, ACalleeMayDropTheOwnersReference) {
    current = vcNotifyCreate();
    vcNotifyAdd(current, [](qxWord, qxWord, qxWord, qxWord) {
        vcNotifyDestroy(current);
        current = nullptr;
    }, 0);
    vcNotifyAdd(current, note, 5);
    vcNotify* list = current;
    vcNotifyCall0(list);
    EXPECT_EQ(calls, (std::vector<std::string>{"5:0,0,0"}));
    EXPECT_EQ(current, nullptr);
}

TEST_F(vcNotifyTest, ScriptCalleesGetTheArgumentsAsScriptValues) {
    Script("seen := nil; function f(a, b) seen = cons (list (a, b), seen);");
    vcNotify* list = vcNotifyCreate();
    vcNotifyAddKestrel(list, Global("f"));
    vcNotifyAdd(list, note, 4);
    vscmGc(0);   // the procedure is a root while listed
    qxWord n = 42;
    qxWord text = reinterpret_cast<qxWord>("word");
    vcNotifyCall2(list, qxIntVT, &n, qxStringVT, &text);
    EXPECT_EQ(Script("seen;"), "`((#<qxIntVT 42> \"word\"))");
    EXPECT_EQ(calls, (std::vector<std::string>{"4:42," + std::to_string(text) + ",0"}));
    vcNotifyDestroy(list);
}

TEST_F(vcNotifyTest, OnlyProceduresAreAccepted) {
    vcNotify* list = vcNotifyCreate();
    EXPECT_EQ(FailureOf([&] { vcNotifyAddKestrel(list, vscmStrcons("no")); }), "E1011");
    EXPECT_EQ(qxDlistSize(list->entries), 0);
    vcNotifyDestroy(list);
}

TEST_F(vcNotifyTest, PairsFileByTheirFunction) {
    Script("hits := 0; function g() hits = hits + 1;");
    vcNotify* list = vcNotifyCreate();
    vcNotifyAddPair(list, qxDummyProcAs<vcNotifyProc>(), 1);
    vcNotifyAddPair(list, vcNotifyKestrelProc(), reinterpret_cast<qxWord>(Global("g")));
    vcNotifyAddPair(list, note, 6);
    vcNotify* other = vcNotifyCreate();
    vcNotifyMoveAll(other, list);
    EXPECT_EQ(qxDlistSize(list->entries), 0);
    vcNotifyCall0(other);
    EXPECT_EQ(Script("hits;"), "1");
    EXPECT_EQ(calls, (std::vector<std::string>{"6:0,0,0"}));
    vcNotifyDestroy(list);
    vcNotifyDestroy(other);
}

// A procedure called with another number of arguments than it takes is
// a failure of the pass like any other; a native callback may be listed
// as a procedure too.
TEST_F(vcNotifyTest, ProceduresAreCalledWithTheirArgumentCount) {
    Script("hits := 0; function one(x) hits = hits + x; function any(xs...) hits = hits + 100;");
    vcNotify* list = vcNotifyCreate();
    vcNotifyAddKestrel(list, Global("any"));
    vcNotifyAddKestrel(list, Global("one"));
    vcNotifyAddKestrel(list, Global("car"));
    vcReportCapture reports;
    qxWord two = 2;
    vcNotifyCall0(list);
    EXPECT_EQ(Script("hits;"), "100");
    EXPECT_NE(reports.text(), "");
    Script("hits = 0;");
    qxWord pair = reinterpret_cast<qxWord>(vscmCons(vscmStrcons("head"), nullptr));
    vcNotifyCall1(list, vscmVT, &pair);
    EXPECT_EQ(Script("hits;"), "100");   // "one" cannot add a list: the pass ends there
    Script("hits = 0;");
    vcNotifyCall1(list, qxIntVT, &two);
    EXPECT_EQ(Script("hits;"), "102");
    vcNotifyDestroy(list);
}
