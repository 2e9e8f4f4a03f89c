// vitcPkgTest.cc -- the handlers of the script packages inside one
// process: what a script procedure receives for each data type, called
// as the dispatch calls it.

#include <gtest/gtest.h>

#include "vipcCntx.h"
#include "vipcMessage.h"
#include "vipcPkg.h"
#include "vitcPkg.h"
#include "vipcTestPort.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrint.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "vipcErr.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// When the tool layer cannot start (no name server answers and none can be
// run), vitc.Send gives Failure and the packages of integer ids -1 or nil,
// the reason on the IPC chain: nothing is thrown.
TEST_F(KsHandler, AFailedStartIsAStatusNotAThrow) {
    char tmpl[] = "/tmp/vitcPkgTest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    setenv("VNSD_DFMLIO", std::to_string(vipcTestFreePort()).c_str(), 1);
    setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
    setenv("VIPC_TIMEOUT", "1", 1);
    setenv("PATH", tmpl, 1);   // no vnsd to run
    eval("far := vitc.CntxCreate(-1, -1, 0, \"Bramsley\", \"b\", \"\", 0, 0);"
         "me := vitc.CntxCreate(1, 2, 3, \"Example\", \"a\", \"\", 0, 0);");
    EXPECT_EQ(eval("vitc.Send(\"Ping\", me, far, \"x\", vitcFlg.Direct);"), "#<vitcStatusVT Failure>");
    EXPECT_EQ(eval("qxErr.Num(vitc.ErrGet());"), "#<qxIntVT 1262>");
    EXPECT_EQ(eval("vipc.Send(vipc.MsgPING, me, far, \"x\", vipc.FlgDIRECT);"), "#<qxIntVT -1>");
    EXPECT_EQ(eval("vipc.ErrGetStr() != nil;"), "TRUE");
    EXPECT_EQ(eval("vipc.Register(vipc.MsgPING, me, me, nil, nil, 0);"), "#<qxIntVT -1>");
    EXPECT_EQ(eval("vipc.Init(vipc.TidVIPCTST);"), "nil");
    vipcErrClear(0);
    rmdir(tmpl);
}

// A name server that cannot run may take a while to say so (here a stand-in
// that exits 127 after 0.2 s).  The start waits the whole time-out for it,
// counted on a steady clock: begun just before a calendar second ends, a
// wait of one whole second of the calendar clock ended at once and took the
// stand-in for a running server.
TEST_F(KsHandler, ASlowFailureToRunTheNameServerIsStillSeen) {
    char tmpl[] = "/tmp/vitcPkgTest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string stand = std::string(tmpl) + "/vnsd";
    FILE* f = fopen(stand.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("#!/bin/sh\n/bin/sleep 0.2\nexit 127\n", f);
    fclose(f);
    chmod(stand.c_str(), 0755);
    setenv("VNSD_DFMLIO", std::to_string(vipcTestFreePort()).c_str(), 1);
    setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
    setenv("VIPC_TIMEOUT", "1", 1);
    setenv("PATH", tmpl, 1);
    eval("far := vitc.CntxCreate(-1, -1, 0, \"Bramsley\", \"b\", \"\", 0, 0);"
         "me := vitc.CntxCreate(1, 2, 3, \"Example\", \"a\", \"\", 0, 0);");
    timespec now;
    do clock_gettime(CLOCK_REALTIME, &now);    // start 0.1 s before a second ends
    while (now.tv_nsec < 900000000L);
    EXPECT_EQ(eval("vitc.Send(\"Ping\", me, far, \"x\", vitcFlg.Direct);"), "#<vitcStatusVT Failure>");
    EXPECT_EQ(eval("qxErr.Num(vitc.ErrGet());"), "#<qxIntVT 1262>");
    vipcErrClear(0);
    unlink(stand.c_str());
    rmdir(tmpl);
}

}  // namespace
