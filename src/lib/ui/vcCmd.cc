// vcCmd.cc -- commands: the command record with its parameter records,
// creation and release, the accessors and setters, parameter flag lists,
// and the facilities that edit parameters by typespec.

#include "vcCmd.h"

#include "vcCmdtable.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmType.h"
#include "vscmGc.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"

#include <cstring>

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* cmdFormat(vcCmd* cmd) {
    return cmd != nullptr ? cmd->name : "";
}

static const char* paramFormat(vcParameter* param) {
    return param != nullptr && param->prompt != nullptr ? param->prompt : "";
}

static const qxTypePtrOps cmdOps = {qxTypeAdapt<cmdFormat>, qxTypeAdapt<vcCmdCopy>,
                                    qxTypeAdapt<vcCmdFree>};
static const qxTypePtrOps paramOps = {qxTypeAdapt<paramFormat>, nullptr, nullptr};

constinit qxTypespec vcCmdTS = {"vcCmdVT", &qxPointerTB, &cmdOps, 1};
constinit qxTypespec vcParameterTS = {"parameter_name", &qxPointerNoAllocTB, &paramOps, 1};

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

const char* vcCmd_FacName(vcFacility* fac) {
    return fac != nullptr && fac->name != nullptr ? fac->name : "";
}

const char* vcCmd_TsName(const qxTypespec* ts) {
    return ts != nullptr && ts->name != nullptr ? ts->name : "";
}

bool vcCmd_IsAllocated(const qxTypespec* ts) {
    return ts != nullptr && ts->base != nullptr && ts->base->kind == qxTypeKindOwned;
}

qxWord vcCmd_CopyValue(qxTypespec* ts, qxWord value) {
    if (!vcCmd_IsAllocated(ts) || value == 0 || ts->base->copyValue == nullptr) return value;
    return ts->base->copyValue(value, ts->params);
}

void vcCmd_FreeValue(qxTypespec* ts, qxWord value) {
    if (!vcCmd_IsAllocated(ts) || value == 0 || ts->base->freeValue == nullptr) return;
    ts->base->freeValue(value, ts->params);
}

// The name of a script command made without one.
static const char unnamedText[] = "<unnamed command>";

// True when the command was made with a name of its own (a copy); the
// name of one made without is static.
static bool isNamed(const vcCmd* cmd) {
    if (cmd->name == unnamedText) return false;
    return !((cmd->keyFlags & vcCmdNative) && cmd->name == cmd->function.callback->name);
}

int vcCmd_Strategy(const vcParameter* p) {
    return p->flags >> 5;
}

void vcCmd_SetStrategy(vcParameter* p, int strategy) {
    p->flags = uint8_t((p->flags & 0x1F) | (strategy << 5));
}

// The record of user parameter i; message 1214 out of range.
vcParameter* vcCmd_UserParam(vcCmd* cmd, int i) {
    if (i < 0 || i >= cmd->nparams) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_PARAM_INDEX, cmd->name, i);
    }
    return &vcCmd_Params(cmd)[2 + i];
}

/*
 * vcCmd_ReleaseValue --
 *     Lets a parameter's default go: a script value stops being a root,
 *     an allocated value is freed.
 */
void vcCmd_ReleaseValue(vcParameter* p) {
    int strategy = vcCmd_Strategy(p);
    if (strategy == vcCmdDynamic) {
        vscmUnPurifyObject(&p->value.sexp);
    } else if (p->ts == vscmVT && strategy == vcCmdSticky) {
        vscm_GcRelease(&p->value.sexp);
    } else if (p->ts == vscmVT && strategy == vcCmdConstant) {
        vscmUnPurifyObject(&p->value.sexp);
    } else if (strategy == vcCmdSticky || strategy == vcCmdConstant) {
        vcCmd_FreeValue(p->ts, p->value.word);
    }
    p->value.word = 0;
}

/*
 * ----------------------------------------------------------------------
 * Creation and release
 * ----------------------------------------------------------------------
 */

