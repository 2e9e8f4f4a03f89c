// vcMacIpc.cc -- macros across tools: a recording started in one tool (the
// master) takes the lines of the other tools of the frame (its slaves),
// which pass them by message; a replay sends the statements recorded in
// other tools to them, waits for each to be acknowledged, and waits for a
// tool that is not running (the "Macro Hold" pop-up) or for subprocesses.
//
// Messages (numbers of the inter-tool layer's table): 40 a master announces
// itself, 41 a slave's line, 42/43 the master's answer, 44 the recording
// ended, 45 a statement to execute, 46/47 its answer, 52 who is master,
// 126/127 a replay across tools starts and ends, 29/30 a tool started or
// stopped.  The name server hands a multicast to its sender too: what this
// process sent itself is ignored.  No handler throws into the dispatcher:
// a failure is written to the error output.

#include "vcMac.h"
#include "vcMacInt.h"

#include "vcButnRow.h"
#include "vcErr.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcSys.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmParse.h"

#include "vipcChan.h"
#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcMsg.h"
#include "vitc.h"

#include "qxEx.h"
#include "qxErrReport.h"
#include "qxStr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Message numbers.
enum {
    MsgToolStarted = 29, MsgToolStopped = 30, MsgMaster = 40, MsgLine = 41, MsgLineAck = 42,
    MsgLineNack = 43, MsgClose = 44, MsgExecute = 45, MsgExecAck = 46, MsgExecNack = 47,
    MsgWhoIsMaster = 52, MsgCrossStart = 126, MsgCrossEnd = 127
};

// Window flags of the hold pop-up: no status line, menus, bindings or macros.
enum { HoldFlags = vcWinNoStatus | vcWinNoMenus | vcWinNoBindings | vcWinNoMacros };

static bool registeredV;            // the handlers are registered: messages may be sent
static vipcCntx* ackFromV;          // the tool a sent statement awaits its answer from
static std::vector<unsigned> holdsV;   // subprocess holds of the running replay
static unsigned holdTokenV;         // the last hold's token

/*
 * ----------------------------------------------------------------------
 * Sending
 * ----------------------------------------------------------------------
 */

// The text of a message (no arguments beyond those given).
template <typename... A>
static qxErr* build(int number, A... args) {
    return qxErrBuild(nullptr, VCORE_MSG_FILE, number, args...);
}

// A built message with the inter-tool layer's pending errors after it.
static qxErr* withIpcError(qxErr* error) {
    qxErr* ipc = vipcErrGet();
    vipcErrClear(0);
    return ipc != nullptr ? qxErrAppend(error, ipc) : error;
}

// Reports an error in a window while it lives, else on the error output.
static void reportIn(vcWindow* window, qxErr* error) {
    if (window != nullptr && vcWinIsAlive(window)) {
        vcErrReport(window, nullptr, error);
    } else {
        qxErrOut(nullptr, error);
    }
}

// Sends: a program that never registered sends nothing.
static int multicast(int mid, int dtype = DTypeVOID, qxWord data = 0, int length = 0) {
    if (!registeredV) return -1;
    return vipcSend(mid, vipcCntxDflt, vipcCntxFid, length, dtype, data, FlgMULTI);
}

static int direct(int mid, vipcCntx* to, int dtype = DTypeVOID, qxWord data = 0,
                  int length = 0) {
    if (!registeredV) return -1;
    return vipcSend(mid, vipcCntxDflt, to, length, dtype, data, FlgDIRECT);
}

static int sendText(int mid, vipcCntx* to, const char* text) {
    return direct(mid, to, DTypeSTR, reinterpret_cast<qxWord>(text), int(strlen(text)));
}

// Whether two contexts name one process.
static bool sameProcess(vipcCntx* a, vipcCntx* b) {
    return a != nullptr && b != nullptr && a->pid == b->pid &&
           vipcCntxCmpHosts(a->hnm, b->hnm) == 0;
}

int vcMac_IpcRegistered() {
    return registeredV;
}

/*
 * vcMac_SendMaster --
 *     A recording starts: the other tools of the frame become its slaves
 *     (40 with the coordinate mode); a failure is reported (1088).
 */
void vcMac_SendMaster(vcWindow* window) {
    if (!registeredV) return;
    if (multicast(MsgMaster, DTypeINT, qxWord(vcMacV.mode), int(sizeof(int))) != 0) {
        reportIn(window, withIpcError(build(VCORE_MAC_MASTER_NOT_SENT)));
    }
}

