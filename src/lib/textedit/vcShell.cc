// vcShell.cc -- subprocess shells: one command run on a pseudo terminal,
// locally or on another host, shown in a command shell that is the
// region's only child.
//
// The record lives as long as its region, or, when the region goes while
// the command still runs, until the command ends (the subprocess's exit
// handler holds its address).  Such records are listed, so that the end
// of the program frees those whose command outlived it.

#include "vcShell.h"

#include "vcTxShell.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcSys.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmCell.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxSprintf.h"
#include "qxStr.h"

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

static const char* const tagV = "vcShell";

static const qxTypePtrOps shellOps = VC_WIDGET_PRINT(vcShell, region);
constinit qxTypespec vcShellTS = {"vcShellVT", &qxPointerNoAllocTB, &shellOps, 1};

vcFacility* vcShellFacV;

// Records whose region went while their command ran.
static std::vector<vcShell*> orphansV;
static bool orphansHookedV;

// The entries every command's environment starts from.
static char termEntry[] = "TERM=unknown";
static char termcapEntry[] = "TERMCAP=unknown";
static char* const fixedEnvV[] = {termEntry, termcapEntry, nullptr};

static vcShell* shellOf(vcRegion* region) {
    return vcWidgetData<vcShell>(region, vcShellVT);
}

static void freeRunTexts(vcShell* sh) {
    qxStrFree(sh->command);
    qxStrFree(sh->host);
    qxStrFree(sh->remote_wd);
    sh->command = sh->host = sh->remote_wd = nullptr;
}

static void freeRecord(vcShell* sh) {
    freeRunTexts(sh);
    qxMemFlFree(sh, sizeof(vcShell));
}