/*
 * vcCmd_Create --
 *     Makes a command of a facility on a native callback or a script
 *     procedure, with n user parameters that have no default yet.
 * Results:
 *     The command with one reference; a named command is also in its
 *     facility's command table (which holds another).
 * Side effects:
 *     Message 1203 when the procedure does not take n + 2 arguments (or
 *     any number), 1204 and 1205 when a callback's first two arguments are
 *     not the facility's data and an event, 1210 when n is negative or
 *     more than a command can take.
 */
vcCmd* vcCmd_Create(vcFacility* fac,      // the facility
                    vscmSexp function,    // callback cell or script procedure
                    const char* name,     // the name, or null
                    const char* title,    // the title, or null
                    int n)                // user parameters
{
    const vscmCallbackRec* callback = vscmIsCallback(function) ? vscmGetCallback(function) : nullptr;
    const char* shown = name != nullptr ? name : callback != nullptr ? callback->name : unnamedText;
    if (n < 0 || n > VC_CMD_PARAMS_MAX) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_TOO_MANY_PARAMS, shown,
                       vcCmd_FacName(fac), n);
    }
    int count = vscmNargs(function);
    if (count != -2 && count != n + 2) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_NARGS, shown, vcCmd_FacName(fac),
                       count, n + 2);
    }
    if (callback != nullptr && callback->nargs >= 2) {
        if (callback->args[0] != fac->ts) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_DATA_TYPE, shown,
                           vcCmd_FacName(fac), vcCmd_TsName(fac->ts), vcCmd_TsName(callback->args[0]));
        }
        if (callback->args[1] != vcEventVT) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_EVENT_TYPE, shown,
                           vcCmd_FacName(fac), vcCmd_TsName(callback->args[1]));
        }
    }
    size_t bytes = sizeof(vcCmd) + size_t(n + 2) * sizeof(vcParameter);
    vcCmd* cmd = static_cast<vcCmd*>(qxMemMalloc(bytes, "vcCommand"));
    memset(cmd, 0, bytes);
    cmd->refCount = 1;
    cmd->nparams = n;
    cmd->keyFlags = vcCmdEnabledFlag;
    cmd->title = qxStrCpy(title);
    cmd->fac = fac;
    if (callback != nullptr) {
        cmd->keyFlags |= vcCmdNative;
        cmd->function.callback = callback;
    } else {
        cmd->function.proc = function;
        vscmPurifyObject(&cmd->function.proc);
    }
    if (name != nullptr) {
        cmd->name = qxStrCpy(name);
        cmd->keyFlags |= vcCmdMacro;
    } else {
        cmd->name = const_cast<char*>(shown);   // static: the callback's name or the text
    }
    vcParameter* params = vcCmd_Params(cmd);
    params[0].flags = vcCmdNoStrategy << 5;
    params[0].ts = qxTypeTSCopy(fac->ts);
    params[1].flags = vcCmdNoStrategy << 5;
    params[1].ts = vcEventVT;
    for (int i = 0; i < n; i++) {
        vcParameter* p = &params[2 + i];
        p->flags = vcCmdNoStrategy << 5;
        qxTypespec* ts = callback != nullptr && i + 2 < callback->nargs ? callback->args[i + 2] : vscmVT;
        p->ts = qxTypeTSCopy(ts);
    }
    if (name != nullptr && fac != nullptr && fac->commands != nullptr) {
        vcCmdtableAdd(fac->commands, name, cmd);
    }
    return cmd;
}

/*
 * vcCmd_SetParam --
 *     Fills user parameter i from native code.  The prompt and help are
 *     copied; the typespec (none: the callback's argument typespec, or
 *     vscmVT for a script procedure) is referenced; a Sticky or Constant
 *     default is copied (a null pointer means no default: the user must
 *     give a value), a Dynamic one is a script procedure; no editor means
 *     the facility registered for the typespec.
 */
