// Macros across tools in a program that never joined a frame, each in a
// fresh process with the whole framework started on the X server of the
// test group: a statement another tool sent that arrives while this
// program's newest window is not drawn yet waits for it (the messages are
// handed to the macro module's receiving end as the inter-tool dispatcher
// hands them; the answer cannot be sent, and that is reported); the macro
// messages cannot be registered without the frame's context, and a
// statement for another tool then stops the replay.

#include <gtest/gtest.h>

#include "qxTestProbe.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcMacInt.h"
#include "vcEvent.h"
#include "vcRegion.h"
#include "vcTestUtil.h"
#include "vcWin.h"
#include "vcXTestUtil.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vipcCntx.h"
#include "vipcMessage.h"


#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

vcBrastile* shellV;
vipcCntx* senderV;

// A shown window of one "probe" region named name.
vcWindow* makeWindow(const char* name) {
    qxWord nil = 0;
    vcRegion* region = vcRegionAlloc(name, vcFacFind("probe"), &nil, 0);
    return vcWinCreateRegion(shellV, nullptr, region,
                             vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
}

void receiveText(int mid, const char* text) {
    vcMac_Receive(mid, senderV, int(strlen(text)), DTypeSTR, reinterpret_cast<qxWord>(text));
}

// The statement prints whether the window it runs in (the newest, as
// vcMac.Win) was drawn, then ends the program from a timer.
const char* const statementV =
    "printf (\"ran in %s, drawn %s\\n\", vcWin.Name (vcMac.Win), vcWin.EverRefreshed (vcMac.Win));"
    "vcZb.Timer (zb, 1, func () {"
    "  printf (\"replaying %s\\n\", vcMac.IsReplayingOn ());"
    "  vcWin.Loop (func (w) vcWin.Destroy (w););"
    "}, FALSE);";

// At the first drawing of "first": a cross-tool replay starts (126), a
// second window is made and, before it can be drawn, a statement arrives.
QX_PROBE(remoteWaitsForTheNewestWindow) {
    alarm(30);
    shellV = vcXProbeShell("vcMacRemote");
    senderV = vitcCntxCreate(0, 0, 0, "TstClnt", "*", "", 1, 0);   // another process
    vcWindow* first = makeWindow("first");
    vcWinCallOnRefresh(first, [](qxWord, qxWord, qxWord, qxWord) {
        vcMac_Receive(126, senderV, 0, DTypeVOID, 0);
        vcWindow* second = makeWindow("second");
        receiveText(45, statementV);
        printf("received, second drawn %d, replaying %d\n",
               (second->stateA & vcWinDrawn) ? 1 : 0, vcMacIsReplayingOn());
    }, 0);
    vcZb_Loop(shellV);
    vcZbTerminate(shellV);
    vipcCntxDestroy(senderV);
    printf("%s", vcXErrorLogs().c_str());
    return 0;
}

// At the first drawing of "main": the macro messages are registered
// (which fails: there is no frame), then a file whose statement belongs to
// tool 14 is replayed (once the box of its start report is drawn); its
// end quits.
QX_PROBE(unregisteredTool) {
    alarm(30);
    shellV = vcXProbeShell("vcMacAlone");
    std::ofstream("other.vmc") << "vcMac.SetVersion (5.2);\n"
                                  "vcMac.pa (\"14:probe:main\", \"x\", 0, 0, 'k', \"\", vcMac.Win);\n";
    static vcWindow* main = makeWindow("main");
    vcWinCallOnRefresh(main, [](qxWord, qxWord, qxWord, qxWord) {
        vcMacIpcRegister();
        printf("registered %d\n", vcMac_IpcRegistered());
        vcMacCallOnExit([](qxWord, qxWord, qxWord, qxWord) {
            printf("ended, replaying %d\n", vcMacIsReplayingOn());
            vcWinRunCmdline(main, nullptr, "quit");
        }, 0, 0);
        vcEvent* event = vcEventCreate(0, 0, 0, nullptr, main, vcWinRegion(main), nullptr);
        vcMacExec("other", event);
        vcEventDestroy(event);
    }, 0);
    vcZb_Loop(shellV);
    vcZbTerminate(shellV);
    printf("%s", vcXErrorLogs().c_str());
    return 0;
}

}  // namespace

// Registering fails with 1090 (reported); nothing is sent afterwards: the
// statement for another tool stops the replay (1084) and the program is
// idle.
TEST(vcMacRemote, WithoutAFrameNothingIsRegisteredOrSent) {
    qxTestProbeResult r = qxRunProbe("unregisteredTool");
    ASSERT_EQ(r.status, 0) << "signal " << r.signal << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.rfind("registered 0\nended, replaying 0\n", 0), 0u) << r.out << r.err;
    EXPECT_NE(r.out.find("Error 1090:"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.out.find("Error 1084:"), std::string::npos) << r.out << r.err;
}

// The statement runs only once the newest window was drawn, in that
// window; then the record is answered (which fails here: 1100, reported)
// and gone, and the program is idle.
TEST(vcMacRemote, AStatementWaitsForTheNewestWindowToBeDrawn) {
    qxTestProbeResult r = qxRunProbe("remoteWaitsForTheNewestWindow");
    ASSERT_EQ(r.status, 0) << "signal " << r.signal << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.rfind("received, second drawn 0, replaying 1\n"
                          "ran in second, drawn TRUE\n"
                          "replaying FALSE\n",
                          0),
              0u)
        << r.out << r.err;
    EXPECT_NE(r.out.find("Error 1100:"), std::string::npos) << r.out << r.err;
}
