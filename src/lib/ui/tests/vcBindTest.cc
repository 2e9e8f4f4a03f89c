// The script package "vcBind": tables made, filled, read, walked and
// copied from scripts, the older lower-case names, and Set, which also
// takes a command-line text.

#include "vcBind.h"
#include "vcCmd.h"
#include "vcFac.h"
#include "vcTestUtil.h"

#include "vscmCallback.h"

#include <gtest/gtest.h>

#include <string>

class vcBindPkg : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcFacility* fac = vcFacCreate("tools", qxIntVT);
        vcBindInit();
        Script("function noop(d, e) nil;");
        for (const char* name : {"open", "close"}) {
            vcCmd* cmd = vcCmd_Create(fac, Global("noop"), name, nullptr, 0);
            qxWord word = reinterpret_cast<qxWord>(cmd);
            vscmRegisterVariable(name, vcCmdVT, &word, nullptr);
            vcCmdFree(cmd);
        }
    }
};

TEST_F(vcBindPkg, TablesAreFilledReadAndCopiedFromScripts) {
    Script("b := vcBind.Create ();");
    EXPECT_EQ(Script("vcBind.set (b, 'a', open); vcBind.set (b, 291, close);"
                     "vcBind.Set (b, 2, open); b;"),
              "#<vcBindVT  291=close 97=open 2=open>");
    EXPECT_EQ(Script("list (vcBind.Get (b, 'a'), vcBind.Get (b, 'z'), vcBind.get (b, 291));"),
              "`(#<vcCmdVT open> nil #<vcCmdVT close>)");
    // A command keeps the first code it was bound to as its key.
    EXPECT_EQ(Script("c := vcBind.Duplicate (b); vcBind.set (b, 'a', nil); "
                     "list (b, c);"),
              "`(#<vcBindVT  291=close 2=open> #<vcBindVT  291=close 97=open 2=open>)");
    EXPECT_EQ(Script("vcBind.clear (c); c;"), "#<vcBindVT >");
    EXPECT_EQ(Script("vcBind.create ();"), "#<vcBindVT >");
    // Wrong arguments are failures, not crashes.
    EXPECT_EQ(Script("vcBind.set (b, 'a', 12);").substr(0, 1), "E");
    EXPECT_EQ(Script("vcBind.Get (open, 'a');").substr(0, 1), "E");
}

TEST_F(vcBindPkg, LoopVisitsEveryBindingAndStopsAtAFailure) {
    Script("b := vcBind.Create (); vcBind.set (b, 'a', open); vcBind.set (b, 'b', close);"
           "vcBind.set (b, 291, open); seen := nil;");
    EXPECT_EQ(Script("vcBind.Loop (func (c, k) { seen = cons (list (k, c), seen); }, b); length (seen);"),
              "3");
    EXPECT_EQ(Script("seen;").find("('a' #<vcCmdVT open>)") != std::string::npos, true);
    // The procedure may change the table it walks.
    EXPECT_EQ(Script("vcBind.Loop (func (c, k) { vcBind.set (b, k, nil); }, b); b;"), "#<vcBindVT >");
    Script("vcBind.set (b, 'a', open); vcBind.set (b, 'b', close); n := 0;");
    EXPECT_EQ(Script("vcBind.Loop (func (c, k) { n = n + 1; error (\"stop\", n); }, b);").substr(0, 1),
              "E");
    EXPECT_EQ(Script("n;"), "1");
}

// Scripts bind every key code the keyboard delivers: the characters, bytes
// 128..255 coming as -128..-1, and the codes up to 1023.  Codes outside are
// refused as out of range and leave the table as it was.
static std::string RunText(const std::string& text) { return Script(text.c_str()); }

TEST_F(vcBindPkg, CodesFromMinus128To1023AreBindableAndOthersRefused) {
    Script("b := vcBind.Create ();");
    for (int code : {-128, -23, -1, 0, 127, 255, 1023}) {
        SCOPED_TRACE(code);
        std::string k = std::to_string(code);
        EXPECT_EQ(RunText("vcBind.Set (b, " + k + ", open); vcBind.Get (b, " + k + ");"),
                  "#<vcCmdVT open>");
        EXPECT_EQ(RunText("vcBind.set (b, " + k + ", nil); vcBind.Get (b, " + k + ");"), "nil");
    }
    for (int code : {-129, 1024, -100000, 70000}) {
        SCOPED_TRACE(code);
        std::string k = std::to_string(code);
        // 1401: the value lies outside the type's range.
        EXPECT_EQ(RunText("vcBind.set (b, " + k + ", open);"), "E4209,1401");
        EXPECT_EQ(RunText("vcBind.Get (b, " + k + ");"), "E4209,1401");
    }
    EXPECT_EQ(Script("b;"), "#<vcBindVT >");
    // A signed byte counts as a keyboard binding and comes back from Loop
    // as the same code, which binds it again.
    vcBind* table = vcBindCreate("d", nullptr);
    Script("vcBind.set (d, -23, open); vcBind.set (d, 'a', close);");
    EXPECT_EQ(vcBindKbdCount(table), 2);
    vcBindDestroy(table);
    EXPECT_EQ(Script("c := vcBind.Create (); vcBind.Loop (func (m, k) { vcBind.set (c, k, m); }, d);"
                     "list (vcBind.Get (c, -23), vcBind.Get (c, 'a'));"),
              "`(#<vcCmdVT open> #<vcCmdVT close>)");
}