/*
 * vcMac_SendClose --
 *     The master's recording ends: its slaves stop recording (44); a
 *     failure is reported in the window (1089).
 */
void vcMac_SendClose(vcWindow* window) {
    if (!registeredV) return;
    if (multicast(MsgClose) != 0) {
        qxErr* error = withIpcError(build(VCORE_MAC_CLOSE_NOT_SENT));
        if (window != nullptr && vcWinIsAlive(window)) {
            vcErrReport(window, nullptr, error);
        } else {
            qxErrDestroy(error);
        }
    }
}

/*
 * vcMac_IpcRelease --
 *     Part of every reset and of the end of the last replay: the end of a
 *     replay across tools is announced (127) when owed, a master's slaves
 *     are told the recording ended (44), subprocess holds are forgotten.
 *     Failures here are not reported: the state is being given up.
 */
void vcMac_IpcRelease() {
    if (registeredV && (vcMacV.flags & vcMacCrossStarted)) multicast(MsgCrossEnd);
    if (registeredV && (vcMacV.flags & vcMacMaster)) multicast(MsgClose);
    vcMacV.flags &= uint8_t(~(vcMacCrossStarted | vcMacMaster));
    vipcErrClear(0);
    holdsV.clear();
    if (ackFromV != nullptr) vipcCntxDestroy(ackFromV);
    ackFromV = nullptr;
}

/*
 * vcMac_CrossStart / vcMac_CrossEnd --
 *     A replay across tools starts (126, once) and ends (127).  A program
 *     not registered with the other tools only keeps the flags.
 * Side effects:
 *     Throw 1097 and 1098 with the inter-tool error.
 */
void vcMac_CrossStart() {
    if (vcMacV.flags & vcMacCrossStarted) return;
    if (registeredV && multicast(MsgCrossStart) != 0) {
        qxExThrow(qxExFailed, withIpcError(build(VCORE_MAC_CROSS_START_NOT_SENT)));
    }
    vcMacV.flags |= vcMacCrossStarted;
}

void vcMac_CrossEnd() {
    vcMacV.flags &= uint8_t(~(vcMacCrossStarted | vcMacCrossBlock));
    if (registeredV && multicast(MsgCrossEnd) != 0) {
        qxExThrow(qxExFailed, withIpcError(build(VCORE_MAC_CROSS_END_NOT_SENT)));
    }
}

/*
 * vcMac_SlaveWrite --
 *     A slave's line goes to the master, which writes it (41, answered by
 *     42).  The master's context is copied for the call: a handler run
 *     while the call waits may reset the macro state.
 * Side effects:
 *     No answer, or a refusal (43): the recording ends here and 1095 is
 *     thrown with the inter-tool error.
 */
void vcMac_SlaveWrite(const char* text) {
    vipcCntx* master = vipcCntxCopy(vcMacV.master);
    vipcMsg* reply = master == nullptr || !registeredV
                         ? nullptr
                         : vipcCall(MsgLine, vipcCntxDflt, master, int(strlen(text)), DTypeSTR,
                                    reinterpret_cast<qxWord>(text), nullptr, 0, FlgDIRECT);
    vipcCntxDestroy(master);
    bool refused = reply == nullptr || vipcMsgGetMid(reply) == MsgLineNack;
    vipcMsgDestroy(reply);
    if (!refused) return;
    qxErr* error = build(VCORE_MAC_LINE_NOT_SENT);
    vcMac_ResetAll();
    qxExThrow(qxExFailed, withIpcError(error));
}

/*
 * ----------------------------------------------------------------------
 * The hold pop-up
 * ----------------------------------------------------------------------
 */

static void holdFire(qxWord data, vcEvent* event);

static vcWindow* replayWindow() {
    vcMacInProgress* r = vcMacV.replays.empty() ? nullptr : vcMacV.replays.back();
    if (r != nullptr && r->window != nullptr && vcWinIsAlive(r->window)) return r->window;
    return vcWinLastWindow();
}

static void closeHold() {
    vcWindow* hold = vcMacV.holdDialog;
    vcMacV.holdDialog = nullptr;
    if (hold != nullptr) {
        if (vcWinIsAlive(hold)) vcWinDestroy(hold, nullptr);
        vcWinFree(hold);
    }
}

