// vcMacReplay.cc -- macro replay: a macro file evaluated statement by
// statement, returning to the event loop whenever a statement made windows
// that are not drawn yet or a dialog suspended the replay, and re-entered
// from the windows' first drawing or from vcMacResume; the command
// statements vcMac.pa, vcMac.pr, vcMac.ua and vcMac.ur that rebuild a
// recorded event and run its command line in the recorded region.

#include "vcMac.h"
#include "vcMacInt.h"

#include "vcEvent.h"
#include "vcErr.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vipcCntx.h"
#include "vitc.h"

#include "vgDDisplay.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmNum.h"
#include "vscmParse.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "kestrelMsg.h"

#include "qxAssert.h"
#include "qxEx.h"
#include "qxErrReport.h"
#include "qxMsg.h"
#include "qxStr.h"

#include "vsPath.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

static vcMacInProgress* topRecord() {
    return vcMacV.replays.empty() ? nullptr : vcMacV.replays.back();
}

static int undrawn() {
    return vcBrastileV != nullptr ? vcZbRefreshCount(vcBrastileV) : 0;
}

static bool newVersion() {
    return vcMacV.replayVersion >= VC_MAC_VERSION - 1e-9;
}

/*
 * bindVariables --
 *     vcMac.Win is the top record's window and vcMac.Win<n> its windows;
 *     numbers the record does not have are emptied.
 */
static void bindVariables(vcMacInProgress* r) {
    if (r == nullptr) return;
    vcMac_SetWinVar(0, r->window);
    for (int n = 2; n < r->nextWindow || n <= vcMac_WinVarCount(); n++) {
        vcWindow* w = nullptr;
        for (const vcMacNewWindow& nw : r->windows) {
            if (nw.number == n) w = nw.window;
        }
        vcMac_SetWinVar(n, w);
    }
}

// The bound windows whose first drawing is awaited, once per binding (not
// held: only compared).  A window leaves at its first drawing or at its
// end, whichever comes first; the window layer marks a window destroyed
// undrawn as drawn before its destroy notifiers run, so that mark cannot
// tell.
static std::vector<vcWindow*> awaitedV;

static bool stopAwaiting(vcWindow* w) {
    for (size_t i = 0; i < awaitedV.size(); i++) {
        if (awaitedV[i] == w) {
            awaitedV.erase(awaitedV.begin() + long(i));
            return true;
        }
    }
    return false;
}

// The first drawing of a bound window runs the loop again.
static void drawnNotifier(qxWord data, qxWord, qxWord, qxWord) {
    vcWindow* w = reinterpret_cast<vcWindow*>(data);
    if (stopAwaiting(w)) vcMac_ReplayLoop(w);
}

// A bound window destroyed before its first drawing (also while its first
// drawing's notifiers run) counts as drawn.
static void goneNotifier(qxWord data, qxWord, qxWord, qxWord) {
    vcWindow* w = reinterpret_cast<vcWindow*>(data);
    if (stopAwaiting(w)) vcMac_ReplayLoop(w);
}

static bool watched(vcMacInProgress* r, vcWindow* w) {
    for (vcWindow* x : r->watched) {
        if (x == w) return true;
    }
    return false;
}

// Takes one new window: the loop waits for its first drawing; numbered
// unless it is an alert box or the hold dialog.
static void takeWindow(vcMacInProgress* r, vcWindow* w) {
    if (w == nullptr || watched(r, w) || (w->stateA & vcWinDrawn)) return;
    r->watched.push_back(vcWinCopy(w));
    awaitedV.push_back(w);
    vcWinCallOnRefresh(w, drawnNotifier, reinterpret_cast<qxWord>(w));
    vcWinDestroyNotify(w, goneNotifier, reinterpret_cast<qxWord>(w));
    if (vcMac_IsOwnWindow(w) || w == r->window) return;
    int number = (r->flags & vcMacRemote) ? vcMacV.nextRemoteWindow++ : r->nextWindow++;
    r->windows.push_back({number, vcWinCopy(w)});
    vcMac_SetWinVar(number, w);
}

