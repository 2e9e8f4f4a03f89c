// vcCmdPkg.cc -- commands made and run from scripts: parameter
// descriptions, defaults, the state of the values given, verification,
// the script package "vcCmd", and the framework's own commands ("quit" of
// the window facility and the window manager's close request).

#include "vcCmd.h"
#include "vcCmdtable.h"

#include "vcBind.h"
#include "vcCmdRun.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"

#include <vector>

static const char* const strategyNames[] = {"Sticky", "Constant", "Dynamic"};
static const qxTypeEnumParams strategyParams = {3, strategyNames};
constinit qxTypespec StrategyTS = {"StrategyVT", &qxEnumTB, &strategyParams, 1};

// The value bound to "NoDefault": a pair of its own, compared by identity.
static vscmSexp noDefaultV;
// The callback cell of "NoteAsChanged", handed to editors.
static vscmSexp noteChangedV;

vscmSexp vcCmdNoDefault() {
    return noDefaultV;
}

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

// The element at the head of a list, and the list moved past it.
static vscmSexp take(vscmSexp* list) {
    if (vscmTypeOf(*list) != vscmTypeCons) return nullptr;
    vscmSexp head = (*list)->a.sexp;
    *list = (*list)->b.sexp;
    return head;
}

static vscmSexp peek(vscmSexp list) {
    return vscmTypeOf(list) == vscmTypeCons ? list->a.sexp : nullptr;
}

// The typespec and datum of a script value: a typed value gives its own,
// anything else is a script value.
static qxTypespec* dataOf(vscmSexp value, qxWord* datum) {
    if (vscmTypeOf(value) == vscmTypeTypespec) return vscmGetTypespec(value, datum);
    *datum = reinterpret_cast<qxWord>(value);
    return vscmVT;
}

/*
 * ----------------------------------------------------------------------
 * Parameter descriptions
 * ----------------------------------------------------------------------
 */

/*
 * parseDefault --
 *     Stores the default of a parameter description by the strategy just read.
 *     The old default has been let go and the value slot is empty.
 */
static void parseDefault(vcCmd* cmd, vcParameter* p, int strategy, vscmSexp value) {
    if (strategy == vcCmdDynamic) {
        if (vscmIsCallback(value)) {
            const vscmCallbackRec* rec = vscmGetCallback(value);
            if (rec->result != p->ts) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_CALLBACK_RESULT,
                               rec->name, cmd->name, vcCmd_FacName(cmd->fac), vcCmd_TsName(p->ts),
                               vcCmd_TsName(rec->result));
            }
            if (rec->nargs != 1) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_CALLBACK_NARGS,
                               rec->name, cmd->name, vcCmd_FacName(cmd->fac), int(rec->nargs));
            }
            if (rec->args[0] != cmd->fac->ts) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_CALLBACK_ARG,
                               rec->name, cmd->name, vcCmd_FacName(cmd->fac), vcCmd_TsName(cmd->fac->ts),
                               vcCmd_TsName(rec->args[0]));
            }
            vcCmd_SetStrategy(p, vcCmdNativeDefault);
            p->value.callback = rec;
            return;
        }
        if (!vscmIsFunction(value)) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_NOT_PROCEDURE,
                           vscm_Text(value));
        }
        p->value.sexp = value;
        vscmPurifyObject(&p->value.sexp);
        return;
    }
    bool script = p->ts == vscmVT;
    if (value == noDefaultV && noDefaultV != nullptr) {
        p->flags |= vcParamNoDefault | vcParamNeedsValue;
        if (script && strategy == vcCmdSticky) vscmGcSave(&p->value.sexp);
        if (script && strategy == vcCmdConstant) vscmPurifyObject(&p->value.sexp);
        return;
    }
    if (!script) {
        p->value.word = vscmSexpToTypespecData(p->ts, value);
        return;
    }
    p->value.sexp = value;
    if (strategy == vcCmdSticky) {
        vscmGcSave(&p->value.sexp);
    } else {
        vscmPurifyObject(&p->value.sexp);
    }
}