// The text of a message without its number and severity.
static std::string messageText(qxErr* error) {
    std::string text = error->text != nullptr ? error->text : "";
    qxErrDestroy(error);
    return text;
}

/*
 * openHold --
 *     The "Macro Hold" pop-up over the replay's window: which tool the
 *     replay waits for, what the user may do, and the buttons "Resume"
 *     and "Cancel".
 */
static void openHold(int tool) {
    closeHold();
    vcWindow* owner = replayWindow();
    vcRegion* table = vcTableCreate("Macro Hold", 3, 1);
    qxExTry(qxExAll, [&] {
        vcRegion* r0 = vcStatusCreate("r0");
        vcTableAdd(table, r0);
        vcStatusAdd(r0, messageText(build(VCORE_MAC_HOLD_TOOL, tool)).c_str());
        vcRegion* r1 = vcStatusCreate("r1");
        vcTableAdd(table, r1);
        vcStatusAdd(r1, messageText(build(VCORE_MAC_HOLD_HELP)).c_str());
        vcRegion* row = vcButnRowCreate("r3", nullptr, "Resume", "Resume if tool is running",
                                        holdFire, qxWord(1), "Cancel", "Cancel this macro",
                                        holdFire, qxWord(0), nullptr);
        vcTableAdd(table, row);
        vcWindow* w = owner != nullptr ? vcWinCreatePopup(owner, table, nullptr, HoldFlags)
                                       : vcWinCreateRegion(vcBrastileV, nullptr, table, HoldFlags);
        if (owner != nullptr) vcWinSetDefaultAction(w, vcButnRowGet(row, 0));
        vcMacV.holdDialog = vcWinCopy(w);
    }, [&] {
        if (vcRegionParent(table) == nullptr && !vcRegionDestroyed(table)) vcRegionDestroy(table);
        qxExThrow(qxExTagV, qxExErrV);
    });
}

// What was thrown goes to the error output (nothing is thrown further).
static void reportThrown() {
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    qxExTagV = 0;
    qxErrOut(nullptr, error);
}

// The loop of the current replay, run from the event loop: failures go to
// the error output (the loop has reset the macro state).
static void runLoop() {
    qxExTry(qxExAll, [] { vcMac_ReplayLoop(replayWindow()); }, reportThrown);
}

// The wait for a tool ends: the state is popped and the pop-up goes.
static void endWait() {
    if (vcMac_Top() == vcMacReplayWaiting) vcMac_Pop();
    closeHold();
    vcMacV.awaitedTool = 0;
}

/*
 * holdFire --
 *     The pop-up's buttons: "Resume" (data 1) tries the held statement
 *     again (the pop-up comes back while the tool is still not running);
 *     "Cancel" stops the replay (1081).
 */
static void holdFire(qxWord data, vcEvent*) {
    endWait();
    if (data != 0) {
        runLoop();
        return;
    }
    vcErrReportBuild(replayWindow(), nullptr, nullptr, VCORE_MSG_FILE,
                     vcMacIsReplayingOn() ? VCORE_MAC_STOPPED : VCORE_MAC_NOTHING_TO_STOP);
    vcMac_ResetAll();
}

/*
 * ----------------------------------------------------------------------
 * Replaying across tools
 * ----------------------------------------------------------------------
 */

/*
 * vcMac_SendStatement --
 *     A statement recorded in another tool goes to it (45) and the replay
 *     awaits its answer; a tool that is not running holds the statement
 *     back and opens the "Macro Hold" pop-up until it starts.
 * Side effects:
 *     1097 thrown when the start cannot be announced; a send that fails
 *     resets the macro state and reports 1084 in the replay's window.
 */