/*
 * bindNewWindows --
 *     The windows the last statement made and that are not drawn yet:
 *     below version 5.2 only the newest; from 5.2 on each of them, older
 *     first, and the record then waits for as many drawings.
 */
static void bindNewWindows(vcMacInProgress* r) {
    int count = undrawn();
    if (!newVersion()) {
        takeWindow(r, vcWinLastWindow());
        return;
    }
    for (int i = count; i >= 1; i--) {
        vcWindow* w = vcWinLastNthWindow(i);
        for (int j = i + 1; w != nullptr && !vcWinIsMapped(w) && (w->stateA & vcWinDrawn); j++) {
            w = vcWinLastNthWindow(j);
        }
        takeWindow(r, w);
    }
    r->pendingRedraws = count;
}

// The statement's text goes: the record, if a reset has not freed it
// meanwhile, no longer names it.
static void forgetStatement(vcMacInProgress* r) {
    for (vcMacInProgress* x : vcMacV.replays) {
        if (x == r) r->statement = nullptr;
    }
}

/*
 * stepStatement --
 *     Takes the next statement (the held one first) and evaluates it when
 *     it is this program's; text after the last complete statement is
 *     reported (5217).
 */
static void stepStatement(vcMacInProgress* r) {
    if ((r->flags & vcMacRemote) && !(r->flags & vcMacDone)) {
        vscmParseLine(r->held, nullptr);   // a statement another tool sent
        return;
    }
    qxStrBuf* text = nullptr;
    char* held = nullptr;
    const char* statement;
    int line = 0;
    if (r->flags & vcMacHeld) {
        r->flags &= uint8_t(~vcMacHeld);
        held = r->held;
        r->held = nullptr;
        statement = held;
    } else {
        line = r->line;
        text = vscmParseGetNextStmt(r->file, &r->atEnd, &r->line);
        statement = text->text;
        // The statement starts after the blank lines read before it.
        for (const char* p = statement; *p != '\0' && strchr(" \t\n\r\f\v", *p) != nullptr; p++) {
            if (*p == '\n') line++;
        }
    }
    r->statement = statement;
    r->statementLine = line;
    qxExTry(qxExAll, [&] {
        bool blank = strspn(statement, " \t\n\r\f\v") == strlen(statement);
        if (r->atEnd) {
            if (!blank) {
                qxExThrowBuild(qxExFailed, nullptr, "kestrel", KESTREL_PARSE_OPEN_STMT,
                               std::string(statement).substr(0, 70).c_str());
            }
        } else if (!blank) {
            int tool = vcMac_StatementTool(statement);
            if (tool != vcMacV.ownToolId) {
                vcMac_SendStatement(tool, statement, r);   // another tool runs it
            } else {
                vscmParseLine(statement, nullptr);
            }
        }
    }, [&] {
        forgetStatement(r);
        qxStrFree(held);
        if (text != nullptr) qxStrBufDestroy(text);
        qxExThrow(qxExTagV, qxExErrV);
    });
    forgetStatement(r);
    qxStrFree(held);
    if (text != nullptr) qxStrBufDestroy(text);
}

// The replay is over: what is left of the session goes, unless a
// recording runs under it; then the exit procedure runs once (after the
// reset, so that it may start another replay).
static void replayOver(vcWindow* window) {
    bool remote = vcMacV.flags & vcMacRemoteReplay;
    if (!remote && window != nullptr && vcWinIsAlive(window)) {
        vcErrReportBuild(window, nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_REPLAYED);
    }
    qxAssert(vcMac_Top() == vcMacReplaying);   // the replay's own state ends
    vcMac_Pop();
    if (!remote && (vcMacV.flags & vcMacCrossStarted)) vcMac_CrossEnd();
    vcNotify* exits = vcMacV.exitNotifiers;
    vcMacV.exitNotifiers = nullptr;
    if (vcMac_Top() != vcMacRecording && !(vcMacV.flags & vcMacRemoteReplay)) {
        vcMac_EndSession();
    }
    vcMac_CallExit(exits);
}