void vcCmd_SetParam(vcCmd* cmd,                // the command
                    int i,                     // user parameter index
                    const char* prompt,        // its prompt
                    qxTypespec* ts,            // its typespec, or null
                    int strategy,              // vcCmdSticky .. vcCmdNoStrategy
                    const qxWord* defValue,    // the default, or null
                    vcFacility* editor,        // its editing facility, or null
                    int secondary,             // nonzero: a secondary parameter
                    const char* help,          // its help, or null
                    vscmSexp paramFlags)       // the rest of its description
{
    vcParameter* p = vcCmd_UserParam(cmd, i);
    if (ts == nullptr) {
        const vscmCallbackRec* callback = (cmd->keyFlags & vcCmdNative) ? cmd->function.callback : nullptr;
        ts = callback != nullptr && i + 2 < callback->nargs ? callback->args[i + 2] : vscmVT;
    }
    vcCmd_ReleaseValue(p);
    qxTypeTSCopy(ts);
    qxTypeTSFree(p->ts);
    p->ts = ts;
    qxStrFree(p->prompt);
    p->prompt = qxStrCpy(prompt);
    qxStrFree(p->help);
    p->help = qxStrCpy(help);
    p->flags = 0;
    if (strategy < vcCmdSticky || strategy > vcCmdNoStrategy || strategy == vcCmdNativeDefault) {
        strategy = vcCmdNoStrategy;
    }
    vcCmd_SetStrategy(p, strategy);
    if (secondary) p->flags |= vcParamSecondary;
    if (strategy == vcCmdDynamic) {
        p->value.sexp = defValue != nullptr ? reinterpret_cast<vscmSexp>(*defValue) : nullptr;
        vscmPurifyObject(&p->value.sexp);
    } else if (strategy == vcCmdSticky || strategy == vcCmdConstant) {
        if (defValue == nullptr) {
            p->flags |= vcParamNoDefault | vcParamNeedsValue;
        } else if (ts == vscmVT) {
            p->value.sexp = reinterpret_cast<vscmSexp>(*defValue);
            if (strategy == vcCmdSticky) {
                vscmGcSave(&p->value.sexp);
            } else {
                vscmPurifyObject(&p->value.sexp);
            }
        } else {
            p->value.word = vcCmd_CopyValue(ts, *defValue);
        }
    }
    if (strategy == vcCmdSticky && ts == vscmVT && defValue == nullptr) vscmGcSave(&p->value.sexp);
    p->editor = editor != nullptr ? editor : vcCmdTsToFac(ts);
    vscmUnPurifyObject(&p->paramFlags);
    p->paramFlags = paramFlags;
    vscmPurifyObject(&p->paramFlags);
}

vcCmd* vcCmdCopy(vcCmd* cmd) {
    if (cmd != nullptr) cmd->refCount++;
    return cmd;
}

/*
 * vcCmdFree --
 *     Drops a reference; the last one frees the texts, lets the procedure
 *     and the verify procedure go, and releases every parameter's value,
 *     flag list, texts and typespec with the block.
 */
void vcCmdFree(vcCmd* cmd) {
    if (cmd == nullptr || --cmd->refCount > 0) return;
    if (isNamed(cmd)) qxStrFree(cmd->name);
    qxStrFree(cmd->title);
    qxStrFree(cmd->help);
    qxStrFree(cmd->disabledMsg);
    if (!(cmd->keyFlags & vcCmdNative)) vscmUnPurifyObject(&cmd->function.proc);
    if (cmd->verify != nullptr) vscm_GcRelease(&cmd->verify);
    vcParameter* params = vcCmd_Params(cmd);
    qxTypeTSFree(params[0].ts);
    for (int i = 0; i < cmd->nparams; i++) {
        vcParameter* p = &params[2 + i];
        vcCmd_ReleaseValue(p);
        vscmUnPurifyObject(&p->paramFlags);
        qxStrFree(p->prompt);
        qxStrFree(p->help);
        qxTypeTSFree(p->ts);
    }
    qxMemFree(cmd);
}

/*
 * ----------------------------------------------------------------------
 * Parameters
 * ----------------------------------------------------------------------
 */

qxTypespec* vcCmdTypespec(vcCmd* cmd, int i) {
    return vcCmd_UserParam(cmd, i)->ts;
}

qxTypespec* vcCmdParamTs(vcCmd* cmd, int i) {
    return vcCmdTypespec(cmd, i);
}

const char* vcCmdPrompt(vcCmd* cmd, int i) {
    return vcCmd_UserParam(cmd, i)->prompt;
}

vcFacility* vcCmdParamFac(vcCmd* cmd, int i) {
    return vcCmd_UserParam(cmd, i)->editor;
}