void vcMac_SendStatement(int tool, const char* statement, vcMacInProgress* r) {
    if (!registeredV) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NOT_SENT, tool);
    }
    vcMac_CrossStart();
    vipcCntx* to = vipcCntxCreate(-1, -1, -1, tool, "", 0, 0);
    vipcChan* chan = vipcChanGetServer(to, 0);
    vipcErrClear(0);
    int rc = 0;
    if (chan == nullptr && vcMacV.awaitedTool == 0) {
        vcMacV.awaitedTool = tool;
        vcMac_Push(vcMacReplayWaiting);
        qxStrFree(r->held);
        r->held = qxStrCpy(statement);
        r->flags |= vcMacHeld;
        openHold(tool);
    } else {
        rc = sendText(MsgExecute, to, statement);
        if (rc == 0) {
            r->flags |= vcMacAwaitingAck;
            if (ackFromV != nullptr) vipcCntxDestroy(ackFromV);
            ackFromV = chan != nullptr ? vipcCntxCopy(chan->cntx) : nullptr;
        }
    }
    vipcCntxDestroy(to);
    if (chan != nullptr) vipcChanDestroy(chan);
    if (rc == 0) return;
    qxErr* error = build(VCORE_MAC_NOT_SENT, tool);
    vcWindow* window = r->window != nullptr ? vcWinCopy(r->window) : nullptr;
    vcMac_ResetAll();
    error = withIpcError(error);
    reportIn(window, error);
    if (window != nullptr) vcWinFree(window);
}

/*
 * vcMac_RemoteDone --
 *     A statement received from another tool has run: its sender is told
 *     (46; a failure reported as 1100) and forgets it.
 */
void vcMac_RemoteDone(vcMacInProgress* r, vcWindow* window) {
    if (r->sender == nullptr) return;
    if (direct(MsgExecAck, r->sender) != 0) reportIn(window, withIpcError(build(VCORE_MAC_ACK_NOT_SENT)));
    vipcCntxDestroy(r->sender);
    r->sender = nullptr;
}

/*
 * vcMac_RemoteDropped --
 *     A received statement is given up before it was acknowledged (it
 *     failed, or the replay was stopped or reset): its sender is told (47)
 *     so that it never waits for ever.
 */
void vcMac_RemoteDropped(vcMacInProgress* r) {
    if (r->sender == nullptr || !registeredV) return;
    direct(MsgExecNack, r->sender);
    vipcErrClear(0);
}

/*
 * vcMacSubprocessHold --
 *     The replay waits until a subprocess ended, or without one until a
 *     tool runs (the pop-up).  A subprocess that has already ended holds
 *     nothing.
 * Side effects:
 *     1082 when no replay runs.
 */
void vcMacSubprocessHold(vcSys* sys, int tool) {
    if (!vcMacIsReplayingOn()) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NOTHING_TO_STOP);
    }
    if (sys != nullptr && sys->exitNotifiers == nullptr) return;
    vcMac_Push(vcMacReplayWaiting);
    if (sys != nullptr) {
        holdsV.push_back(++holdTokenV);
        vcSysCallOnExit(sys, vcMac_HoldEnded, qxWord(holdTokenV));
        vcMacV.holdCount++;
    } else {
        vcMacV.awaitedTool = tool;
        openHold(tool);
    }
}

/*
 * vcMac_HoldEnded --
 *     A held subprocess ended.  Only a hold of the running replay counts;
 *     when the last one ends the replay goes on, once the windows its
 *     statement made are drawn.
 */
void vcMac_HoldEnded(qxWord token, qxWord, qxWord, qxWord) {
    auto at = std::find(holdsV.begin(), holdsV.end(), unsigned(token));
    if (at == holdsV.end() || vcMac_Top() != vcMacReplayWaiting) return;
    holdsV.erase(at);
    vcMac_Pop();
    if (--vcMacV.holdCount > 0) return;
    vcMacInProgress* r = vcMacV.replays.empty() ? nullptr : vcMacV.replays.back();
    if (r == nullptr) return;
    r->flags &= uint8_t(~vcMacWindowsBound);
    if (vcMacV.replayVersion < VC_MAC_VERSION - 1e-9) {
        if (vcBrastileV != nullptr && vcZbRefreshCount(vcBrastileV) != 0) {
            vcZbCallOnRefresh(vcBrastileV, [](qxWord, qxWord, qxWord, qxWord) { runLoop(); }, 0);
            return;
        }
    } else if (r->pendingRedraws != 0) {
        return;
    }
    runLoop();
}

/*
 * ----------------------------------------------------------------------
 * Handlers
 * ----------------------------------------------------------------------
 */

typedef void (*MacHandler)(vipcCntx* src, int dtype, qxWord data, int length);

// A text payload: a string of the given length without a zero inside.
static const char* textOf(int dtype, qxWord data, int length) {
    if (dtype != DTypeSTR || data == 0) return nullptr;
    const char* text = reinterpret_cast<const char*>(data);
    if (length > 0 && strlen(text) != size_t(length)) return nullptr;
    return text;
}

