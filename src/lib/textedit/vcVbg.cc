// vcVbg.cc -- the script-debugger window: a source editor above a command
// shell, in a table of two rows.  The stack walking, data printing and
// evaluation are the interpreter's debugger's; this module shows where
// they lead and hands them a writer that prints into the shell.

#include "vcVbg.h"

#include "vcTxShell.h"
#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxPub.h"

#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmDbg.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxStr.h"

#include <cstring>
#include <string>

static const char* const tagV = "vcVbg";

// The typespec's text is the window's title.
static const char* vbgPrint(qxWord) { return "Kestrelang Debugger"; }
static const qxTypePtrOps vbgOps = {vbgPrint, nullptr, nullptr};
constinit qxTypespec vcVbgTS = {"vcVbgVT", &qxPointerNoAllocTB, &vbgOps, 1};

vcFacility* vcVbgFacV;

/*
 * ----------------------------------------------------------------------
 * Output and reports.
 * ----------------------------------------------------------------------
 */

// The debugger's writer: a text into the shell.
static void writeToShell(const char* text, qxWord context) {
    vcVbg* d = reinterpret_cast<vcVbg*>(context);
    if (d->shell == nullptr || vcRegionDestroyed(d->shell)) return;
    vcTxShellPrintString(d->shell, text);
}

// A numbered message of "vcore" as a line in the shell.
static void printMessage(vcVbg* d, int number) {
    qxErr* error = qxErrBuild(nullptr, VCORE_MSG_FILE, number);
    std::string line = qxErrString(error, 3);
    qxErrDestroy(error);
    line += '\n';
    writeToShell(line.c_str(), reinterpret_cast<qxWord>(d));
}

// The window of a command's event, else the debugger's own.
static vcWindow* windowOf(vcVbg* d, vcEvent* event) {
    vcWindow* w = event != nullptr ? vcEventWindow(event) : nullptr;
    return w != nullptr ? w : vcRegionWindow(d->region);
}

/*
 * showPlace --
 *     The source of a frame: the file loaded into the source pane with
 *     the line selected and 1020 in the window, or 1021 without a file.
 */
static void showPlace(vcVbg* d, vcEvent* event, const char* file, int line) {
    vcWindow* w = windowOf(d, event);
    if (file == nullptr) {
        if (w != nullptr) vcErrReportBuild(w, nullptr, nullptr, VCORE_MSG_FILE, VCORE_VBG_NO_SOURCE);
        return;
    }
    std::string name = file;   // the frame's text may move while the file loads
    vtxLoad(d->source, name.c_str());
    vtxMove(d->source, line, 0);
    vtxSelectLine(d->source, line);
    if (w != nullptr) {
        vcErrReportBuild(w, nullptr, nullptr, VCORE_MSG_FILE, VCORE_VBG_SHOWING, name.c_str());
    }
}

static qxWord ctx(vcVbg* d) { return reinterpret_cast<qxWord>(d); }

// Runs a change of the current frame: on any failure the frame is put back.
template <class Fn>
static void moving(vcVbg* d, Fn&& fn) {
    int32_t before = d->frame;
    qxExTry(qxExAll, fn, [&] {
        d->frame = before;
        qxExThrow(qxExTagV, qxExErrV);
    });
}

/*
 * showFrame --
 *     Shows frame n and its place; the frame becomes the current one.
 * Results:
 *     1 when the debugger has that frame, else 0 (nothing changed).
 */