vscmSexp vcCmdParamFlags(vcCmd* cmd, int i) {
    return vcCmd_UserParam(cmd, i)->paramFlags;
}

const char* vcCmdParamHelp(vcCmd* cmd, int i) {
    return vcCmd_UserParam(cmd, i)->help;
}

int vcCmdSecondary(vcCmd* cmd, int i) {
    return (vcCmd_UserParam(cmd, i)->flags & vcParamSecondary) != 0;
}

int vcCmd_NeedsValue(vcCmd* cmd, int i) {
    return (vcCmd_UserParam(cmd, i)->flags & vcParamNeedsValue) != 0;
}

/*
 * vcCmdUpdateStickyParameter --
 *     Gives a Sticky parameter a new value (the old one freed and the new
 *     one copied for allocated kinds); other strategies are left alone.
 */
void vcCmdUpdateStickyParameter(vcCmd* cmd, int i, const qxWord* value) {
    vcParameter* p = vcCmd_UserParam(cmd, i);
    if (vcCmd_Strategy(p) != vcCmdSticky) return;
    if (p->ts == vscmVT) {
        p->value.sexp = reinterpret_cast<vscmSexp>(*value);   // the slot is a root
        return;
    }
    qxWord copy = vcCmd_CopyValue(p->ts, *value);
    vcCmd_FreeValue(p->ts, p->value.word);
    p->value.word = copy;
}

/*
 * ----------------------------------------------------------------------
 * The command
 * ----------------------------------------------------------------------
 */

vcFacility* vcCmdFac(vcCmd* cmd) {
    return cmd->fac;
}

const char* vcCmdName(vcCmd* cmd) {
    return cmd->name;
}

const char* vcCmdTitle(vcCmd* cmd) {
    return cmd->title;
}

const char* vcCmdHelp(vcCmd* cmd) {
    return cmd->help;
}

int vcCmdRequiredArgs(vcCmd* cmd) {
    return cmd->nparams;
}

int vcCmdMacroFlag(vcCmd* cmd) {
    return (cmd->keyFlags & vcCmdMacro) != 0;
}

int vcCmdEnabled(vcCmd* cmd) {
    return (cmd->keyFlags & vcCmdEnabledFlag) != 0;
}

int vcCmdApplyEnabled(vcCmd* cmd) {
    return (cmd->keyFlags & vcCmdApply) != 0;
}

// The key code, or -1 without one.
int vcCmdKey(vcCmd* cmd) {
    return (cmd->keyFlags & vcCmdHasKey) ? cmd->keyFlags >> 6 : -1;
}

/*
 * vcCmdSetKey --
 *     A negative code clears the key; a code too wide for the key field
 *     stores none; any other becomes the key.
 */
void vcCmdSetKey(vcCmd* cmd, int code) {
    if (code < 0) {
        cmd->keyFlags &= uint16_t(~vcCmdHasKey);
        return;
    }
    if (code > VC_CMD_KEY_MAX) return;
    cmd->keyFlags = uint16_t((code << 6) | (cmd->keyFlags & 0x3F) | vcCmdHasKey);
}

static void replaceText(char** field, const char* text) {
    char* copy = qxStrCpy(text);
    qxStrFree(*field);
    *field = copy;
}

void vcCmdSetHelp(vcCmd* cmd, const char* text) {
    replaceText(&cmd->help, text);
}

void vcCmdSetDisabledMsg(vcCmd* cmd, const char* text) {
    replaceText(&cmd->disabledMsg, text);
}

static void setFlag(vcCmd* cmd, int flag, int on) {
    if (on) {
        cmd->keyFlags |= uint16_t(flag);
    } else {
        cmd->keyFlags &= uint16_t(~flag);
    }
}

void vcCmdEnable(vcCmd* cmd, int on) {
    setFlag(cmd, vcCmdEnabledFlag, on);
}

void vcCmdEchoShell(vcCmd* cmd, int on) {
    setFlag(cmd, vcCmdEcho, on);
}

/*
 * vcCmdEnableMacro --
 *     Turns macro recording of the command on or off; message 1207 for
 *     turning it on for a command without a name.
 */
void vcCmdEnableMacro(vcCmd* cmd, int on) {
    if (on && !isNamed(cmd)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_MACRO_UNNAMED,
                       vcCmd_FacName(cmd->fac));
    }
    setFlag(cmd, vcCmdMacro, on);
}