/*
 * onMaster (40) --
 *     Another tool records: this one becomes its slave in its coordinate
 *     mode.  A tool that records already keeps its recording; a mode that
 *     is not 0 to 3 is refused (1075).
 */
static void onMaster(vipcCntx* src, int dtype, qxWord data, int) {
    long mode = long(data);
    if (dtype != DTypeINT || mode < vcMacModePa || mode > vcMacModeUr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_LINE_REFUSED, 0,
                       "(a master recorder's coordinate mode)");
    }
    if (vcMac_RecordingActive()) return;
    if (vcMacV.master != nullptr) vipcCntxDestroy(vcMacV.master);
    vcMacV.master = vipcCntxCopy(src);
    vcMacV.mode = int(mode);
    vcMacV.flags &= uint8_t(~vcMacMaster);
    vcMac_ClearRecordedWindows();
    vcMac_Push(vcMacRecording);
}

// 52: the master answers the asking tool with 40.
static void onWhoIsMaster(vipcCntx* src, int, qxWord, int) {
    if (!(vcMacV.flags & vcMacMaster) || !vcMac_RecordingActive()) return;
    if (direct(MsgMaster, src, DTypeINT, qxWord(vcMacV.mode), int(sizeof(int))) != 0) {
        qxExThrow(qxExFailed, withIpcError(build(VCORE_MAC_MASTER_NOT_SENT)));
    }
}

// Whether a text is one complete statement ending in a newline.
static bool oneStatement(const char* text) {
    size_t n = strlen(text);
    if (n == 0 || text[n - 1] != '\n') return false;
    FILE* in = fmemopen(const_cast<char*>(text), n, "r");
    if (in == nullptr) return false;
    int atEnd = 0, line = 1;
    bool ok = false;
    qxExTry(qxExAll, [&] {
        qxStrBuf* first = vscmParseGetNextStmt(in, &atEnd, &line);
        bool whole = !atEnd && strspn(first->text, " \t\n") != strlen(first->text);
        qxStrBufDestroy(first);
        if (!whole) return;
        qxStrBuf* rest = vscmParseGetNextStmt(in, &atEnd, &line);
        ok = atEnd && strspn(rest->text, " \t\n") == strlen(rest->text);
        qxStrBufDestroy(rest);
    }, [&] { qxExDispose(); });
    fclose(in);
    vscmParseReset();
    return ok;
}

/*
 * onLine (41) --
 *     A slave's line: written by a master recording in an absolute mode,
 *     inside one block of other tools' lines, and answered 42.  Anything
 *     else ends the recording, is answered 43, and is reported (1075, or
 *     1087 for a relative mode).
 */
static void onLine(vipcCntx* src, int dtype, qxWord data, int length) {
    const char* line = textOf(dtype, data, length);
    bool master = vcMac_Top() == vcMacRecording && vcMacV.master == nullptr &&
                  (vcMacV.flags & vcMacMaster);
    bool absolute = vcMacV.mode == vcMacModePa || vcMacV.mode == vcMacModeUa;
    if (master && absolute && line != nullptr && oneStatement(line)) {
        bool written = false;
        qxExTry(qxExAll, [&] {
            if (!(vcMacV.flags & vcMacCrossBlock)) {
                vcMacV.flags |= vcMacCrossBlock;
                vcMac_WriteText("vcMac.StartCrossProcess ();\n");
            }
            vcMac_WriteText(line);
            written = true;
        }, [&] {
            direct(MsgLineNack, src);
            vipcErrClear(0);
            qxExThrow(qxExTagV, qxExErrV);
        });
        if (written && direct(MsgLineAck, src) != 0) vipcErrClear(0);
        return;
    }
    bool relative = master && !absolute;
    vcMac_ResetAll();
    direct(MsgLineNack, src);
    vipcErrClear(0);
    qxErrOutBuild(nullptr, nullptr, VCORE_MSG_FILE,
                  relative ? VCORE_MAC_RELATIVE_REMOTE : VCORE_MAC_LINE_REFUSED, 0,
                  line != nullptr ? line : "(not a text)");
}

/*
 * onClose (44) --
 *     The master's recording ended: a recording tool stops (the master
 *     closing the block of other tools' lines first).  A tool that does
 *     not record has nothing to end.
 */
