// vcCmd.h -- commands: named operations of a facility with typed
// parameters, the unit of user action.
//
// A command is a native callback (a registration record of the
// interpreter) or a script procedure, and takes the region's data, the
// triggering event and its n user parameters.  Its record and its n + 2
// parameter records (0 the data, 1 the event, 2 .. n + 1 the user's) are
// one allocation.  Commands are reference counted: the facility's command
// table, bindings, buttons and menus each hold one.
//
// Parameter indexes of the accessors count user parameters from 0.
// Failures are ordinary failures with messages of "vcore": 1203-1205 at
// creation, 1207 and 1208 from the setters, 1210 for more parameters than
// a command can take, 1214 for a parameter index out of range.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;

// Strategies of a parameter's default (bits 7-5 of its flags).
enum {
    vcCmdSticky = 0,        // the last value given
    vcCmdConstant = 1,      // always the value given at creation
    vcCmdDynamic = 2,       // computed by a script procedure
    vcCmdNativeDefault = 3, // computed by a native callback
    vcCmdNoStrategy = 4     // no default at all
};

// Other flags of a parameter.
enum {
    vcParamSecondary = 0x10,
    vcParamNoDefault = 0x08,
    vcParamNeedsValue = 0x04
};

// A parameter.
typedef struct vcParameter {
    char* prompt;                   // managed string, or null
    uint8_t flags;                  // strategy << 5, vcParam*
    union {
        qxWord word;                // a default of the typespec
        vscmSexp sexp;              // a script default, or the Dynamic procedure
        const struct vscmCallbackRec* callback;   // the native default procedure
    } value;
    qxTypespec* ts;                 // a reference of its own
    struct vcFacility* editor;      // the facility that edits it in dialogs
    vscmSexp paramFlags;            // the rest of its description (a list)
    char* help;                     // managed string, or null
} vcParameter;

// Flags of a command (the low 6 bits of its key word).
enum {
    vcCmdHasKey = 0x20,
    vcCmdMacro = 0x10,      // recordable: created with a name
    vcCmdNative = 0x08,     // a native callback
    vcCmdApply = 0x04,      // Apply enabled in its dialog
    vcCmdEnabledFlag = 0x02,
    vcCmdEcho = 0x01        // echoed to a command shell
};

// The widest key code a command keeps.
#define VC_CMD_KEY_MAX 1023
// The most user parameters a command takes.
#define VC_CMD_PARAMS_MAX 32767

// A command.
typedef struct vcCmd {
    uint32_t refCount;
    int32_t nparams;                // user parameters
    char* name;                     // the name given (a managed copy), else the static
                                    //   name of the callback or "<unnamed command>"
    char* title;                    // managed string, or null
    char* help;                     // managed string, or null
    char* disabledMsg;              // managed string, or null
    uint16_t keyFlags;              // key code << 6 | vcCmd* flags
    struct vcFacility* fac;         // borrowed
    union {
        const struct vscmCallbackRec* callback;   // vcCmdNative set
        vscmSexp proc;                            // a script procedure
    } function;
    vscmSexp verify;                // a collector root while set
    // n + 2 vcParameter records follow.
} vcCmd;

// The parameter records of a command: [0] data, [1] event, [2 + i] user i.
inline vcParameter* vcCmd_Params(vcCmd* cmd) {
    return reinterpret_cast<vcParameter*>(cmd + 1);
}

extern qxTypespec vcCmdTS, vcParameterTS;
#define vcCmdVT (&vcCmdTS)
#define vcParameterVT (&vcParameterTS)

vcCmd* vcCmd_Create(struct vcFacility* fac, vscmSexp function, const char* name,
                    const char* title, int n);
void vcCmd_SetParam(vcCmd* cmd, int i, const char* prompt, qxTypespec* ts, int strategy,
                    const qxWord* defValue, struct vcFacility* editor, int secondary,
                    const char* help, vscmSexp paramFlags);
vcCmd* vcCmdCopy(vcCmd* cmd);
void vcCmdFree(vcCmd* cmd);

// Parameters.
qxTypespec* vcCmdTypespec(vcCmd* cmd, int i);
qxTypespec* vcCmdParamTs(vcCmd* cmd, int i);
const char* vcCmdPrompt(vcCmd* cmd, int i);
struct vcFacility* vcCmdParamFac(vcCmd* cmd, int i);
vscmSexp vcCmdParamFlags(vcCmd* cmd, int i);
const char* vcCmdParamHelp(vcCmd* cmd, int i);
int vcCmdSecondary(vcCmd* cmd, int i);
int vcCmd_NeedsValue(vcCmd* cmd, int i);
void vcCmdUpdateStickyParameter(vcCmd* cmd, int i, const qxWord* value);

