// vcZbWin.cc -- the shell's services that come with windows: multiple
// clicks, the pending work of the loop, the paste text and the reading of
// error files into a window; and their script functions in the shell
// facility's package.

#include "vcZbUtil.h"

#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDSeln.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxErrReport.h"
#include "qxStr.h"
#include "vsPath.h"

#include <cstdio>
#include <cstring>
#include <string>

/*
 * vcZbClickTogether --
 *     Whether two events lie close enough for a multiple click.
 */
int vcZbClickTogether(vcBrastile* shell, vcEvent* a, vcEvent* b) {
    return vgDClickTogether(shell->display, vcEventX(a), vcEventY(a), vcEventX(b), vcEventY(b));
}

/*
 * vcZbProcessPending / vcZbProcessPendingAll --
 *     The windows' work before blocking, then the display's events already
 *     queued / all its pending work.
 */
void vcZbProcessPending(vcBrastile* shell) {
    vcWinBeforeBlocking(0);
    vgDProcessPending(shell->display);
}

void vcZbProcessPendingAll(vcBrastile* shell) {
    vcWinBeforeBlocking(0);
    vgDProcessPendingAll(shell->display);
}

// The paste text of the display, copied; the empty text without one.  A
// selection whose owner did not give its text is reported.
static char* zbFetchCutBuffer(vcBrastile* shell) {
    int length = 0;
    char* text = shell->display != nullptr ? vgDFetchCutBuffer(shell->display, &length) : nullptr;
    if (shell->display != nullptr && vgDPasteFailure() != nullptr) {
        vcErrReportBuild(nullptr, nullptr, nullptr, "vcore", VCORE_PASTE_FAILED, vgDPasteFailure());
    }
    if (text == nullptr) return qxStrCpy("");
    std::string copy(text, length > 0 ? size_t(length) : 0);
    vgDFreeCutBuffer(shell->display, text);
    return qxStrCpy(copy.c_str());
}

static vscmSexp zbClickTogether(vcBrastile* shell, vcEvent* a, vcEvent* b) {
    return vscmBool(vcZbClickTogether(shell, a, b));
}

// Each chain of an error file is reported into the window.
static int reportChain(qxErr* chain, qxWord window) {
    vcErrReport(reinterpret_cast<vcWindow*>(window), nullptr, chain);
    return 1;
}

/*
 * vcZbReadErrorFile --
 *     Reports every error of an error file into the window, which is busy
 *     meanwhile; error logging is off while they are reported.
 * Side effects:
 *     1001 for an empty name or a file that cannot be read.
 */
void vcZbReadErrorFile(vcWindow* w, const char* name) {
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(w);
    vcWinBusy(w, 1);
    FILE* file = nullptr;
    int logging = qxErrLogIsEnabled();
    qxExTry(qxExAll, [&] {
        // A name too long for a path is refused, never cut to another.
        char path[VS_PATH_SIZE];
        path[0] = '\0';
        if (name != nullptr && std::strlen(name) < sizeof path) std::strcpy(path, name);
        if (path[0] != '\0') vsAbsPath(path);
        if (path[0] != '\0') file = std::fopen(path, "r");
        if (file == nullptr) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ERRFILE_UNREADABLE,
                           name != nullptr ? name : "");
        }
        qxErrLogEnable(0);
        qxErrReadErrorFile(file, reportChain, reinterpret_cast<qxWord>(w));
    }, [&] {
        qxErrLogEnable(logging);
        if (file != nullptr) std::fclose(file);
        if (vcWinIsAlive(w)) vcWinBusy(w, 0);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxErrLogEnable(logging);
    std::fclose(file);
    if (vcWinIsAlive(w)) vcWinBusy(w, 0);
}

static const vscmCallbackRec windowCallbacks[] = {
    {vcScriptFn<zbFetchCutBuffer>, "FetchCutBuffer", qxStringVT, 1, {vcBrastileVT}},
    {vcScriptFn<zbClickTogether>, "ClickTogether", vscmVT, 3, {vcBrastileVT, vcEventVT, vcEventVT}},
    {vcScriptFn<vcZbReadErrorFile>, "ReadErrorFile", qxVoidVT, 2, {vcWindowVT, qxStringVT}},
};

/*
 * vcZb_RegisterWindowCallbacks --
 *     The shell's script functions that come with windows, in the shell
 *     facility's package.
 */
void vcZb_RegisterWindowCallbacks(vcBrastile* shell) {
    if (shell == nullptr || shell->fac == nullptr) return;
    vscmGcVar env(vcFacEnv(shell->fac));
    for (const vscmCallbackRec& row : windowCallbacks) vscmRegisterCallback(env.v, &row);
}