// A string preference of the region, copied, or null when empty.
static char* prefText(vcRegion* region, const char* name) {
    const char* text = reinterpret_cast<const char*>(vcRegionPrefGet(region, name, nullptr));
    return text != nullptr && *text != '\0' ? qxStrCpy(text) : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * The subprocess's handlers.
 * ----------------------------------------------------------------------
 */

// Output: into the child shell while the command is ours, else dropped.
static void onOutput(qxWord data, qxWord text, qxWord, qxWord) {
    vcShell* sh = reinterpret_cast<vcShell*>(data);
    if (sh->process == nullptr) return;
    vcTxShellPrintString(sh->txshell, reinterpret_cast<const char*>(text));
}

/*
 * onLine --
 *     The child shell's return action: the entered line, its inner line
 *     feeds made blanks and one line feed at its end, goes to the
 *     command's input.  Without a running command the line is dropped.
 * Side effects:
 *     The subprocess layer's error when the input cannot be written.
 */
static void onLine(qxWord data, qxWord, qxWord text, qxWord) {
    vcShell* sh = reinterpret_cast<vcShell*>(data);
    if (sh->process == nullptr) return;
    const char* line = reinterpret_cast<const char*>(text);
    std::string out = line != nullptr ? line : "";
    std::replace(out.begin(), out.end(), '\n', ' ');
    out += '\n';
    vcSysTypeIn(sh->process, out.c_str());
}

static void forgetOrphan(vcShell* sh) {
    orphansV.erase(std::remove(orphansV.begin(), orphansV.end(), sh), orphansV.end());
}

/*
 * onExit --
 *     The command's end: the end line, then no more input.  The record of
 *     a region that went meanwhile is freed instead.
 */
static void onExit(qxWord data, qxWord kind, qxWord value, qxWord) {
    vcShell* sh = reinterpret_cast<vcShell*>(data);
    if (sh->process == nullptr) {
        forgetOrphan(sh);
        freeRecord(sh);
        return;
    }
    const char* ending = kind == vcSysExited     ? "exited with status"
                         : kind == vcSysSignaled ? "terminated with signal"
                                                 : "terminated";
    std::string line = sh->host != nullptr ? qxSprintfStatic("\n[%s: \"", sh->host) : "\n[\"";
    line += qxSprintfStatic("%s\" %s %d]\n", sh->command != nullptr ? sh->command : "", ending,
                            int(value));
    vcSys* process = sh->process;
    sh->process = nullptr;
    qxExTry(qxExAll, [&] {
        vcTxShellPrintString(sh->txshell, line.c_str());
        vcTxShellInhibitInput(sh->txshell, 1);
    }, [&] {
        vcSysFree(process);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcSysFree(process);
}

/*
 * ----------------------------------------------------------------------
 * Runs.
 * ----------------------------------------------------------------------
 */

/*
 * startRun --
 *     Starts the command with the region's host, remote directory, kill
 *     setting and environment: the start line, then the subprocess.
 * Side effects:
 *     The subprocess layer's error when it cannot be started (process
 *     then stays null and input stays allowed).
 */
static void startRun(vcShell* sh,            // the record, no run in progress
                     vcRegion* region,       // its region
                     const char* command)    // the command, "" for an interactive shell
{
    freeRunTexts(sh);
    sh->host = prefText(region, "host");
    sh->remote_wd = prefText(region, "remote_wd");
    sh->command = qxStrCpy(command != nullptr ? command : "");
    sh->kill_on_close = vcRegionPrefGet(region, "kill_on_close", nullptr) != 0;

    char** env = nullptr;
    for (const char* name : {"env", "add_env"}) {
        if (!vcRegionPrefChanged(region, name)) continue;
        char** extra = reinterpret_cast<char**>(vcRegionPrefGet(region, name, nullptr));
        char** merged = vcSysEnvMerge(env != nullptr ? env : fixedEnvV, extra);
        vcSysEnvFree(env);
        env = merged;
    }
    vcTxShellInhibitInput(sh->txshell, 0);
    qxExTry(qxExAll, [&] {
        if (*sh->command != '\0') {
            std::string start = sh->host != nullptr
                                    ? std::string("[") + sh->host + ": \"" + sh->command + "\"]\n"
                                    : std::string("[\"") + sh->command + "\"]\n";
            vcTxShellPrintString(sh->txshell, start.c_str());
        }
        // The running child holds the subprocess's first reference; the
        // record takes one of its own.
        sh->process = vcSysCopy(vcSysCommand2(sh->command, env != nullptr ? env : fixedEnvV,
                                              onOutput, reinterpret_cast<qxWord>(sh), vcSysNoIO, 0,
                                              onExit, reinterpret_cast<qxWord>(sh), sh->host,
                                              sh->remote_wd));
    }, [&] {
        vcSysEnvFree(env);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcSysEnvFree(env);
}

/*
 * ----------------------------------------------------------------------
 * Public operations.
 * ----------------------------------------------------------------------
 */

void vcShellTypeIn(vcRegion* region, const char* text, int submit) {
    vcTxShellTypeIn(shellOf(region)->txshell, text != nullptr ? text : "", submit, nullptr);
}

void vcShellPrintString(vcRegion* region, const char* text) {
    vcTxShellPrintString(shellOf(region)->txshell, text != nullptr ? text : "");
}

void vcShellKill(vcRegion* region, int strength) {
    vcShell* sh = shellOf(region);
    if (sh->process != nullptr) vcSysKill(sh->process, strength);
}

/*
 * vcShellRestart --
 *     A new run of command in the same region, with its preferences set
 *     from the list first; the child shell keeps its earlier output.
 * Side effects:
 *     1224 while a command still runs (nothing changes); the conversion
 *     error of a bad preference value; the subprocess layer's error.
 */
void vcShellRestart(vcRegion* region,       // a subprocess shell
                    const char* command,    // the new command
                    vscmSexp prefs)         // ((name . value) ...), or nil
{
    vcShell* sh = shellOf(region);
    if (sh->process != nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_SHELL_RUNNING,
                       sh->command != nullptr ? sh->command : "");
    }
    std::string copy = command != nullptr ? command : "";
    freeRunTexts(sh);
    vcRegionPrefSet(region, prefs);
    startRun(sh, region, copy.c_str());
}

vcSys* vcShellSys(vcRegion* region) {
    return shellOf(region)->process;
}

/*
 * ----------------------------------------------------------------------
 * Region operations.
 * ----------------------------------------------------------------------
 */

/*
 * shellCreate --
 *     The record and its child command shell, which gets the region's own
 *     values of the command shell's preferences, stays out of the focus
 *     order and hands entered lines to the command; then the first run.
 * Side effects:
 *     A failed start frees the record and is thrown on (the region's
 *     creation then fails, and its child goes with it).
 */
static vcShell* shellCreate(const char* command,   // the command ("" for an interactive shell)
                            vcRegion* region)      // the new region
{
    vcShell* sh = static_cast<vcShell*>(qxMemFlAlloc(sizeof(vcShell), tagV));
    *sh = vcShell{};
    sh->region = region;
    qxExTry(qxExAll, [&] {
        vscmGcVar prefs(vcRegionPrefCopyChanged(region, vcTxShellFacV));
        qxWord empty = reinterpret_cast<qxWord>("");
        const char* name = command != nullptr && *command != '\0' ? command : "shell";
        sh->txshell = vcRegionCreate1(name, vcTxShellFacV, qxStringVT, &empty, prefs);
        vcRegionFocusInhibit(sh->txshell);
        vcTxShellCallOnReturn(sh->txshell, onLine, reinterpret_cast<qxWord>(sh));
        vcRegionAddChild(region, sh->txshell);
        startRun(sh, region, command);
    }, [&] {
        freeRecord(sh);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return sh;
}

static void freeOrphans() {
    std::vector<vcShell*> left;
    left.swap(orphansV);
    for (vcShell* sh : left) freeRecord(sh);
}

/*
 * shellDestroy --
 *     The region goes: the record with it, unless the command still
 *     runs; then the command is hung up (with "kill_on_close"), forgotten,
 *     and its end frees the record, or else the end of the program does.
 */
static void shellDestroy(vcShell* sh) {
    vscmTypespecDestroy(sh, vcShellVT);
    freeRunTexts(sh);
    if (sh->process == nullptr) {
        freeRecord(sh);
        return;
    }
    vcSys* process = sh->process;
    sh->process = nullptr;
    sh->txshell = nullptr;
    orphansV.push_back(sh);
    if (!orphansHookedV) {
        orphansHookedV = true;
        qxOnExitAdd2(freeOrphans);
    }
    qxExTry(qxExAll, [&] {
        if (sh->kill_on_close) vcSysKill(process, vcSysNormal);
    }, [&] {
        vcSysFree(process);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcSysFree(process);
}

/*
 * ----------------------------------------------------------------------
 * Script methods.
 * ----------------------------------------------------------------------
 */

static vcShell* sCreate(const char* command, vcRegion* region) { return shellCreate(command, region); }
static void sDestroy(vcShell* sh) { shellDestroy(sh); }
static void sPrintString(vcRegion* r, const char* text) { vcShellPrintString(r, text); }
static void sTypeIn(vcRegion* r, const char* text, int submit) { vcShellTypeIn(r, text, submit); }

static void sSendChar(vcShell* sh, int ch) {
    if (sh->process == nullptr) return;
    char text[3] = {static_cast<char>(ch), '\n', '\0'};
    vcSysTypeIn(sh->process, text);
}

static void sRestart(vcRegion* r, const char* command, vscmSexp prefs) {
    vcShellRestart(r, command, prefs);
}

// The running subprocess as a value of its own (one more reference), or
// no value.
static vscmSexp sSys(vcRegion* r) {
    vcSys* process = vcShellSys(r);
    return process != nullptr ? vscm_TypespecMake(vcSysVT, reinterpret_cast<qxWord>(vcSysCopy(process)))
                              : nullptr;
}

static const vscmCallbackRec callbacks[] = {
    {vcScriptFn<sCreate>, "_Create", vcShellVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<sDestroy>, "_Destroy", qxVoidVT, 1, {vcShellVT}},
    {vcScriptFn<sPrintString>, "PrintString", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<sTypeIn>, "TypeIn", qxVoidVT, 3, {vcRegionVT, qxStringVT, qxTrueFalseVT}},
    {vcScriptFn<sSendChar>, "SendChar", qxVoidVT, 2, {vcShellVT, qxCharVT}},
    {vcScriptFn<sRestart>, "Restart", qxVoidVT, 3, {vcRegionVT, qxStringVT, vscmVT}},
    {vcScriptFn<sSys>, "Sys", vscmVT, 1, {vcRegionVT}},
};
static_assert(sizeof callbacks / sizeof callbacks[0] == 7, "the facility's seven methods");

/*
 * vcShellInit --
 *     Builds the facility "vcShell": typespec, methods, its five
 *     preferences and a copy of every command shell preference, sorted by
 *     name.
 */
void vcShellInit() {
    vcShellFacV = vcFacCreate("vcShell", vcShellVT);
    vscmSexp env = vcFacEnv(vcShellFacV);
    vscmRegisterType(vcShellVT, env);
    for (const vscmCallbackRec& row : callbacks) vscmRegisterCallback(env, &row);
    char** appEnv = vcBrastileV != nullptr ? vcZbEnv(vcBrastileV) : nullptr;
    if (appEnv == nullptr) appEnv = environ;
    const qxPrefRow prefs[] = {
        {"host", qxStringVT, reinterpret_cast<qxWord>(""), VCORE_HELP_2034},
        {"remote_wd", qxStringVT, reinterpret_cast<qxWord>(""), VCORE_HELP_2038},
        {"kill_on_close", qxTrueFalseVT, 1, VCORE_HELP_2035},
        {"env", qxStrArrayVT, reinterpret_cast<qxWord>(appEnv), VCORE_HELP_2036},
        {"add_env", qxStrArrayVT, reinterpret_cast<qxWord>(appEnv), VCORE_HELP_2037},
    };
    qxPrefDB* db = vcFacPreferences(vcShellFacV);
    qxPrefAddRows(db, prefs, VCORE_MSG_FILE);
    uint32_t count = 0;
    qxPrefOption** options = qxPref_Sorted(vcFacPreferences(vcTxShellFacV), &count);
    for (uint32_t i = 0; i < count; i++) {
        qxPrefOption* o = options[i];
        qxPref_AddOption(db, o->name, o->ts, o->help, o->msgFile, o->helpNumber, &o->defValue, 0,
                         nullptr);
    }
    qxMemFree(options);
    qxPrefAlphabetize(db);
}