/*
 * loop --
 *     Runs statements of the top replay while nothing is to be waited for.
 */
static void loop(vcWindow* window) {
    vcMacInProgress* r = topRecord();
    bindVariables(r);
    if (r != nullptr && newVersion() && r->pendingRedraws > 1) {
        r->pendingRedraws--;
        return;
    }
    if (vcMac_Top() != vcMacReplaying) {
        if (r != nullptr && r->pendingRedraws > 0) r->pendingRedraws--;
        return;
    }
    if (r != nullptr) {
        if (vcMacV.holdCount > 0) {
            if (undrawn() != 0) {
                bindNewWindows(r);
                r->flags |= vcMacWindowsBound;
            }
            return;
        }
        if (undrawn() != 0) {
            bindNewWindows(r);
            return;
        }
    }
    if (vcMacV.flags & vcMacStepping) return;
    for (;;) {
        r = topRecord();
        bindVariables(r);
        if (r == nullptr || (r->flags & vcMacAwaitingAck)) break;
        if (r->flags & vcMacWindowsBound) {
            r->flags &= uint8_t(~vcMacWindowsBound);
            return;
        }
        if (newVersion() && r->pendingRedraws != 0) {
            if (--r->pendingRedraws > 0) return;
        }
        bool popped = false;
        bool nested = false;
        while (!(r->flags & vcMacAwaitingAck) &&
               !((r->flags & vcMacRemote) && (r->flags & vcMacDone))) {
            vcMacV.flags |= vcMacStepping;
            vcMacV.holdCount = 0;
            if (vcMac_Top() != vcMacReplaying) {
                vcMacV.flags &= uint8_t(~vcMacStepping);
                return;
            }
            stepStatement(r);
            vcMacV.flags &= uint8_t(~vcMacStepping);
            // The statement may have stopped every replay.
            if (vcMacV.replays.empty()) return;
            if (topRecord() != r) {
                // It started a replay (vcMac.Exec), which could not step
                // while this statement ran: the nested replay runs now, and
                // this one goes on after it has ended.
                for (vcMacInProgress* x : vcMacV.replays) {
                    if (x == r) r->flags |= vcMacDone;
                }
                nested = true;
                break;
            }
            if (r->atEnd) {
                vcMacV.replays.pop_back();
                window = r->window != nullptr && vcWinIsAlive(r->window) ? r->window : window;
                vcMac_FreeReplay(r);
                popped = true;
                break;
            }
            if (r->flags & vcMacAwaitingAck) break;
            r->flags |= vcMacDone;
            if (vcMac_Top() == vcMacSuspended) {
                vcMacV.resumeWindow = window;
                return;
            }
            if (vcMacV.holdCount > 0) {
                // Waiting for subprocesses: the windows made meanwhile are
                // bound now and the hold's end goes on.
                if (undrawn() != 0) {
                    bindNewWindows(r);
                    r->flags |= vcMacWindowsBound;
                }
                return;
            }
            if (vcMac_Top() == vcMacReplayWaiting) return;   // waiting for a tool
            if (undrawn() != 0) {
                bindNewWindows(r);
                return;
            }
            if (vcBrastileV != nullptr && vcBrastileV->display != nullptr) {
                vgDProcessPending(vcBrastileV->display);
            }
            vcRegionExecuteRefreshQueue();
            if (vcMacV.replays.empty() || topRecord() != r) return;
        }
        if (popped || nested) continue;
        if ((r->flags & vcMacRemote) && !(r->flags & vcMacAwaitingAck)) {
            // Another tool's statement has run: it is answered and goes.
            vcMac_RemoteDone(r, window);
            vcMacV.replays.pop_back();
            vcMac_FreeReplay(r);
            continue;
        }
        break;
    }
    if (topRecord() != nullptr) return;
    replayOver(window);
}

