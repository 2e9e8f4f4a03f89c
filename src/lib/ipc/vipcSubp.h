// vipcSubp.h -- child processes: the exec family, vipcSystem and the
// subprocess record.

#pragma once

#include "qxlib.h"
#include "vipcChan.h"

#include <cstdint>

// Exec flags.
enum {
    FlgWAIT = 0x80,      // wait for the child and report its end before returning
    FlgNOWAIT = 0x100,   // vipcSystem only: do not add FlgWAIT
    FlgSTDIO = 0x200,    // a pseudo terminal as standard input, output and error
    FlgSTDERR = 0x400,   // a second pseudo terminal as standard error
    FlgNOECHO = 0x800,   // echo off on the child's terminal
    FlgRAW = 0x1000,     // the caller's terminal in raw mode while the child runs
    FlgCSH = 0x2000,     // vipcSystem only: "csh" instead of "sh"
    FlgNOTERM = 0x8000   // the child ignores SIGHUP
};

// How a child ended.
enum { ModeEXITED = 0, ModeSIGNALED = 1, ModeSTOPPED = 2 };

struct vipcSubp;

// Exit function: (record, process id, scratch area, end kind, end code, data).
typedef void (*vipcExitProc)(vipcSubp* subp, int pid, char* scratch, int kind, int code,
                             qxWord data);
// Output and error functions: (process id, scratch area, text, data); the
// text is NUL-terminated and at most 4096 bytes: a piece as the child's
// terminal gave it, or, from a waited start without terminals, one line.
typedef void (*vipcTextProc)(int pid, char* scratch, const char* text, qxWord data);

// A child process.
typedef struct vipcSubp {
    struct vipcSubp* next;      // links of vipcSubpLst, newest first
    struct vipcSubp* prev;
    int pid;
    char scratch[256];          // handed to every callback, never written here
    int kind;                   // ModeEXITED, ModeSIGNALED, ModeSTOPPED
    int code;                   // exit status or signal number
    vipcExitProc exitFn;
    qxWord exitData;
    vipcTextProc outFn;
    qxWord outData;
    vipcChan* stdioChan;        // master of the child's terminal, or null
    vipcTextProc errFn;
    qxWord errData;
    vipcChan* stderrChan;       // master of its standard-error terminal, or null
    int raw;                    // the start put the caller's terminal into raw mode
} vipcSubp;

extern vipcSubp* vipcSubpLst;

// What a waited start returns: its exit function may have freed the
// record, so the result only tells success.
extern vipcSubp* const vipcSubpWaitedV;

vipcSubp* vipcExecve(const char* path, char* const argv[], char* const envp[], qxWord reserved,
                     int flags, vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn,
                     qxWord outData, vipcTextProc errFn, qxWord errData);
vipcSubp* vipcExecv(const char* path, char* const argv[], qxWord reserved, int flags,
                    vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn, qxWord outData,
                    vipcTextProc errFn, qxWord errData);
vipcSubp* vipcExecvp(const char* file, char* const argv[], qxWord reserved, int flags,
                     vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn, qxWord outData,
                     vipcTextProc errFn, qxWord errData);
// The list forms take the arguments up to a null pointer (at most 29), then
// the trailing arguments of the vector forms.
vipcSubp* vipcExecl(const char* path, ...);
vipcSubp* vipcExeclp(const char* file, ...);
// vipcExecle: the arguments up to a null pointer, then the environment
// vector, then the trailing arguments.
vipcSubp* vipcExecle(const char* path, ...);

vipcSubp* vipcSystem(const char* command, qxWord reserved, int flags, vipcExitProc exitFn,
                     qxWord exitData, vipcTextProc outFn, qxWord outData, vipcTextProc errFn,
                     qxWord errData);

int vipcSubpGetPid(vipcSubp* subp);
void vipcSubpDestroy(vipcSubp* subp);
void vipcSubpDefaultExit(vipcSubp* subp, int pid, char* scratch, int kind, int code,
                         qxWord data);
int vipcSubpWait(int pid, int* status, int options);
void vipcSubpDecode(int status, int* kind, int* code);
int vipcSubpWrite(vipcSubp* subp, const char* text);
// The handler of the message "Tool Status", with the arguments of every
// dispatch handler: (message id, source, match, data length, data type,
// data, private data).  Data type 11 carries a process id.
void vitcToolStatus(const char* id, vipcCntx* src, vipcCntx* match, int length, int type,
                    qxWord data, qxWord priv);
void vipcSubpSigChld(int sig);
void vipcSubpSigHandler(qxWord data);
void vipcSubpIoHandler(qxWord chan);
vipcSubp* vipcSubpMalloc();
void vipcSubpOutput(vipcSubp* subp, vipcOutputProc output, qxWord data);
void vipcSubpLog(int level, vipcSubp* subp);
void vipcRestoreIexec();
// The self-pipe of SIGCHLD: its read end, or -1 while the module is idle.
int vipcSubpSelfPipe();

