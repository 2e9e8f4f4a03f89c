// vcCmdRun.cc -- running a command: the disabled report, the parameter
// dialog for missing arguments, verification, the facility's "before" and
// "after" procedures around the invocation of a native callback or a
// script procedure, its line in the macro being recorded, failures
// reported into the event's window, and the arguments kept by Sticky
// parameters afterwards.

#include "vcCmdRun.h"

#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcDialog.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxStr.h"

#include <string>
#include <vector>

/*
 * One run's values: the data and the user arguments as words, with every
 * script value among them a collector root for the run, so that the words
 * read after a collection are the moved cells.
 */
struct RunValues {
    std::vector<qxTypespec*> types;   // data, event, user parameters
    std::vector<qxWord> words;
    std::vector<vscmSexp> cells;      // the script values, rooted
    std::vector<int> cellAt;          // word index of each cell

    RunValues(vcCmd* cmd, int n, const qxWord* args, vcEvent* event, qxTypespec* ts, qxWord data)
        : types{ts, vcEventVT}, words{data, reinterpret_cast<qxWord>(event)} {
        for (int i = 0; i < n && i < cmd->nparams; i++) {
            types.push_back(vcCmdTypespec(cmd, i));
            words.push_back(args[i]);
        }
        for (size_t i = 0; i < words.size(); i++) {
            if (types[i] != vscmVT) continue;
            cells.push_back(reinterpret_cast<vscmSexp>(words[i]));
            cellAt.push_back(int(i));
        }
        for (vscmSexp& cell : cells) vscm_GuardPush(&cell);
    }
    ~RunValues() { vscm_GuardPopN(int(cells.size())); }
    RunValues(const RunValues&) = delete;
    RunValues& operator=(const RunValues&) = delete;

    // The words with the script values where they are now.
    const qxWord* current() {
        for (size_t k = 0; k < cells.size(); k++) {
            words[size_t(cellAt[k])] = reinterpret_cast<qxWord>(cells[k]);
        }
        return words.data();
    }
    int count() const { return int(words.size()); }
};

vcCmdArgRoots::vcCmdArgRoots(vcCmd* cmd, qxWord* words, int n) : count(0) {
    for (int i = 0; i < n && i < cmd->nparams; i++) {
        if (vcCmdTypespec(cmd, i) != vscmVT) continue;
        // A word of a script value is a cell pointer, as region data are.
        vscm_GuardPush(reinterpret_cast<vscmSexp*>(&words[i]));
        count++;
    }
}

vcCmdArgRoots::~vcCmdArgRoots() {
    vscm_GuardPopN(count);
}

/*
 * vcCmdDisabledError --
 *     Reports (does not throw) into the window that the command is
 *     disabled: 1094 with its own text when it has one, else 1057.
 */
void vcCmdDisabledError(vcCmd* cmd, vcWindow* window) {
    qxErr* error = cmd->disabledMsg != nullptr
                       ? qxErrBuild(nullptr, VCORE_MSG_FILE, VCORE_CMD_DISABLED_MSG, vcCmdName(cmd),
                                    cmd->disabledMsg)
                       : qxErrBuild(nullptr, VCORE_MSG_FILE, VCORE_CMD_DISABLED, vcCmdName(cmd));
    vcErrReport(window != nullptr && vcWinIsAlive(window) ? window : nullptr, nullptr, error);
}

// Calls the command's native callback or script procedure.
static void invoke(vcCmd* cmd, RunValues& v) {
    if (cmd->keyFlags & vcCmdNative) {
        const vscmCallbackRec* rec = cmd->function.callback;
        if (rec->nargs >= 1 && rec->args[0] != v.types[0]) {
            qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                       "Type mismatch for command callback data argument");
        }
        if (rec->nargs >= 2 && rec->args[1] != vcEventVT) {
            qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                       "Type mismatch for command callback event argument");
        }
        vscm_CallCallback(rec, qxVoidVT, v.count(), v.types.data(), v.current());
    } else {
        vscmFuncall(cmd->function.proc, vcFacEnv(cmd->fac), qxVoidVT, v.count(), v.types.data(),
                    v.current());
    }
}

// Calls the facility's procedure of that name with the data and the
// event, when it has one.
static void hook(vcCmd* cmd, const char* name, RunValues& v) {
    vscmSexp symbol = vscmStaticStringToSymbol(name);
    vscmSexp env = vcFacEnv(cmd->fac);
    if (env == nullptr) return;
    vscmFuncall(symbol, env, qxVoidVT, 2, v.types.data(), v.current());
}

const vcCmdEchoProcs* vcCmdEchoV;

/*
 * echoToShell --
 *     A command run for an event in a command shell that is not busy
 *     writes its line there first: its name, or its name and its
 *     arguments as a command line.
 * Results:
 *     The shell to end processing afterwards (held), or null.
 */
static vcRegion* echoToShell(vcCmd* cmd, int n, RunValues& v) {
    vcEvent* event = reinterpret_cast<vcEvent*>(v.words[1]);
    vcRegion* region = event != nullptr ? vcEventRegion(event) : nullptr;
    if (vcCmdEchoV == nullptr || region == nullptr || vcRegionDestroyed(region) ||
        !vcCmdEchoV->idle(region)) {
        return nullptr;
    }
    std::string text = vcCmdName(cmd) != nullptr ? vcCmdName(cmd) : "";
    if (n > 0) {
        char* args = vcCmdlineArgsToString(cmd, v.current() + 2, n);
        text = text + " " + args;
        qxStrFree(args);
    }
    return vcCmdEchoV->begin(region, event, text.c_str());
}