/*
 * vcMac_ReplayLoop --
 *     The loop's every entry: a failure resets the macro state and is
 *     passed on, so that no replay is left half stepped.
 */
void vcMac_ReplayLoop(vcWindow* window) {
    qxExTry(qxExAll, [&] { loop(window); }, [&] {
        vcMac_ResetAll();
        qxExThrow(qxExTagV, qxExErrV);
    });
}

/*
 * replaysAsOtherTool --
 *     Whether this program replays under a tool id other than the one it
 *     registered: it has no inter-tool context of its own (it is no tool),
 *     or that context's tool id is not the registered one.
 */
static bool replaysAsOtherTool() {
    return vipcCntxDflt == nullptr || vipcCntxGetTid(vipcCntxDflt) != vcMacV.ownToolId;
}

/*
 * showOtherTool --
 *     1077 in the replay window's status line, after what the start of the
 *     replay shows there: when the status line shows reports, the start's
 *     own report has replaced the line's text just before.
 */
static void showOtherTool(vcWindow* window) {
    if (!vcWinIsAlive(window) || !vcWinHasStatus(window)) return;
    char* text = qxMsgAlloc(vcZbMsgFile(), VCORE_MAC_OTHER_TOOL);
    std::string shown = text != nullptr ? text : "";
    qxStrFree(text);
    // Without its severity bracket.
    if (shown.size() >= 3 && shown[0] == '[' && shown[2] == ']') shown.erase(0, 3);
    if (qxErrActionV[qxErrSevStatus] == qxErrActionStatusLine) shown.insert(0, " ");
    vcWinAddStatus(window, shown.c_str());
}

/*
 * vcMacExec --
 *     Replays a macro file for an event: its window is the replay's
 *     window (vcMac.Win) and its point the origin of relative lines.
 * Side effects:
 *     Throws 1067 without a window, 1064 for a file that does not open,
 *     1078 for a file being replayed and 1091 for the file being
 *     recorded (both after the full reset); reports 1053.
 */
void vcMacExec(const char* file,   // the file name
               vcEvent* event)     // the event
{
    vcWindow* window = event != nullptr ? vcEventWindow(event) : nullptr;
    if (window == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_WINDOW,
                       file != nullptr ? file : "");
    }
    bool otherTool = replaysAsOtherTool();
    if (otherTool && vcWinIsAlive(window) && vcWinHasStatus(window)) vcWinClearStatus(window);
    char path[VS_PATH_SIZE];
    vcMac_ResolveFile(file, path, 1);
    FILE* stream = fopen(path, "r");
    if (stream == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_OPEN, file);
    }
    for (vcMacInProgress* r : vcMacV.replays) {
        if (vcMac_SameFile(r->fileName, path)) {
            fclose(stream);
            vcMac_ResetAll();
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_REPLAYING_FILE, path);
        }
    }
    if (vcMac_SameFile(vcMacV.fileName, path) && vcMac_RecordingActive()) {
        fclose(stream);
        vcMac_ResetAll();
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_RECORDED_FILE, path);
    }
    vcErrReportBuild(window, nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_REPLAYING, path);
    if (otherTool) showOtherTool(window);
    if (vcMac_Top() != vcMacReplaying) vcMac_Push(vcMacReplaying);
    vcMacInProgress* r = new vcMacInProgress{};
    r->fileName = qxStrCpy(path);
    r->file = stream;
    r->window = vcWinCopy(window);
    r->line = 1;
    r->nextWindow = 2;
    vcMacV.replays.push_back(r);
    vcMac_SetWinVar(0, window);
    if (vcMacV.origins == nullptr) vcMac_SetOrigins(event);
    vcMac_ReplayLoop(window);
}