static int showFrame(vcVbg* d, vcEvent* event, int32_t n) {
    const char* file = nullptr;
    int line = 0;
    if (!vscmDbgShowFrame(n, &file, &line, writeToShell, ctx(d), d->error)) return 0;
    d->frame = n;
    showPlace(d, event, file, line);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Commands.
 * ----------------------------------------------------------------------
 */

static void showError(vcVbg* d, vcEvent* event) {
    const char* file = nullptr;
    int line = 0;
    vscmDbgShowOriginalErr(&file, &line, writeToShell, ctx(d), d->error);
    showPlace(d, event, file, line);
}

static void sRefresh(vcVbg* d, vcEvent* event) {
    if (!(d->flags & vcVbgShowError)) return;
    d->flags &= uint8_t(~vcVbgShowError);
    showError(d, event);
}

static void sShowErr(vcVbg* d, vcEvent* event) { showError(d, event); }

static void sStackBacktrace(vcVbg* d, vcEvent*) {
    vscmDbgShowStack(writeToShell, ctx(d), d->error);
}

static void sStackUp(vcVbg* d, vcEvent* event) {
    if (d->frame < 1) {
        printMessage(d, VCORE_VBG_AT_TOP);
        return;
    }
    moving(d, [&] { showFrame(d, event, d->frame - 1); });
}

static void sStackDown(vcVbg* d, vcEvent* event) {
    if (d->frame == INT32_MAX) {
        printMessage(d, VCORE_VBG_AT_BOTTOM);
        return;
    }
    moving(d, [&] {
        if (!showFrame(d, event, d->frame + 1)) printMessage(d, VCORE_VBG_AT_BOTTOM);
    });
}

static void sStackTop(vcVbg* d, vcEvent* event) {
    moving(d, [&] {
        if (!showFrame(d, event, 0)) {
            d->frame = 0;
            showPlace(d, event, nullptr, 0);
        }
    });
}

// The bottom frame is shown; the current frame stays where it was.
static void sStackBottom(vcVbg* d, vcEvent* event) {
    const char* file = nullptr;
    int line = 0;
    vscmDbgStackBottom(&file, &line, writeToShell, ctx(d), d->error);
    showPlace(d, event, file, line);
}

static void sStackFrame(vcVbg* d, vcEvent* event, int index) {
    moving(d, [&] { showFrame(d, event, index); });
}

static void sDataPrint(vcVbg* d, vcEvent*, const char* name) {
    vscmDbgDataPrint(name, d->frame, writeToShell, ctx(d), d->error);
}

static void sDataType(vcVbg* d, vcEvent*, const char* name) {
    vscmDbgDataType(name, d->frame, writeToShell, ctx(d), d->error);
}

// Statements typed without their final ";" (an expression such as "1+2")
// get one.
static void sEvalExp(vcVbg* d, vcEvent*, const char* text) {
    std::string statements = text != nullptr ? text : "";
    size_t end = statements.find_last_not_of(" \t\n");
    if (end != std::string::npos && statements[end] != ';' && statements[end] != '}') {
        statements = statements.substr(0, end + 1) + ';' + statements.substr(end + 1);
    }
    vscmDbgEvalExp(statements.c_str(), d->frame, writeToShell, ctx(d), d->error);
}

/*
 * sRun --
 *     Hands the text, else the one given at creation, to the debugger's
 *     run service under the window's busy mark; 1507 with neither.
 * Side effects:
 *     The busy mark is cleared whichever way the run ends.
 */
static void sRun(vcVbg* d, vcEvent* event, const char* text) {
    vcWindow* w = windowOf(d, event);
    if (w != nullptr) vcWinBusy(w, 1);
    qxExTry(qxExAll, [&] {
        if ((text != nullptr && *text != '\0') || d->run_text != nullptr) {
            vscmDbgRun();
        } else {
            printMessage(d, VCORE_VBG_NOTHING_TO_RUN);
        }
    }, [&] {
        if (w != nullptr && vcWinIsAlive(w)) vcWinBusy(w, 0);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (w != nullptr && vcWinIsAlive(w)) vcWinBusy(w, 0);
}

static void sAfter(vcVbg* d, vcEvent*) {
    vtxUpdate(d->source);
    if (d->shell != nullptr && !vcRegionDestroyed(d->shell)) vcTxShellUpdate(d->shell);
}

static vtx* sGetSolla(vcVbg* d) { return vtxCopy(d->source); }

/*
 * ----------------------------------------------------------------------
 * Creation and destruction.
 * ----------------------------------------------------------------------
 */

// The shell's return action: the line as a command line of its window.
static void onLine(qxWord data, qxWord event, qxWord text, qxWord) {
    vcVbg* d = reinterpret_cast<vcVbg*>(data);
    const char* line = reinterpret_cast<const char*>(text);
    if (line == nullptr || line[strspn(line, " \t\n")] == '\0') return;
    vcWindow* w = windowOf(d, reinterpret_cast<vcEvent*>(event));
    if (w != nullptr) vcWinRunCmdline(w, reinterpret_cast<vcEvent*>(event), line);
}

static void freeRecord(vcVbg* d) {
    if (d->error != nullptr) vscm_GcRelease(&d->error);
    if (d->source != nullptr) vtxDestroy(d->source);
    qxStrFree(d->prompt);
    qxStrFree(d->run_text);
    qxMemFree(d);
}

// The prompt: message 1023 without its severity.
static char* promptText() {
    char* text = qxMsgAlloc(vcZbMsgFile(), VCORE_VBG_PROMPT);
    if (text == nullptr) return qxStrCpy("> ");
    if (strlen(text) >= 3 && text[0] == '[' && text[2] == ']') memmove(text, text + 3, strlen(text + 3) + 1);
    return text;
}

/*
 * vbgCreate --
 *     The debugger of a failed evaluation (no value: its saved state) or
 *     of a text to run: the record, the shell, the source pane and the
 *     table holding them.
 * Side effects:
 *     1504 without a value and without a saved state, 1503 for a value
 *     that is no string; any failure frees what was made.
 */
static vcVbg* vbgCreate(vscmSexp value,      // nil, or the text to run
                        vcRegion* region)    // the new region
{
    vcVbg* d = static_cast<vcVbg*>(qxMemCalloc(1, sizeof(vcVbg), tagV));
    d->region = region;
    qxExTry(qxExAll, [&] {
        if (value == nullptr) {
            d->error = vscmDbgGetErrInfo();
            if (d->error == nullptr) qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_VBG_NO_ERROR);
            vscmGcSave(&d->error);
            d->flags |= vcVbgShowError;
        } else if (vscmIsString(value)) {
            d->run_text = qxStrCpy(vscmStrText(value));
        } else {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_VBG_NOT_STRING,
                           vscmSexpToString(value));
        }
        d->prompt = promptText();
        d->frame = 0;
        qxWord empty = reinterpret_cast<qxWord>("");
        d->shell = vcRegionCreate("vcVbgShell", vcTxShellFacV, qxStringVT, &empty, "prompt",
                                  reinterpret_cast<qxWord>(d->prompt),
                                  static_cast<const char*>(nullptr));
        vcTxShellCallOnReturn(d->shell, onLine, reinterpret_cast<qxWord>(d));
        vcRegion* src = vcRegionCreate("vcVbgSrc", vtxFacV, qxStringVT, &empty,
                                       static_cast<const char*>(nullptr));
        vcRegionFocusInhibit(src);
        vcRegionData(src, vtxVT);
        d->source = vtxCopy(reinterpret_cast<vtx*>(qxTypeReturnDataV));
        vcRegion* table = vcTableCreate("vcVbgTable", 2, 1);
        vcTableAdd(table, src);
        vcTableAdd(table, d->shell);
        vcTableRow(table, -1, vcTableVisible, 1, 3, 3, vgAlignMiddleLeft);
        vcRegionAddChild(region, table);
        vcRegionSetFocus(region, d->shell);
    }, [&] {
        freeRecord(d);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return d;
}

static vcVbg* sCreate(vscmSexp value, vcRegion* region) { return vbgCreate(value, region); }

static void sDestroy(vcVbg* d) {
    vscmTypespecDestroy(d, vcVbgVT);
    freeRecord(d);
}

/*
 * vcVbgCreate --
 *     A debugger region for the value (nil: the failed evaluation) in a
 *     top-level window of its own.
 * Results:
 *     The window.
 */
vcWindow* vcVbgCreate(vscmSexp value) {
    vscmGcVar held(value);
    qxWord word = reinterpret_cast<qxWord>(value);
    vcRegion* region = vcRegionCreate("vcVbg", vcVbgFacV, vscmVT, &word, static_cast<const char*>(nullptr));
    return vcWinCreate(vcBrastileV, nullptr, region, nullptr, 0);
}

#define VBG_EVENT(fn, name) {vcScriptFn<fn>, name, qxVoidVT, 2, {vcVbgVT, vcEventVT}}

static const vscmCallbackRec callbacks[] = {
    {vcScriptFn<sCreate>, "_Create", vcVbgVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<sDestroy>, "_Destroy", qxVoidVT, 1, {vcVbgVT}},
    VBG_EVENT(sAfter, "after"),
    VBG_EVENT(sRefresh, "_Refresh"),
    {vcScriptFn<sGetSolla>, "GetSolla", vtxVT, 1, {vcVbgVT}},
    VBG_EVENT(sStackBacktrace, "StackBacktrace"),
    VBG_EVENT(sStackUp, "StackUp"),
    VBG_EVENT(sStackDown, "StackDown"),
    VBG_EVENT(sStackTop, "StackTop"),
    VBG_EVENT(sStackBottom, "StackBottom"),
    {vcScriptFn<sStackFrame>, "StackFrame", qxVoidVT, 3, {vcVbgVT, vcEventVT, qxIntVT}},
    {vcScriptFn<sDataPrint>, "DataPrint", qxVoidVT, 3, {vcVbgVT, vcEventVT, qxStringVT}},
    {vcScriptFn<sDataType>, "DataType", qxVoidVT, 3, {vcVbgVT, vcEventVT, qxStringVT}},
    VBG_EVENT(sShowErr, "ShowErr"),
    {vcScriptFn<sEvalExp>, "EvalExp", qxVoidVT, 3, {vcVbgVT, vcEventVT, qxStringRestOfLine1VT}},
    {vcScriptFn<sRun>, "Run", qxVoidVT, 3, {vcVbgVT, vcEventVT, qxStringRestOfLineVT}},
};
static_assert(sizeof callbacks / sizeof callbacks[0] == 16, "the facility's sixteen methods");

/*
 * vcVbgInit --
 *     Builds the facility "vcVbg" and sets up the interpreter's debugger.
 */
void vcVbgInit() {
    vcVbgFacV = vcFacCreate("vcVbg", vcVbgVT);
    vscmSexp env = vcFacEnv(vcVbgFacV);
    vscmRegisterType(vcVbgVT, env);
    for (const vscmCallbackRec& row : callbacks) vscmRegisterCallback(env, &row);
    vscmDbgInit();
}
