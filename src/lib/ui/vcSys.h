// vcSys.h -- subprocesses: programs and "/bin/csh" command lines, locally
// or on another host, run on pseudo terminals without waiting; their
// output, error output and end arrive through the event loop and go to
// notification lists.
//
// A subprocess is reference counted: the running child holds one until
// its end, a script value one more.  Handler pairs (function, data word)
// follow the notification lists: qxDummyProc for none, vcNotifyKestrelProc()
// with a script procedure as the data word.  Output and error handlers get
// one qxStringVT text, exit handlers (vcSysModeVT mode, qxIntVT status),
// creation handlers the vcSysVT subprocess.
//
// Failures: a start that fails throws the inter-tool layer's error (also a
// program that cannot be executed, and a host name outside letters, digits,
// ".", "_" and "-"); message 1302 of "vcore" for a signal that cannot be
// sent.

#pragma once

#include "vcNotify.h"

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>
#include <string>

struct vipcSubp;
struct qxStrBuf;

// How a child changed state (vcSysModeVT), and how hard to stop it
// (vcSysKillVT).
enum { vcSysExited = 0, vcSysSignaled = 1, vcSysStopped = 2 };
enum { vcSysNormal = 0, vcSysSevere = 1 };

// The clean-up state of one output stream between its chunks.
typedef struct vcSysClean {
    uint8_t heldCR;         // the last chunk ended with a carriage return, held back
    uint8_t afterLF;        // the last chunk ended with a line feed
} vcSysClean;

// A subprocess (pool tag "vcSys").
typedef struct vcSys {
    char* command;              // as the caller gave it (not the shell path)
    int32_t pid;                // 0 once the child has ended
    struct qxStrBuf* lineBuf;   // with line buffering only
    struct vipcSubp* child;     // null after the end
    vcNotify* outNotifiers;
    vcNotify* errNotifiers;     // null without an error handler
    vcNotify* exitNotifiers;    // null once they have run
    int32_t refCount;
    vcSysClean outClean, errClean;
} vcSys;

extern qxTypespec vcSysTS, vcSysModeTS, vcSysKillTS;
#define vcSysVT (&vcSysTS)
#define vcSysModeVT (&vcSysModeTS)
#define vcSysKillVT (&vcSysKillTS)

vcSys* vcSysProgram(const char* path, char* const* args, char* const* env, vcNotifyProc outFn,
                    qxWord outData, vcNotifyProc errFn, qxWord errData, vcNotifyProc exitFn,
                    qxWord exitData, const char* dir);
vcSys* vcSysCommand(const char* command, char* const* env, vcNotifyProc outFn, qxWord outData,
                    vcNotifyProc errFn, qxWord errData, vcNotifyProc exitFn, qxWord exitData,
                    const char* host);
vcSys* vcSysCommand2(const char* command, char* const* env, vcNotifyProc outFn, qxWord outData,
                     vcNotifyProc errFn, qxWord errData, vcNotifyProc exitFn, qxWord exitData,
                     const char* host, const char* dir);
void vcSysTypeIn(vcSys* sys, const char* text);
void vcSysKill(vcSys* sys, int strength);
void vcSysCallOnOutput(vcSys* sys, vcNotifyProc fn, qxWord data);
void vcSysCallOnExit(vcSys* sys, vcNotifyProc fn, qxWord data);
void vcSysCallOnCreate(vcNotifyProc fn, qxWord data);
void vcSysLineBuffer(vcSys* sys);
int vcSysPid(vcSys* sys);
vcSys* vcSysCopy(vcSys* sys);
void vcSysFree(vcSys* sys);
char** vcSysEnvMerge(char* const* base, char* const* extra);
void vcSysEnvFree(char** env);
void vcSysNoIO(qxWord data, qxWord v1, qxWord v2, qxWord v3);
void vcSysInit(vscmSexp package);

// Inside the module, for its tests: the remote form of a command (an
// exception for a bad host), the escape of a text for "/bin/csh", and a
// chunk of output handed in as the child's terminal would give it.
std::string vcSys_RemoteCommand(const char* command, const char* host, const char* dir,
                                const char* display, const char* localHost);
std::string vcSys_Escape(const char* text);
void vcSys_Output(vcSys* sys, const char* chunk, int error);
void vcSys_Flush(vcSys* sys);