/*
 * stopWith --
 *     Stops every replay: 1081 in the replay's window (1082 when none
 *     runs), then the full reset.  The 1081 of a statement read from a
 *     file carries the file and the statement's line as its location, and
 *     the error that says what the statement missed, when given, after it.
 */
static void stopWith(qxErr* reason)   // consumed; null for none
{
    vcMacInProgress* r = topRecord();
    vcWindow* window = r != nullptr && r->window != nullptr && vcWinIsAlive(r->window)
                           ? r->window
                           : vcWinLastWindow();
    if (!vcMacIsReplayingOn()) {
        qxErrDestroy(reason);
        vcErrReportBuild(window, nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_NOTHING_TO_STOP);
    } else {
        std::string where;
        if (r != nullptr && r->fileName != nullptr && r->statement != nullptr && r->statementLine > 0) {
            if (const char* l = qxErrLocationLine(r->fileName, r->statementLine)) where = l;
        }
        qxErr* stopped = nullptr;
        qxExTry(qxExAll, [&] {
            stopped = qxErrBuild(where.empty() ? nullptr : where.c_str(), VCORE_MSG_FILE,
                                 VCORE_MAC_STOPPED);
        }, [&] {
            stopped = qxExErrV;   // the failure to build it is reported in its place
            qxExErrV = nullptr;
        });
        vcErrReport(window, nullptr, qxErrAppend(stopped, reason));
    }
    vcMac_ResetAll();
}

void vcMacStopExec() {
    stopWith(nullptr);
}

/*
 * vcMacCallOnExit --
 *     Sets the procedure run once when the replay ends (or is reset).
 * Side effects:
 *     1099 when one is set already.
 */
void vcMacCallOnExit(vcNotifyProc fn, qxWord data, int isScript) {
    if (vcMacV.exitNotifiers != nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_EXIT_SET);
    }
    vcMacV.exitNotifiers = vcNotifyCreate();
    if (isScript) {
        vcNotifyAddKestrel(vcMacV.exitNotifiers, reinterpret_cast<vscmSexp>(data));
    } else {
        vcNotifyAdd(vcMacV.exitNotifiers, fn, data);
    }
}

/*
 * ----------------------------------------------------------------------
 * Command statements
 * ----------------------------------------------------------------------
 */

/*
 * vcMac_PlaceRegion --
 *     The region a place names in the region tree of root (none: no
 *     region is found).
 * Side effects:
 *     Throws what splitting the place throws, 1005 for an unknown
 *     facility and 1006 when the tree holds no such region.
 */
vcRegion* vcMac_PlaceRegion(const char* place, vcRegion* root, const char* cmdline) {
    vcMacPlace p;
    vcMac_SplitPlace(place, &p);
    vcFacility* fac = vcFacFind(p.facility);
    if (fac == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_FAC_UNKNOWN, p.facility);
    }
    vcRegion* found = nullptr;
    if (root != nullptr) {
        found = p.hasRegion ? vcRegionGetMacroRegion(root, p.region, fac) : vcRegionFindFac(root, fac);
    }
    if (found == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_REGION,
                       p.hasRegion ? p.region : "", cmdline, p.facility);
    }
    return found;
}

/*
 * windowText --
 *     The text of a statement's last argument (its window): what follows
 *     the last comma outside strings, character literals and inner
 *     parentheses, up to the closing parenthesis of the call.
 */
static std::string windowText(const char* statement) {
    if (statement == nullptr) return "";
    const char* start = nullptr;
    const char* end = nullptr;
    int depth = 0;
    for (const char* p = statement; *p != '\0' && end == nullptr; p++) {
        if (*p == '"' || *p == '\'') {
            char quote = *p;
            for (p++; *p != '\0' && *p != quote; p++) {
                if (*p == '\\' && p[1] != '\0') p++;
            }
            if (*p == '\0') break;
        } else if (*p == '(') {
            if (++depth == 1) start = p + 1;
        } else if (*p == ')') {
            if (--depth == 0) end = p;
        } else if (*p == ',' && depth == 1) {
            start = p + 1;
        }
    }
    if (start == nullptr || end == nullptr) return "";
    while (start < end && isspace(static_cast<unsigned char>(*start))) start++;
    while (end > start && isspace(static_cast<unsigned char>(end[-1]))) end--;
    return std::string(start, end);
}