// Lets a parameter's default go, leaving it without a strategy.
static void dropDefault(vcParameter* p) {
    vcCmd_ReleaseValue(p);
    vcCmd_SetStrategy(p, vcCmdNoStrategy);
}

/*
 * vcCmd_ParseParam2 --
 *     Fills a user parameter from its script description: prompt, an
 *     optional typespec, the strategy, the default, the optional symbol
 *     secondary, an optional editing facility, an optional help text; the
 *     rest becomes the parameter's flag list.
 * Side effects:
 *     Message 1000 for a typespec the parameter cannot take, 1200-1202 for
 *     a native default procedure of the wrong shape, the conversion's own
 *     failure for a default that does not fit the typespec.
 */
void vcCmd_ParseParam2(vcCmd* cmd,          // the command
                       vcParameter* p,      // one of its user parameter records
                       vscmSexp desc)       // the parameter's description list
{
    vscmSexp rest = desc;
    char* prompt = reinterpret_cast<char*>(vscmSexpToTypespecData(qxStringVT, take(&rest)));
    qxStrFree(p->prompt);
    p->prompt = prompt;

    if (vscmIsTsType(peek(rest), qxTypespecVT)) {
        qxTypespec* given = reinterpret_cast<qxTypespec*>(take(&rest)->b.word);
        qxTypespec* current = p->ts;
        if (!(current == vscmVT || current == qxAnyVT || given == qxAnyVT || given == vscmVT ||
              given == current)) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_PARAM_TYPE,
                           vcCmd_TsName(current), prompt, cmd->name, vcCmd_TsName(given));
        }
        dropDefault(p);
        qxTypeTSCopy(given);
        qxTypeTSFree(p->ts);
        p->ts = given;
    }

    int strategy = int(vscmSexpToTypespecData(StrategyVT, take(&rest)));
    dropDefault(p);
    p->flags &= uint8_t(~(vcParamNoDefault | vcParamNeedsValue | vcParamSecondary));
    vcCmd_SetStrategy(p, strategy);
    parseDefault(cmd, p, strategy, take(&rest));

    vscmSexp next = peek(rest);
    if (vscmIsSymbol(next) && next == vscmStaticStringToSymbol("secondary")) {
        take(&rest);
        p->flags |= vcParamSecondary;
    }
    if (vscmIsTsType(peek(rest), vcFacilityVT)) {
        p->editor = reinterpret_cast<vcFacility*>(take(&rest)->b.word);
    } else {
        p->editor = vcCmdTsToFac(p->ts);
    }
    if (vscmIsString(peek(rest))) {
        qxStrFree(p->help);
        p->help = qxStrCpy(vscmStrText(take(&rest)));
    }
    vscmUnPurifyObject(&p->paramFlags);
    p->paramFlags = rest;
    vscmPurifyObject(&p->paramFlags);
}

void vcCmd_ParseParam(vcCmd* cmd, int i, vscmSexp spec) {
    vcCmd_ParseParam2(cmd, vcCmd_UserParam(cmd, i), spec);
}

/*
 * vcCmd_CreateFromSpecs --
 *     The script "Create": a command of a facility on a procedure with one
 *     user parameter per description in the list.
 * Results:
 *     The command with one reference (the caller's).
 * Side effects:
 *     A failure frees the command, takes a named one out of its
 *     facility's table again, and is thrown on.
 */