// The command.
struct vcFacility* vcCmdFac(vcCmd* cmd);
const char* vcCmdName(vcCmd* cmd);
const char* vcCmdTitle(vcCmd* cmd);
const char* vcCmdHelp(vcCmd* cmd);
int vcCmdRequiredArgs(vcCmd* cmd);
int vcCmdMacroFlag(vcCmd* cmd);
int vcCmdEnabled(vcCmd* cmd);
int vcCmdApplyEnabled(vcCmd* cmd);
int vcCmdKey(vcCmd* cmd);
void vcCmdSetKey(vcCmd* cmd, int code);
void vcCmdSetHelp(vcCmd* cmd, const char* text);
void vcCmdSetDisabledMsg(vcCmd* cmd, const char* text);
void vcCmdEnable(vcCmd* cmd, int on);
void vcCmdEchoShell(vcCmd* cmd, int on);
void vcCmdEnableMacro(vcCmd* cmd, int on);
void vcCmdEnableApply(vcCmd* cmd, int on);

// Parameter flag lists: the first element of a typespec, or a match.
int vcCmdFlagCheck(vscmSexp* flags, qxTypespec* ts, qxWord* value);
int vcCmdFlagMatch(vscmSexp* flags, qxTypespec* ts, const qxWord* value);

// The facilities that edit parameters of a typespec in dialogs.
void vcCmdRegisterFacility(qxTypespec* ts, struct vcFacility* fac);
void vcCmdRegisterFacilityTb(const qxTypeBase* base, struct vcFacility* fac);
struct vcFacility* vcCmdTsToFac(qxTypespec* ts);

// Inside the commands module: names for messages, the values of
// allocated kinds, strategies, user parameter records (1214 out of range)
// and the release of a parameter's default.
const char* vcCmd_FacName(struct vcFacility* fac);
const char* vcCmd_TsName(const qxTypespec* ts);
bool vcCmd_IsAllocated(const qxTypespec* ts);
qxWord vcCmd_CopyValue(qxTypespec* ts, qxWord value);
void vcCmd_FreeValue(qxTypespec* ts, qxWord value);
int vcCmd_Strategy(const vcParameter* p);
void vcCmd_SetStrategy(vcParameter* p, int strategy);
vcParameter* vcCmd_UserParam(vcCmd* cmd, int i);
void vcCmd_ReleaseValue(vcParameter* p);

// Commands from script descriptions.
extern qxTypespec StrategyTS;
#define StrategyVT (&StrategyTS)
vscmSexp vcCmdNoDefault();
void vcCmd_ParseParam(vcCmd* cmd, int i, vscmSexp spec);
void vcCmd_ParseParam2(vcCmd* cmd, vcParameter* p, vscmSexp spec);
vcCmd* vcCmd_CreateFromSpecs(struct vcFacility* fac, vscmSexp proc, vscmSexp name,
                             vscmSexp title, vscmSexp specs);

// Defaults and the state of the values given.
qxWord vcCmdGetDefault(vcCmd* cmd, int i, qxTypespec* ts, const qxWord* data);
void vcCmd_CancelParams(vcCmd* cmd);
void vcCmd_NoteAsChanged(vcParameter* p);
typedef void (*vcCmdChangeRegProc)(struct vcRegion* editor, void (*fn)(vcParameter*),
                                   vcParameter* p);
void vcCmd_PrepareToReceiveValue(vcCmdChangeRegProc reg, struct vcRegion* editor, vcCmd* cmd,
                                 int i);
void vcCmd_PrepareToReceiveValueVS(vscmSexp proc, struct vcRegion* editor, vcCmd* cmd, int i);
vscmSexp vcCmd_NoteChangedFunc();
void vcCmd_VerifyParams(vcCmd* cmd, vscmSexp proc);

// Runs a command from a script: data (a typed value, else a script value),
// the event and a list of arguments; record 0 keeps it out of macros.
void vcCmd_DoRun(vcCmd* cmd, vscmSexp data, struct vcEvent* event, vscmSexp args, int record);

void vcCmdInit();
void vcCmdCallbackInit(vscmSexp package);