static void onClose(vipcCntx*, int, qxWord, int) {
    if (vcMac_Top() != vcMacRecording) return;
    if (!(vcMacV.flags & vcMacMaster) && vcMacV.master == nullptr) return;
    if ((vcMacV.flags & vcMacMaster) && (vcMacV.flags & vcMacCrossBlock)) {
        vcMacV.flags &= uint8_t(~vcMacCrossBlock);
        vcMac_WriteText("vcMac.EndCrossProcess ();\n");
    }
    vcMac_ResetAll();
}

/*
 * onStopped (30) --
 *     A tool stopped: a slave whose master it was stops recording (1509);
 *     a replay awaiting its answer stops (1076).
 */
static void onStopped(vipcCntx*, int dtype, qxWord data, int) {
    vipcCntx* gone = dtype == DTypeCNTX ? reinterpret_cast<vipcCntx*>(data) : nullptr;
    if (gone == nullptr) return;
    if (vcMac_Top() == vcMacRecording && !(vcMacV.flags & vcMacMaster) &&
        sameProcess(vcMacV.master, gone)) {
        std::string tool = vcMacV.master->tid != nullptr ? vcMacV.master->tid : "";
        std::string what = vipcCntxToStr(gone);
        vcMac_ResetAll();
        qxErrOutBuild(nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_MASTER_STOPPED, tool.c_str(),
                      what.c_str());
        return;
    }
    vcMacInProgress* r = vcMacV.replays.empty() ? nullptr : vcMacV.replays.back();
    if (r != nullptr && (r->flags & vcMacAwaitingAck) && sameProcess(ackFromV, gone)) {
        vcWindow* window = replayWindow();
        window = window != nullptr ? vcWinCopy(window) : nullptr;
        vcMac_ResetAll();
        reportIn(window, build(VCORE_MAC_REMOTE_FAILED, " The tool stopped."));
        if (window != nullptr) vcWinFree(window);
    }
}

// 29: the tool a replay waits for has started: the held statement goes.
static void onStarted(vipcCntx*, int dtype, qxWord data, int) {
    vipcCntx* started = dtype == DTypeCNTX ? reinterpret_cast<vipcCntx*>(data) : nullptr;
    if (started == nullptr || vcMac_Top() != vcMacReplayWaiting || vcMacV.awaitedTool == 0 ||
        vipcCntxGetTid(started) != vcMacV.awaitedTool) {
        vipcErrClear(0);
        return;
    }
    endWait();
    runLoop();
}

// The all-drawn notifier of a received statement: its loop runs.
static void remoteDrawn(qxWord, qxWord, qxWord, qxWord) {
    runLoop();
}

/*
 * onExecute (45) --
 *     Another tool's statement runs here, in a record of its own whose
 *     window is the newest one; the loop answers 46 when it has run (47
 *     when it is given up).  Until the newest window is drawn, the loop
 *     waits for the shell's windows.
 */
static void onExecute(vipcCntx* src, int dtype, qxWord data, int length) {
    const char* statement = textOf(dtype, data, length);
    if (statement == nullptr) {
        direct(MsgExecNack, src);
        vipcErrClear(0);
        return;
    }
    vcMac_Push(vcMacReplaying);
    auto* r = new vcMacInProgress{};
    vcWindow* newest = vcWinLastWindow();
    r->window = newest != nullptr ? vcWinCopy(newest) : nullptr;
    r->nextWindow = vcMacV.nextRemoteWindow;
    r->line = 1;
    r->sender = vipcCntxCopy(src);
    r->held = qxStrCpy(statement);
    r->flags = vcMacRemote;
    vcMacV.replays.push_back(r);
    if (newest != nullptr && !(newest->stateA & vcWinDrawn) && vcBrastileV != nullptr &&
        vcZbRefreshCount(vcBrastileV) != 0) {
        vcZbCallOnRefresh(vcBrastileV, remoteDrawn, 0);
        return;
    }
    vcMac_ReplayLoop(r->window);
}

// 46: the statement ran in the other tool; the replay goes on.
static void onExecAck(vipcCntx*, int, qxWord, int) {
    vcMacInProgress* r = vcMacV.replays.empty() ? nullptr : vcMacV.replays.back();
    if (r == nullptr) {
        vcMac_ResetAll();
        return;
    }
    r->flags &= uint8_t(~vcMacAwaitingAck);
    if (ackFromV != nullptr) vipcCntxDestroy(ackFromV);
    ackFromV = nullptr;
    vcMac_ReplayLoop(r->window);
}