vcCmd* vcCmd_CreateFromSpecs(vcFacility* fac,   // the facility
                             vscmSexp proc,     // native callback or script procedure
                             vscmSexp name,     // a string, or anything else for none
                             vscmSexp title,    // likewise
                             vscmSexp specs)    // list of parameter descriptions
{
    int n = vscmIsList(specs) ? vscmIlength(specs) : 0;
    vcCmd* cmd = vcCmd_Create(fac, proc, vscmStrText(name), vscmStrText(title), n);
    qxExTry(qxExAll, [&] {
        vscmSexp rest = specs;
        for (int i = 0; i < n; i++) vcCmd_ParseParam(cmd, i, take(&rest));
    }, [&] {
        if (vscmIsString(name)) vcCmdtable_RemoveIf(fac->commands, vscmStrText(name), cmd);
        vcCmdFree(cmd);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return cmd;
}

/*
 * ----------------------------------------------------------------------
 * Defaults and the values given
 * ----------------------------------------------------------------------
 */

/*
 * vcCmdGetDefault --
 *     The default of user parameter i for a run on the given data.
 * Results:
 *     The value (a new one for allocated kinds other than script values),
 *     also left in qxTypeReturnDataV; 0 for a parameter without a
 *     strategy.
 * Side effects:
 *     A Dynamic procedure runs in the facility's package; its failure is
 *     message 1209, with the failure behind it.
 */
qxWord vcCmdGetDefault(vcCmd* cmd,            // the command
                       int i,                 // user parameter
                       qxTypespec* ts,        // the data's typespec
                       const qxWord* data)    // the data
{
    vcParameter* p = vcCmd_UserParam(cmd, i);
    qxWord result = 0;
    switch (vcCmd_Strategy(p)) {
    case vcCmdSticky:
    case vcCmdConstant:
        result = p->ts == vscmVT || !vcCmd_IsAllocated(p->ts) || p->value.word == 0
                     ? p->value.word
                     : p->ts->base->copyValue(p->value.word, p->ts->params);
        break;
    case vcCmdDynamic: {
        qxWord word = *data;
        qxExTry(qxExFailed, [&] {
            vscmFuncall(p->value.sexp, vcFacEnv(cmd->fac), p->ts, 1, &ts, &word);
        }, [&] {
            qxErr* caught = qxExErrV;
            qxExErrV = nullptr;
            qxErr* error = qxErrBuild(nullptr, VCORE_MSG_FILE, VCORE_CMD_DEFAULT_FAILED,
                                      vscm_Text(p->value.sexp), vcCmd_FacName(cmd->fac), cmd->name);
            qxExThrow(qxExFailed, qxErrAppend(error, caught));
        });
        result = qxTypeReturnDataV;
        break;
    }
    case vcCmdNativeDefault:
        vscm_CallCallback(p->value.callback, p->ts, 1, &ts, data);
        result = qxTypeReturnDataV;
        break;
    default:
        break;
    }
    qxTypeReturnDataV = result;
    return result;
}

// Every user parameter needs a value again exactly when it has no default.
void vcCmd_CancelParams(vcCmd* cmd) {
    vcParameter* params = vcCmd_Params(cmd);
    for (int i = 0; i < cmd->nparams; i++) {
        vcParameter* p = &params[2 + i];
        p->flags = uint8_t((p->flags & ~vcParamNeedsValue) |
                           ((p->flags & vcParamNoDefault) ? vcParamNeedsValue : 0));
    }
}

// The user has given the parameter a value.
void vcCmd_NoteAsChanged(vcParameter* p) {
    if (p != nullptr) p->flags &= uint8_t(~vcParamNeedsValue);
}

/*
 * vcCmd_PrepareToReceiveValue / vcCmd_PrepareToReceiveValueVS --
 *     Ask an editor to tell when the user changes parameter i: its
 *     change-registration function (native, or a script procedure given
 *     the editor, the "NoteAsChanged" callback and the parameter) is
 *     called so that an edit clears the parameter's need of a value.
 */
void vcCmd_PrepareToReceiveValue(vcCmdChangeRegProc reg, vcRegion* editor, vcCmd* cmd, int i) {
    reg(editor, vcCmd_NoteAsChanged, vcCmd_UserParam(cmd, i));
}

void vcCmd_PrepareToReceiveValueVS(vscmSexp proc, vcRegion* editor, vcCmd* cmd, int i) {
    qxTypespec* types[3] = {vcRegionVT, vscmVT, vcParameterVT};
    qxWord words[3] = {reinterpret_cast<qxWord>(editor), reinterpret_cast<qxWord>(noteChangedV),
                       reinterpret_cast<qxWord>(vcCmd_UserParam(cmd, i))};
    vscmFuncall(proc, nullptr, qxVoidVT, 3, types, words);
}

vscmSexp vcCmd_NoteChangedFunc() {
    return noteChangedV;
}

/*
 * vcCmd_VerifyParams --
 *     Sets the procedure that checks the arguments before each run (nil
 *     takes it away).
 * Side effects:
 *     Message 1508 when it does not take the data, the event and every
 *     user argument.  The procedure is a collector root while set.
 */
void vcCmd_VerifyParams(vcCmd* cmd, vscmSexp proc) {
    if (proc != nullptr) {
        int count = vscmNargs(proc);
        if (count != -2 && count != cmd->nparams + 2) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_PROC_NARGS, cmd->name,
                           cmd->nparams + 2, count);
        }
    }
    if (cmd->verify == nullptr && proc != nullptr) {
        cmd->verify = proc;
        vscmGcSave(&cmd->verify);
    } else if (proc == nullptr) {
        if (cmd->verify != nullptr) vscm_GcRelease(&cmd->verify);
        cmd->verify = nullptr;
    } else {
        cmd->verify = proc;
    }
}

