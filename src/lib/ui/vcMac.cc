// vcMac.cc -- macro recording and replay.  Until the module is built the
// macro state is idle and a replay fails.

#include "vcMac.h"

#include "vcoreMsg.h"

#include "vscmPkg.h"

#include "qxEx.h"

/*
 * vcMacInit --
 *     Registers the script package "vcMac".
 */
void vcMacInit() {
    vscmRegisterPackage("vcMac");
}

/*
 * vcMacIpcRegister --
 *     Registers the macro message handlers with the inter-tool layer:
 *     there are none while macros cannot be replayed.
 */
void vcMacIpcRegister() {}

int vcMacIsRecordingOn() {
    return 0;
}

int vcMacIsReplayingOn() {
    return 0;
}

int vcMacIsSuspended() {
    return 0;
}

/*
 * vcMacExec --
 *     Replays a macro file.
 * Side effects:
 *     Always fails with message 1390 (Status): replay is not available.
 */
void vcMacExec(const char* file,   // the macro file
               vcEvent*)           // the event that asked for it
{
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_REPLAY, file);
}