// 47: the statement failed in the other tool; the replay stops (1076).
static void onExecNack(vipcCntx*, int dtype, qxWord data, int length) {
    const char* said = textOf(dtype, data, length);
    std::string text = said != nullptr && *said != '\0' ? std::string(" ") + said : "";
    vcWindow* window = replayWindow();
    window = window != nullptr ? vcWinCopy(window) : nullptr;
    vcMac_ResetAll();
    reportIn(window, build(VCORE_MAC_REMOTE_FAILED, text.c_str()));
    if (window != nullptr) vcWinFree(window);
}

// 126 and 127: another tool's replay across tools starts and ends.
static void onCrossStart(vipcCntx*, int, qxWord, int) {
    vcMacV.nextRemoteWindow = 2;
    vcMacV.flags |= vcMacRemoteReplay;
    vcMac_SetWinVar(0, vcWinLastWindow());
}

static void onCrossEnd(vipcCntx*, int, qxWord, int) {
    vcMacV.nextRemoteWindow = 2;
    vcMacV.flags &= uint8_t(~vcMacRemoteReplay);
    if (vcMacV.states.empty() && vcMacV.replays.empty()) vcMac_EndSession();
}

/*
 * dispatch --
 *     Every macro message: what this process sent itself is ignored;
 *     a failure goes to the error output.
 */
static void dispatch(int, vipcCntx* src, vipcCntx*, int length, int dtype, qxWord data,
                     qxWord handler) {
    if (src != nullptr && src->pid == getpid() && vipcCntxDflt != nullptr &&
        sameProcess(src, vipcCntxDflt)) {
        return;
    }
    qxExTry(qxExAll, [&] { reinterpret_cast<MacHandler>(handler)(src, dtype, data, length); },
            reportThrown);
}

// The handlers, in the order they are registered.
static const struct {
    int mid;
    MacHandler fn;
} handlersV[] = {
    {MsgMaster, onMaster},         {MsgLine, onLine},           {MsgClose, onClose},
    {MsgExecute, onExecute},       {MsgExecAck, onExecAck},     {MsgExecNack, onExecNack},
    {MsgWhoIsMaster, onWhoIsMaster}, {MsgCrossStart, onCrossStart}, {MsgCrossEnd, onCrossEnd},
    {MsgToolStarted, onStarted},   {MsgToolStopped, onStopped}};

/*
 * vcMac_Receive --
 *     The checks and routing of a received macro message, as the
 *     dispatcher calls them (the fuzz target drives it without a frame).
 */
void vcMac_Receive(int mid, vipcCntx* src, int length, int dtype, qxWord data) {
    for (const auto& row : handlersV) {
        if (row.mid == mid) dispatch(mid, src, nullptr, length, dtype, data, qxWord(row.fn));
    }
}

/*
 * vcMacIpcRegister --
 *     Registers the macro messages' handlers for the frame, takes this
 *     tool's id and asks who records (52), so that a tool started during
 *     a recording joins it.
 * Side effects:
 *     A handler that cannot be registered is reported (1090) in the
 *     newest window and nothing more is registered: the program then
 *     sends no macro message.
 */
void vcMacIpcRegister() {
    if (registeredV) return;
    for (const auto& h : handlersV) {
        if (vipcCntxDflt == nullptr ||
            vipcRegister(h.mid, vipcCntxDflt, vipcCntxFid, dispatch, qxWord(h.fn)) != 0) {
            reportIn(vcWinLastWindow(), withIpcError(build(VCORE_MAC_NO_REGISTER)));
            return;
        }
    }
    registeredV = true;
    vcMacV.ownToolId = vipcCntxGetTid(vipcCntxDflt);
    if (multicast(MsgWhoIsMaster) != 0) vipcErrClear(0);
}

/*
 * ----------------------------------------------------------------------
 * Script forms
 * ----------------------------------------------------------------------
 */

void vcMac_ScriptStartCrossProcess() {
    vcMac_CrossStart();
}

void vcMac_ScriptEndCrossProcess() {
    vcMac_CrossEnd();
}

void vcMac_ScriptSubprocessHold(vcSys* sys, int tool) {
    vcMacSubprocessHold(sys, tool);
}

int vcMac_ScriptToolId() {
    if (vipcCntxDflt == nullptr) return vcMacV.ownToolId;
    return vipcCntxGetTid(vipcCntxDflt);
}