/*
 * vcMac_FindPlace --
 *     The region of a place in a window.  A window that is not there, or
 *     a place that names nothing in it, stops the replay (1081, with the
 *     window named in 1056, or the place's own reason, after it) and
 *     gives null.
 */
vcRegion* vcMac_FindPlace(const char* place, vcWindow* window, const char* cmdline) {
    vcRegion* found = nullptr;
    qxExTry(qxExAll, [&] {
        if (window == nullptr || !vcWinIsAlive(window)) {
            vcMacInProgress* r = topRecord();
            std::string name = windowText(r != nullptr ? r->statement : nullptr);
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_WIN_UNKNOWN,
                           name.empty() ? "(none)" : name.c_str());
        }
        found = vcMac_PlaceRegion(place, vcWinRegion(window), cmdline);
    }, [&] {
        qxErr* reason = qxExErrV;
        qxExErrV = nullptr;
        found = nullptr;
        stopWith(reason);
    });
    return found;
}

/*
 * vcMac_ReplayCommand --
 *     Runs a recorded command line in its region for an event rebuilt
 *     from the line, else on the window; a failure (reported by the
 *     command runner) stops the replay.
 */
void vcMac_ReplayCommand(int x, int y, const char* usertext, int key, const char* text,
                         vcWindow* window, vcRegion* region, const char* cmdline) {
    vcEvent* event = vcEventCreate(x, y, key, text, window, region, vcRegionArea(region));
    qxExTry(qxExAll, [&] {
        if (usertext != nullptr) vcEventSetUserCoords(event, usertext);
        if (!vcRegionRunCmdline(region, cmdline, event)) vcWinRunCmdline(window, event, cmdline);
    }, [&] {
        qxExDispose();
        vcEventDestroy(event);
        event = nullptr;
        vcMacStopExec();
    });
    if (event != nullptr) vcEventDestroy(event);
}

// A window argument: a window, a window's name, or nothing.
static vcWindow* windowArg(vscmSexp value) {
    if (value == nullptr) return nullptr;
    if (const char* name = vscmStrText(value)) return vcWinFind(name);
    if (vscmIsTsType(value, vcWindowVT)) {
        qxWord word = 0;
        vscmGetTypespec(value, &word);
        return reinterpret_cast<vcWindow*>(word);
    }
    return nullptr;
}

// A key argument: a character, or a number (the keys below 0).
static int keyArg(vscmSexp value) {
    double d;
    if (vscmIsChar(value)) return int(value->b.word);
    if (vscmNumberValue(value, &d)) return int(d);
    return 0;
}

// The viewport of the region, or 1009.
static vgUViewport* viewportOf(vcRegion* region, const char* cmdline, const char* place) {
    vgUViewport* v = vcRegion_ViewportOf(region);
    if (v == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_VIEWPORT, cmdline, place);
    }
    return v;
}

// The two numbers of a user point, or 1010.
static void userXY(const char* usertext, const char* cmdline, int* x, int* y) {
    if (!vcMacGetXY(usertext, x, y)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_USER_XY,
                       usertext != nullptr ? usertext : "", cmdline);
    }
}

/*
 * pixelStatement --
 *     vcMac.pa and vcMac.pr: the command at a pixel point, relative to the
 *     replay's origin for pr.
 */