/*
 * vcCmdEnableApply --
 *     Turns the dialog's Apply button on or off; message 1208 for turning
 *     it on for a command without parameters.
 */
void vcCmdEnableApply(vcCmd* cmd, int on) {
    if (on && cmd->nparams == 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_APPLY_NOPARAMS, cmd->name,
                       vcCmd_FacName(cmd->fac));
    }
    setFlag(cmd, vcCmdApply, on);
}

/*
 * ----------------------------------------------------------------------
 * Parameter flag lists
 * ----------------------------------------------------------------------
 */

// The first element of the list of that typespec, or null.
static vscmSexp flagOf(vscmSexp list, qxTypespec* ts, const qxWord* value) {
    for (vscmSexp p = list; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp) {
        vscmSexp element = p->a.sexp;
        if (!vscmIsTsType(element, ts)) continue;
        if (value == nullptr) return element;
        qxWord datum = element->b.word;
        bool same = ts->base == &qxStringTB || ts->base == &qxFileTB
                        ? qxStrEqu(reinterpret_cast<const char*>(datum),
                                   reinterpret_cast<const char*>(*value))
                        : datum == *value;
        if (same) return element;
    }
    return nullptr;
}

/*
 * vcCmdFlagCheck --
 *     Finds the first element of a typespec in a parameter flag list.
 * Results:
 *     1 with its value word (borrowed) stored through value, else 0.
 */
int vcCmdFlagCheck(vscmSexp* flags, qxTypespec* ts, qxWord* value) {
    vscmSexp element = flagOf(flags != nullptr ? *flags : nullptr, ts, nullptr);
    if (element == nullptr) return 0;
    if (value != nullptr) *value = element->b.word;
    return 1;
}

// 1 when an element of the typespec has the value (texts compared).
int vcCmdFlagMatch(vscmSexp* flags, qxTypespec* ts, const qxWord* value) {
    return flagOf(flags != nullptr ? *flags : nullptr, ts, value) != nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Editing facilities
 * ----------------------------------------------------------------------
 */

static qxSymTable* byTypespec;   // typespec -> facility
static qxSymTable* byTypebase;   // type base -> facility

static void editorTablesDestroy() {
    if (byTypespec != nullptr) qxSymDestroy(byTypespec, qxSymDummy);
    if (byTypebase != nullptr) qxSymDestroy(byTypebase, qxSymDummy);
    byTypespec = byTypebase = nullptr;
}

static void editorTablesMake() {
    if (byTypespec != nullptr) return;
    byTypespec = qxSymCreate(5, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    byTypebase = qxSymCreate(5, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    qxOnExitAdd2(editorTablesDestroy);
}

void vcCmdRegisterFacility(qxTypespec* ts, vcFacility* fac) {
    editorTablesMake();
    qxSymStore(byTypespec, ts, reinterpret_cast<qxWord>(fac));
}

void vcCmdRegisterFacilityTb(const qxTypeBase* base, vcFacility* fac) {
    editorTablesMake();
    qxSymStore(byTypebase, base, reinterpret_cast<qxWord>(fac));
}

/*
 * vcCmdTsToFac --
 *     The facility that edits values of a typespec: registered for the
 *     typespec, else for its type base, else the command-line entry
 *     facility "vcCmdline" (found by name now: null while it does not
 *     exist).
 */
vcFacility* vcCmdTsToFac(qxTypespec* ts) {
    if (byTypespec != nullptr && ts != nullptr) {
        qxWord fac = qxSymFetch(byTypespec, ts);
        if (fac == 0 && ts->base != nullptr) fac = qxSymFetch(byTypebase, ts->base);
        if (fac != 0) return reinterpret_cast<vcFacility*>(fac);
    }
    return vcFacFind("vcCmdline");
}

/*
 * vcCmdInit --
 *     Registers the script package "vcCmd" with the typespec of commands
 *     and fills it.
 */
void vcCmdInit() {
    vscmSexp package = vscmRegisterPackage("vcCmd");
    vscmRegisterType(vcCmdVT, package);
    vcCmdCallbackInit(package);
}
