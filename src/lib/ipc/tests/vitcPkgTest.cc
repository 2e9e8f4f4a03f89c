// vitcPkgTest.cc -- the handlers of the script packages inside one
// process: what a script procedure receives for each data type, called
// as the dispatch calls it.

#include <gtest/gtest.h>

#include "vipcCntx.h"
#include "vipcMessage.h"
#include "vipcPkg.h"
#include "vitcPkg.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrint.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <string>

namespace {

class KsHandler : public ::testing::Test {
protected:
    vipcCntx* me = nullptr;
    void SetUp() override {
        qxErrLogEnable(0);
        vscm_GcPrefSet("block_size", 64);
        vscm_GcPrefSet("blocks", 4);
        vscm_InitModules();
        vscmMemEndStatic();
        vipcRegisterCallbacks(vscmRegisterPackage("vipc"));
        me = vitcCntxCreate(1, 2, 3, "Example", "t", "", 0, 0);
        vscmParseLine("got := `unset; n := 0;"
                      "function four(mid, src, match, data) { got = data; }"
                      "function six(mid, src, match, length, dtype, data) { got = data; n = 6; }"
                      "function seven(mid, src, match, length, dtype, data, priv) { got = data; n = 7; }",
                      nullptr);
    }
    void TearDown() override {
        vipcCntxDestroy(me);
        vscmGcAlwaysV = 0;
        vscmParseReset();
        vscmTerminate();
    }
    static std::string eval(const char* text) {
        return vscmSexpToString(vscmParseLine(text, nullptr));
    }
    // The data that the procedure named receives, and how many arguments.
    std::string viaVitc(int dtype, qxWord data) {
        vipcKsFuncArg* w = vipcKsFuncArgCreate(vscmParseLine("four;", nullptr), nullptr);
        vitcKsFuncCall("Command Line", me, me, 0, dtype, data, qxWord(w));
        vipcKsFuncArgDestroy(w);
        return eval("got;");
    }
    std::string viaVipc(int dtype, qxWord data, const char* priv) {
        vscmSexp datum = priv != nullptr ? vscmParseLine(priv, nullptr) : nullptr;
        vscmGcGuard guard(&datum);
        vipcKsFuncArg* w = vipcKsFuncArgCreate(
            vscmParseLine(priv != nullptr ? "seven;" : "six;", nullptr), datum);
        vipcKsFuncCall(23, me, me, 0, dtype, data, qxWord(w));
        vipcKsFuncArgDestroy(w);
        return eval("list(got, n);");
    }
};

// Messages, contexts and texts reach the procedure as themselves; scalars
// and every other type as nil.
TEST_F(KsHandler, DataIsTypedByItsDataType) {
    static char text[] = "x";
    struct Case {
        int dtype;
        qxWord data;
        const char* shown;
    } cases[] = {
        {DTypeINT, 42, "nil"},
        {DTypeLONG, 7, "nil"},
        {DTypeVOID, 0, "nil"},
        {DTypeSTRARRAY, 0, "nil"},
        {DTypeSTR, qxWord(text), "\"x\""},
    };
    for (const Case& c : cases) {
        eval("got = `unset;");
        EXPECT_EQ(viaVitc(c.dtype, c.data), c.shown) << c.dtype;
    }
    std::string cntx = viaVitc(DTypeCNTX, qxWord(me));
    EXPECT_EQ(cntx.rfind("#<vipcCntxVT ", 0), 0u) << cntx;
    EXPECT_NE(cntx.find("Example"), std::string::npos) << cntx;
    EXPECT_EQ(viaVipc(DTypeINT, 42, nullptr), "`(nil 6)");
    EXPECT_EQ(viaVipc(DTypeSTR, qxWord(text), "\"p\";"), "`(\"x\" 7)");
}

}  // namespace