static void pixelStatement(bool relative, const char* place, const char* cmdline, int x, int y,
                           vscmSexp key, const char* text, vscmSexp windowValue) {
    vcWindow* window = windowArg(windowValue);
    vcRegion* region = vcMac_FindPlace(place, window, cmdline);
    if (region == nullptr) return;
    if (relative && vcMacV.origins != nullptr) {
        x += vcMacV.origins->repPixelX;
        y += vcMacV.origins->repPixelY;
    }
    vcMac_ReplayCommand(x, y, nullptr, keyArg(key), text, window, region, cmdline);
}

/*
 * userStatement --
 *     vcMac.ua and vcMac.ur: the command at a point given as text: the
 *     facility's own reader, else two numbers through the region's
 *     viewport (for ur added to the replay's user origin).
 */
static void userStatement(bool relative, const char* place, const char* cmdline,
                          const char* usertext, vscmSexp key, const char* text,
                          vscmSexp windowValue) {
    vcWindow* window = windowArg(windowValue);
    vcRegion* region = vcMac_FindPlace(place, window, cmdline);
    if (region == nullptr) return;
    int32_t x = 0, y = 0;
    std::string used = usertext != nullptr ? usertext : "";
    vcFacConvertProc hook = vcFacUserToPhys(vcRegionFac(region));
    if (!relative && !qxIsDummyProc(hook)) {
        int hx = 0, hy = 0;
        typedef void (*UserToPhys)(vcRegion*, const char*, int*, int*);
        reinterpret_cast<UserToPhys>(hook)(region, used.c_str(), &hx, &hy);
        x = hx, y = hy;
    } else {
        vgUViewport* v = viewportOf(region, cmdline, place);
        int ux, uy;
        userXY(used.c_str(), cmdline, &ux, &uy);
        if (relative && vcMacV.origins != nullptr) {
            ux += vcMacV.origins->repUserX;
            uy += vcMacV.origins->repUserY;
            used = std::to_string(ux) + " " + std::to_string(uy);
        }
        x = ux, y = uy;
        vgUUserToPixel(v, &x, &y);
    }
    vcMac_ReplayCommand(x, y, used.c_str(), keyArg(key), text, window, region, cmdline);
}

void vcMac_ScriptPa(const char* place, const char* cmdline, int x, int y, vscmSexp key,
                     const char* text, vscmSexp window) {
    pixelStatement(false, place, cmdline, x, y, key, text, window);
}

void vcMac_ScriptPr(const char* place, const char* cmdline, int x, int y, vscmSexp key,
                     const char* text, vscmSexp window) {
    pixelStatement(true, place, cmdline, x, y, key, text, window);
}

void vcMac_ScriptUa(const char* place, const char* cmdline, const char* usertext, vscmSexp key,
                     const char* text, vscmSexp window) {
    userStatement(false, place, cmdline, usertext, key, text, window);
}

void vcMac_ScriptUr(const char* place, const char* cmdline, const char* usertext, vscmSexp key,
                     const char* text, vscmSexp window) {
    userStatement(true, place, cmdline, usertext, key, text, window);
}

/*
 * vcMacSetVersion --
 *     The version the file declares: vcMac.Version, and the way new
 *     windows are bound; a version newer than this program's is warned
 *     about (1355) and the replay goes on.
 */
void vcMacSetVersion(double version) {
    vcMacV.replayVersion = version;
    if (vcMacV.package != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(&version);
        vscmGcVar value(vscmTypespecConsCopy(qxFloatVT, &word));
        vscmDefvar(vscmStaticStringToSymbol("Version"), value.v, vcMacV.package);
    }
    if (version > VC_MAC_VERSION + 1e-9) {
        qxErrOutBuild(nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_NEWER, version, VC_MAC_VERSION);
    }
}

void vcMac_ScriptSetVersion(const double* version) {
    vcMacSetVersion(version != nullptr ? *version : 0.0);
}

void vcMac_ScriptExec(const char* file, vcEvent* event) {
    vcMacExec(file, event);
}

void vcMac_ScriptCallOnExit(vscmSexp proc) {
    vcMacCallOnExit(nullptr, reinterpret_cast<qxWord>(proc), 1);
}