/*
 * ----------------------------------------------------------------------
 * Running from scripts
 * ----------------------------------------------------------------------
 */

/*
 * vcCmd_DoRun --
 *     Runs a command from a script with the arguments of a list, each
 *     converted to its parameter's typespec; a shorter list leaves the
 *     rest to the parameter dialog.
 * Side effects:
 *     Message 1342 for more arguments than parameters; a conversion
 *     failure frees the values converted before it and is thrown on.
 *     With record 0 the command is kept out of macro recording for the
 *     run.
 */
void vcCmd_DoRun(vcCmd* cmd,          // the command
                 vscmSexp data,       // the data: a typed value or any script value
                 vcEvent* event,      // the event
                 vscmSexp args,       // the arguments
                 int record)          // 0: not recorded
{
    vscmGcVar dataVar(data);
    vscmGcVar argsVar(args);
    int count = vscmIsList(args) ? vscmIlength(args) : 0;
    if (count > cmd->nparams) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_TOO_MANY_ARGS, cmd->name);
    }
    std::vector<qxWord> words(size_t(count) + 1, 0);
    vcCmdArgRoots roots(cmd, words.data(), count);
    int converted = 0;
    qxExTry(qxExAll, [&] {
        vscmSexp rest = argsVar.v;
        for (; converted < count; converted++) {
            words[size_t(converted)] =
                vscmSexpToTypespecData(vcCmdTypespec(cmd, converted), take(&rest));
        }
    }, [&] {
        for (int i = 0; i < converted; i++) vcCmd_FreeValue(vcCmdTypespec(cmd, i), words[size_t(i)]);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxWord datum = 0;
    qxTypespec* ts = dataOf(dataVar.v, &datum);
    vcRef<vcCmd, vcCmdCopy, vcCmdFree> hold(cmd);
    uint16_t macro = cmd->keyFlags & vcCmdMacro;
    if (!record) cmd->keyFlags &= uint16_t(~vcCmdMacro);
    vcCmdRun(cmd, count, words.data(), event, ts, datum);
    cmd->keyFlags = uint16_t((cmd->keyFlags & ~vcCmdMacro) | macro);
}

/*
 * ----------------------------------------------------------------------
 * The script package "vcCmd"
 * ----------------------------------------------------------------------
 */

static vcCmd* sCreate(vcFacility* fac, vscmSexp proc, vscmSexp name, vscmSexp title,
                      vscmSexp specs) {
    return vcCmd_CreateFromSpecs(fac, proc, name, title, specs);
}

static vcFacility* sFac(vcCmd* cmd) { return vcFacCopy(vcCmdFac(cmd)); }
static int sRequiredArgs(vcCmd* cmd) { return vcCmdRequiredArgs(cmd); }
static int sMacroFlag(vcCmd* cmd) { return vcCmdMacroFlag(cmd); }
static char* sName(vcCmd* cmd) { return qxStrCpy(vcCmdName(cmd)); }

static vscmSexp textOrNil(const char* text) {
    return text != nullptr ? vscmStrcons(text) : nullptr;
}

static vscmSexp sTitle(vcCmd* cmd) { return textOrNil(vcCmdTitle(cmd)); }
static vscmSexp sHelp(vcCmd* cmd) { return textOrNil(vcCmdHelp(cmd)); }
static void sSetKey(vcCmd* cmd, int code) { vcCmdSetKey(cmd, code); }
static int sKey(vcCmd* cmd) { return vcCmdKey(cmd); }
static void sSetHelp(vcCmd* cmd, vscmSexp text) { vcCmdSetHelp(cmd, vscmStrText(text)); }
static void sSetDisabledMsg(vcCmd* cmd, vscmSexp text) {
    vcCmdSetDisabledMsg(cmd, vscmStrText(text));
}

/*
 * sDefaultArgs --
 *     The script "DefaultArgs": a list of the defaults of the user
 *     parameters for a run on the data, each a value of its parameter's
 *     typespec (nil without a default).
 */
static vscmSexp sDefaultArgs(vcCmd* cmd, vscmSexp data) {
    vscmGcVar dataVar(data);
    vscmGcVar list(nullptr);
    for (int i = 0; i < cmd->nparams; i++) {
        qxWord datum = 0;
        qxTypespec* ts = dataOf(dataVar.v, &datum);
        qxWord value = vcCmdGetDefault(cmd, i, ts, &datum);
        qxTypespec* pts = vcCmdTypespec(cmd, i);
        vscmSexp cell = nullptr;
        if (pts == vscmVT) {
            cell = reinterpret_cast<vscmSexp>(value);
        } else if (!(vcCmd_IsAllocated(pts) && value == 0) &&
                   vcCmd_Strategy(vcCmd_UserParam(cmd, i)) != vcCmdNoStrategy) {
            cell = vscmTypespecCons(pts, &value);
        }
        list = vscmCons(cell, list.v);
    }
    return vscmReverseDestructive(list.v);
}

static vscmSexp sTsToFac(qxTypespec* ts) {
    vcFacility* fac = vcCmdTsToFac(ts);
    return fac != nullptr ? vcFacEnv(fac) : nullptr;
}

// The event of a run from a script: an event value, or nil for none.  The
// conversion gives a reference of its own, dropped after the run.
struct ScriptEvent {
    vcEvent* e;
    explicit ScriptEvent(vscmSexp value)
        : e(value == nullptr ? nullptr
                             : reinterpret_cast<vcEvent*>(vscmSexpToTypespecData(vcEventVT, value))) {}
    ~ScriptEvent() {
        if (e != nullptr) vcEventDestroy(e);
    }
    ScriptEvent(const ScriptEvent&) = delete;
    ScriptEvent& operator=(const ScriptEvent&) = delete;
};

static void sRunNoArgs(vcCmd* cmd, vscmSexp data, vscmSexp event) {
    vscmGcVar dataVar(data);
    ScriptEvent e(event);
    vcCmd_DoRun(cmd, dataVar.v, e.e, nullptr, 0);
}

static void sRun(vcCmd* cmd, vscmSexp data, vscmSexp event, vscmSexp args, int record) {
    vscmGcVar dataVar(data);
    vscmGcVar argsVar(args);
    ScriptEvent e(event);
    vcCmd_DoRun(cmd, dataVar.v, e.e, argsVar.v, record);
}

static void sRunDefault(vcCmd* cmd, vscmSexp data, vscmSexp event, int record) {
    vscmGcVar dataVar(data);
    vscmGcVar eventVar(event);
    vscmGcVar args(sDefaultArgs(cmd, data));
    ScriptEvent e(eventVar.v);
    vcCmd_DoRun(cmd, dataVar.v, e.e, args.v, record);
}

static void sEnable(vcCmd* cmd, int on) { vcCmdEnable(cmd, on); }
static void sEnableMacro(vcCmd* cmd, int on) { vcCmdEnableMacro(cmd, on); }
static void sEnableApply(vcCmd* cmd, int on) { vcCmdEnableApply(cmd, on); }
static void sEchoShell(vcCmd* cmd, int on) { vcCmdEchoShell(cmd, on); }
static int sEnabled(vcCmd* cmd) { return vcCmdEnabled(cmd); }
static int sApplyEnabled(vcCmd* cmd) { return vcCmdApplyEnabled(cmd); }
static void sNoteAsChanged(vcParameter* p) { vcCmd_NoteAsChanged(p); }
static void sVerifyParams(vcCmd* cmd, vscmSexp proc) { vcCmd_VerifyParams(cmd, proc); }

static const vscmCallbackRec enableRow = {vcScriptFn<sEnable>, "Enable", qxVoidVT, 2,
                                          {vcCmdVT, qxTrueFalseVT}};
static const vscmCallbackRec noteRow = {vcScriptFn<sNoteAsChanged>, "NoteAsChanged", qxVoidVT, 1,
                                        {vcParameterVT}};

static const vscmCallbackRec cmdRows[] = {
    {vcScriptFn<sCreate>, "Create", vcCmdVT, 5, {vcFacilityVT, vscmVT, vscmVT, vscmVT, vscmVT}},
    {vcScriptFn<sFac>, "Fac", vcFacilityVT, 1, {vcCmdVT}},
    {vcScriptFn<sRequiredArgs>, "RequiredArgs", qxIntVT, 1, {vcCmdVT}},
    {vcScriptFn<sMacroFlag>, "MacroFlag", qxTrueFalseVT, 1, {vcCmdVT}},
    {vcScriptFn<sName>, "Name", qxStringVT, 1, {vcCmdVT}},
    {vcScriptFn<sTitle>, "Title", vscmVT, 1, {vcCmdVT}},
    {vcScriptFn<sHelp>, "Help", vscmVT, 1, {vcCmdVT}},
    {vcScriptFn<sSetKey>, "SetKey", qxVoidVT, 2, {vcCmdVT, qxIntVT}},
    {vcScriptFn<sKey>, "Key", qxIntVT, 1, {vcCmdVT}},
    {vcScriptFn<sSetHelp>, "SetHelp", qxVoidVT, 2, {vcCmdVT, vscmVT}},
    {vcScriptFn<sSetDisabledMsg>, "SetDisabledMsg", qxVoidVT, 2, {vcCmdVT, vscmVT}},
    {vcScriptFn<sDefaultArgs>, "DefaultArgs", vscmVT, 2, {vcCmdVT, vscmVT}},
    {vcScriptFn<sTsToFac>, "TsToFac", vscmVT, 1, {qxTypespecVT}},
    {vcScriptFn<sRunNoArgs>, "run", qxVoidVT, 3, {vcCmdVT, vscmVT, vscmVT}},
    {vcScriptFn<sRun>, "Run", qxVoidVT, 5, {vcCmdVT, vscmVT, vscmVT, vscmVT, qxTrueFalseVT}},
    {vcScriptFn<sRunDefault>, "RunDefault", qxVoidVT, 4, {vcCmdVT, vscmVT, vscmVT, qxTrueFalseVT}},
    {vcScriptFn<sEnableMacro>, "EnableMacro", qxVoidVT, 2, {vcCmdVT, qxTrueFalseVT}},
    {vcScriptFn<sEnableApply>, "EnableApply", qxVoidVT, 2, {vcCmdVT, qxTrueFalseVT}},
    {vcScriptFn<sEchoShell>, "EchoShell", qxVoidVT, 2, {vcCmdVT, qxTrueFalseVT}},
    {vcScriptFn<sEnabled>, "Enabled", qxTrueFalseVT, 1, {vcCmdVT}},
    {vcScriptFn<sApplyEnabled>, "ApplyEnabled", qxTrueFalseVT, 1, {vcCmdVT}},
    {vcScriptFn<sVerifyParams>, "VerifyParams", qxVoidVT, 2, {vcCmdVT, vscmVT}},
};

/*
 * ----------------------------------------------------------------------
 * The framework's own commands
 * ----------------------------------------------------------------------
 */

// "quit": every window goes, so the loop ends and the program with it.
// From here on no report opens a window (vcErrReport).
static void quitCmd(vcWindow*, vcEvent*) {
    if (vcBrastileV != nullptr) vcBrastileV->flags |= vcZbQuitting;
    vcWinForEachWindow(vcWinDestroy, nullptr);
}

// The window manager's close request (code 515): the window is closed.
static void closeCmd(vcWindow* window, vcEvent*) {
    if (vcWinIsAlive(window)) vcWinClose(window);
}

static const vscmCallbackRec quitRow = {vcScriptFn<quitCmd>, "quit", qxVoidVT, 2,
                                        {vcWindowVT, vcEventVT}};
static const vscmCallbackRec closeRow = {vcScriptFn<closeCmd>, "close", qxVoidVT, 2,
                                         {vcWindowVT, vcEventVT}};

// A named native command of a facility; its table holds it.
static vcCmd* standardCommand(vcFacility* fac, const vscmCallbackRec* row) {
    vcCmd* cmd = vcCmd_Create(fac, vscmRegOverloadCallback(row), row->name, nullptr, 0);
    vcCmdFree(cmd);
    return cmd;
}

/*
 * vcCmdCallbackInit --
 *     Fills the package "vcCmd": its script functions, the typespecs of
 *     strategies, commands and parameters, the variable "enable", and
 *     "NoDefault" in the shell facility's package (the global package when
 *     there is no shell facility).  Then the framework's own commands:
 *     "quit" in the window facility's table (the root region of every
 *     window finds it) and the close request bound globally to the shell
 *     facility's "close".
 */
void vcCmdCallbackInit(vscmSexp package) {
    for (const vscmCallbackRec& row : cmdRows) vscmRegisterCallback(package, &row);
    vscmSexp enable = vscmRegisterCallback(package, &enableRow);
    vscmDefvar(vscmStaticStringToSymbol("enable"), enable, package);
    noteChangedV = vscmRegisterCallback(package, &noteRow);
    vscmRegisterType(StrategyVT, package);
    vscmRegisterType(vcParameterVT, package);

    vscm_GcRelease(&noDefaultV);   // a root of an interpreter started before
    noDefaultV = vscmCons(nullptr, nullptr);
    vscmGcSave(&noDefaultV);
    vcFacility* shellFac = vcFacFind("vcZb");
    vscmDefvar(vscmStaticStringToSymbol("NoDefault"), noDefaultV,
               shellFac != nullptr ? vcFacEnv(shellFac) : nullptr);

    if (vcWinFacV != nullptr) standardCommand(vcWinFacV, &quitRow);
    if (shellFac != nullptr && shellFac->ts == vcWindowVT && shellFac->bindings != nullptr) {
        vcBindSet(shellFac->bindings, 515, standardCommand(shellFac, &closeRow));
    }
}
