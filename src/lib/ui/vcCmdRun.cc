// vcCmdRun.cc -- running a command: the disabled report, the invocation of
// a native callback or a script procedure with the data and the event,
// and failures reported into the event's window.

#include "vcCmdRun.h"

#include "vcCmd.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"

#include "qxErr.h"
#include "qxEx.h"

#include <vector>

// Calls the command's function with (data, event, args...).
static void invoke(vcCmd* cmd, int n, const qxWord* args, vcEvent* event, qxTypespec* ts,
                   qxWord data) {
    std::vector<qxTypespec*> types = {ts, vcEventVT};
    std::vector<qxWord> words = {data, reinterpret_cast<qxWord>(event)};
    for (int i = 0; i < n; i++) {
        types.push_back(vcCmdTypespec(cmd, i));
        words.push_back(args[i]);
    }
    if (cmd->keyFlags & vcCmdNative) {
        vscm_CallCallback(cmd->function.callback, qxVoidVT, int(types.size()), types.data(),
                          words.data());
    } else {
        vscmFuncall(cmd->function.proc, vcFacEnv(cmd->fac), qxVoidVT, int(types.size()),
                    types.data(), words.data());
    }
}

/*
 * vcCmdRun --
 *     Runs a command: a disabled command is reported (with its own text
 *     when it has one); else its function is called.
 * Results:
 *     1 when it ran to its end, else 0.
 * Side effects:
 *     Whatever the command does.  Ordinary failures are reported into the
 *     event's window; other tags pass on.
 */
int vcCmdRun(vcCmd* cmd,              // the command
             int n,                   // user arguments given
             const qxWord* args,      // their values
             vcEvent* event,          // the event it runs for
             qxTypespec* ts,          // the data's typespec
             qxWord data)             // the data
{
    vcRef<vcCmd, vcCmdCopy, vcCmdFree> hold(cmd);
    int ran = 0;
    qxExTry(qxExFailed, [&] {
        if (!vcCmdEnabled(cmd)) {
            if (cmd->disabledMsg != nullptr) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_DISABLED_MSG,
                               vcCmdName(cmd), cmd->disabledMsg);
            }
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_DISABLED,
                           vcCmdName(cmd));
        }
        invoke(cmd, n, args, event, ts, data);
        ran = 1;
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcErrReport(event != nullptr ? vcEventWindow(event) : nullptr, nullptr, error);
    });
    return ran;
}