/*
 * runBody --
 *     The gated run: disabled, dialog, or verification and the invocation
 *     between the facility's "before" and "after".
 * Results:
 *     True when the command ran.
 */
static bool runBody(vcCmd* cmd, int n, RunValues& v, vcWindow* window) {
    if (!vcCmdEnabled(cmd)) {
        vcCmdDisabledError(cmd, window);
        return false;
    }
    if (n != cmd->nparams) {
        // The parameter dialog asks for the rest and runs the command later.
        if (vcMacIsReplayingOn()) vcMacSuspend();
        const qxWord* words = v.current();
        qxWord data = words[0];
        vcDialogRun(cmd, words + 2, n, reinterpret_cast<vcEvent*>(words[1]), v.types[0], &data);
        return false;
    }
    if (cmd->verify != nullptr) {
        vscmFuncall(cmd->verify, nullptr, qxVoidVT, v.count(), v.types.data(), v.current());
    }
    {
        const qxWord* words = v.current();
        qxWord data = words[0];
        vcMacRecord(cmd, words + 2, n, reinterpret_cast<vcEvent*>(words[1]), v.types[0], &data);
    }
    vcRegion* echo = (cmd->keyFlags & vcCmdEcho) ? echoToShell(cmd, n, v) : nullptr;
    if (echo != nullptr) {
        // The shell ends its processing (and drops its hold) however the
        // command ends; a failure goes on after it.
        try {
            hook(cmd, "before", v);
            invoke(cmd, v);
        } catch (...) {
            vcCmdEchoV->end(echo);
            throw;
        }
        vcCmdEchoV->end(echo);
    } else {
        hook(cmd, "before", v);
        invoke(cmd, v);
    }
    // A command that destroyed its region (a Return notifier closing an
    // entry line) leaves no data for "after".
    vcEvent* event = reinterpret_cast<vcEvent*>(v.words[1]);
    vcRegion* region = event != nullptr ? vcEventRegion(event) : nullptr;
    if (region == nullptr || !vcRegionDestroyed(region)) {
        if (window == nullptr || vcWinIsAlive(window)) hook(cmd, "after", v);
    }
    vcMacAfterRecord();
    return true;
}

/*
 * keepArgs --
 *     After a run: a Sticky parameter keeps the value given as its new
 *     default (no longer without one); other parameters free it and need
 *     a value again when they have no default.
 */
static void keepArgs(vcCmd* cmd, int n, RunValues& v) {
    const qxWord* words = v.current();
    vcParameter* params = vcCmd_Params(cmd);
    for (int i = 0; i < n && i < cmd->nparams; i++) {
        vcParameter* p = &params[2 + i];
        qxWord given = words[2 + i];
        if (vcCmd_Strategy(p) == vcCmdSticky) {
            if (p->ts == vscmVT) {
                p->value.sexp = reinterpret_cast<vscmSexp>(given);   // the slot is a root
            } else {
                vcCmd_FreeValue(p->ts, p->value.word);
                p->value.word = given;
            }
            p->flags &= uint8_t(~vcParamNoDefault);
        } else {
            if (p->ts != vscmVT) vcCmd_FreeValue(p->ts, given);
            p->flags = uint8_t((p->flags & ~vcParamNeedsValue) |
                               ((p->flags & vcParamNoDefault) ? vcParamNeedsValue : 0));
        }
    }
}

/*
 * vcCmdRun --
 *     Runs a command with its data, event and user arguments.
 * Results:
 *     1 when it ran to its end, else 0.
 * Side effects:
 *     Whatever the command does.  The argument values are consumed: a
 *     Sticky parameter keeps its value, the others are freed (the array
 *     itself stays the caller's).  Ordinary failures are reported into
 *     the event's window while it lives; other tags pass on.
 */
int vcCmdRun(vcCmd* cmd,              // the command
             int n,                   // user arguments given
             const qxWord* args,      // their values
             vcEvent* event,          // the event it runs for
             qxTypespec* ts,          // the data's typespec
             qxWord data)             // the data
{
    vcRef<vcCmd, vcCmdCopy, vcCmdFree> hold(cmd);
    RunValues values(cmd, n, args, event, ts, data);
    vcParameter* params = vcCmd_Params(cmd);
    for (int i = 0; i < n && i < cmd->nparams; i++) params[2 + i].flags &= uint8_t(~vcParamNeedsValue);
    vcWindow* window = event != nullptr ? vcEventWindow(event) : nullptr;
    vcRef<vcWindow, vcWinCopy, vcWinFree> holdWindow(window);
    int ran = 0;
    qxExTry(qxExFailed, [&] {
        ran = runBody(cmd, n, values, window);
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcErrReport(window != nullptr && vcWinIsAlive(window) ? window : nullptr, nullptr, error);
        // A failure stops the replay that ran the command, else ends the
        // recording that wrote its line.
        if (vcMacIsReplayingOn()) {
            vcMacStopExec();
        } else if (vcMacIsRecordingOn()) {
            qxExTry(qxExFailed, [&] { vcMacClose(window); }, [&] {
                qxErr* closeError = qxExErrV;
                qxExErrV = nullptr;
                vcErrReport(window != nullptr && vcWinIsAlive(window) ? window : nullptr, nullptr,
                            closeError);
            });
        }
    });
    keepArgs(cmd, n, values);
    return ran;
}
