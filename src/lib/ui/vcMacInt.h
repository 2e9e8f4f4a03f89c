// vcMacInt.h -- the macro module's own state, shared by recording
// (vcMac.cc) and replay (vcMacReplay.cc).  Nothing outside the module
// includes it.
//
// One process-wide context holds the state stack (the head is the current
// state), the stack of running replays, the recording's file, window,
// coordinate mode and numbered windows, and the origins of the relative
// modes.  Every failure path of the module ends in vcMac_ResetAll, which
// gives the context back its idle values.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct vcCmd;
struct vcEvent;
struct vcNotify;
struct vcRegion;
struct vcWindow;
struct vcFacility;
struct vipcCntx;

// States of the stack.
enum { vcMacRecording = 1, vcMacSuspended = 2, vcMacReplaying = 3, vcMacReplayWaiting = 4 };

// Coordinate modes: the function a command line is written with.
enum { vcMacModePa = 0, vcMacModeUa = 1, vcMacModePr = 2, vcMacModeUr = 3 };

// The macro version this program writes and reads.
#define VC_MAC_VERSION 5.2

// Buffer of an escaped field: 127 characters and the terminator.
#define VC_MAC_FIELD 128

// The longest comment line, terminator included.
#define VC_MAC_COMMENT_MAX 512

// A window made by a recorded command or by a replayed statement
// (allocation tag "vcMacNewWindow"): its number (from 2) and the window,
// held.
typedef struct vcMacNewWindow {
    int number;
    struct vcWindow* window;
} vcMacNewWindow;

// Reference points of the relative modes (allocation tag "vcMacOrigins").
typedef struct vcMacOrigins {
    int recPixelX, recPixelY, recUserX, recUserY;   // where recording started
    int repPixelX, repPixelY, repUserX, repUserY;   // where the replay started
} vcMacOrigins;

// Flags of a running replay.
enum {
    vcMacAwaitingAck = 0x01,    // the last statement went to another tool
    vcMacRemote = 0x02,         // one statement received from another tool
    vcMacDone = 0x04,           // that statement has run
    vcMacWindowsBound = 0x08,   // windows bound during a subprocess hold
    vcMacHeld = 0x10            // the held statement comes before the file's next
};

// A running replay (allocation tag "vcMacInProgress").
typedef struct vcMacInProgress {
    char* fileName;                         // resolved path (owned), file replays only
    FILE* file;                             // owned, file replays only
    struct vcWindow* window;                // held
    char* held;                             // a statement kept back (owned), or null
    struct vipcCntx* sender;                // a received statement's sender (owned), or null
    std::vector<vcMacNewWindow> windows;    // windows its statements made, each held
    std::vector<struct vcWindow*> watched;  // windows whose first drawing it awaits, held
    int nextWindow;                         // from 2
    int line;                               // the statement reader's line counter, from 1
    const char* statement;                  // the statement being run (borrowed), or null
    int statementLine;                      // its first line in the file; 0: not known
    int pendingRedraws;                     // new windows not drawn yet (version 5.2 on)
    int atEnd;                              // set by the statement reader
    uint8_t flags;
} vcMacInProgress;

// Flags of the context.
enum {
    vcMacMaster = 0x01,         // this program started the recording
    vcMacTrackWindows = 0x02,   // the last command was recorded: number its windows
    vcMacCrossBlock = 0x04,     // the file is inside lines of other tools
    vcMacCrossStarted = 0x08,   // a cross-tool replay started and its end is owed
    vcMacRemoteReplay = 0x10,   // this tool executes another tool's replay
    vcMacStepping = 0x20        // the replay loop is running a statement
};

// The macro context (one, module-wide).
typedef struct vcMacContext {
    std::vector<int> states;                    // back = current
    std::vector<vcMacInProgress*> replays;      // back = current
    char* fileName;                             // the recording's path, absolute (owned)
    struct vcWindow* window;                    // the recording window (held)
    int mode;                                   // vcMacModePa .. vcMacModeUr
    struct vipcCntx* master;                    // the master of a slave recorder (owned)
    std::vector<vcMacNewWindow> windows;        // windows made by recorded commands
    vcMacOrigins* origins;                      // owned, or null
    struct vcNotify* exitNotifiers;             // at most one entry, or null
    struct vcWindow* holdDialog;                // owned, or null
    int awaitedTool;                            // 0: none
    int refreshMark;                            // 32767 after a reset
    int nextWindow;                             // from 2
    int nextRemoteWindow;                       // from 2
    int ownToolId;                              // 32767 until registration
    double replayVersion;                       // 0.0 after a reset
    int holdCount;                              // subprocesses a replay waits for
    struct vcWindow* resumeWindow;              // for a suspended replay (not held)
    uint8_t flags;
    vscmSexp package;                           // the package "vcMac" (a collector root)
} vcMacContext;

extern vcMacContext vcMacV;

// The top state, 0 when idle.
int vcMac_Top();
void vcMac_Push(int state);
void vcMac_Pop();

void vcMac_ResetAll();

// vcMac.Win, and vcMac.Win<n>, as script variables (window null: empty).
void vcMac_SetWinVar(int number, struct vcWindow* window);

// Windows that are never numbered: alert boxes and the hold dialog.
int vcMac_IsOwnWindow(struct vcWindow* window);

// Whether two paths name the same file.
int vcMac_SameFile(const char* a, const char* b);

// File names: the resolved path into out (VS_PATH_SIZE bytes).
void vcMac_ResolveFile(const char* name, char* out, int search);

// Lines of the file.
void vcMac_WriteText(const char* text);
char* vcMac_FormatLine(const char* function, const char* facility, const char* region,
                       const char* command, const char* coordinates, int key, const char* text,
                       const char* window, const char* arguments);
void vcMac_WriteLine(const char* function, const char* facility, const char* region,
                     const char* command, const char* coordinates, int key, const char* text,
                     const char* window, const char* arguments);

// The character literal of a key code (read back as that code).
std::string vcMac_KeyLiteral(int key);
// The same with the interpreter's form limited to size bytes.
std::string vcMac_KeyLiteralIn(int key, int size);

// The origins of the relative modes from an event (the recording's while
// Recording is on top, else the replay's).
void vcMac_SetOrigins(struct vcEvent* event);

// What the end of the last replay gives back when no recording is left.
void vcMac_EndSession();

// Runs the exit procedure (taken out of the context) once and drops it.
void vcMac_CallExit(struct vcNotify* exits);

// The window field of a line: vcMac.Win[<n>] as is, else a quoted name.
std::string vcMac_WindowField(const char* window);

// Reading: the tool id of a statement (the own id for this program's), and
// a place split into its parts.  vcMac_SplitPlace throws 1096, 1085 or 1079.
int vcMac_StatementTool(const char* statement);
typedef struct vcMacPlace {
    int hasTool;            // a tool id came first
    char facility[VC_MAC_FIELD];
    char region[VC_MAC_FIELD];
    int hasRegion;
} vcMacPlace;
void vcMac_SplitPlace(const char* place, vcMacPlace* out);

// The module's patterns, compiled by vcMacInit.
void vcMac_CompilePatterns();
void vcMac_DestroyPatterns();

// Whether a command run now is recorded: Recording under the replays on
// top of the stack.
bool vcMac_RecordingActive();

// The highest n of vcMac.Win<n> set since the last reset.
int vcMac_WinVarCount();

void vcMac_FreeReplay(vcMacInProgress* r);

// Empties the list of windows made by recorded commands.
void vcMac_ClearRecordedWindows();

// Across tools (vcMacIpc.cc).  Nothing is sent before vcMacIpcRegister.
struct vcSys;
int vcMac_IpcRegistered();
void vcMac_SendMaster(struct vcWindow* window);
void vcMac_SendClose(struct vcWindow* window);
void vcMac_IpcRelease();
void vcMac_CrossStart();
void vcMac_CrossEnd();
void vcMac_SlaveWrite(const char* text);
void vcMac_SendStatement(int tool, const char* statement, vcMacInProgress* r);
void vcMac_RemoteDone(vcMacInProgress* r, struct vcWindow* window);
void vcMac_RemoteDropped(vcMacInProgress* r);
void vcMac_HoldEnded(qxWord token, qxWord, qxWord, qxWord);
void vcMac_Receive(int mid, struct vipcCntx* src, int length, int dtype, qxWord data);
void vcMac_ScriptStartCrossProcess();
void vcMac_ScriptEndCrossProcess();
void vcMac_ScriptSubprocessHold(struct vcSys* sys, int tool);
int vcMac_ScriptToolId();

// Replay (vcMacReplay.cc).
void vcMac_ReplayLoop(struct vcWindow* window);
struct vcRegion* vcMac_FindPlace(const char* place, struct vcWindow* window, const char* cmdline);
struct vcRegion* vcMac_PlaceRegion(const char* place, struct vcRegion* root, const char* cmdline);
void vcMac_ReplayCommand(int x, int y, const char* usertext, int key, const char* text,
                         struct vcWindow* window, struct vcRegion* region, const char* cmdline);

// The script forms of replay.
void vcMac_ScriptPa(const char* place, const char* cmdline, int x, int y, vscmSexp key,
                    const char* text, vscmSexp window);
void vcMac_ScriptPr(const char* place, const char* cmdline, int x, int y, vscmSexp key,
                    const char* text, vscmSexp window);
void vcMac_ScriptUa(const char* place, const char* cmdline, const char* usertext, vscmSexp key,
                    const char* text, vscmSexp window);
void vcMac_ScriptUr(const char* place, const char* cmdline, const char* usertext, vscmSexp key,
                    const char* text, vscmSexp window);
void vcMac_ScriptSetVersion(const double* version);
void vcMac_ScriptExec(const char* file, struct vcEvent* event);
void vcMac_ScriptCallOnExit(vscmSexp proc);

// The strings, characters and numbers of a parsed statement in reading
// order, as "S:text", "C:code" and "N:number" (a negative number is read
// as its minus and the number): how the checks of the file format read a
// line back without running it.
void vcMac_TreeFields(vscmSexp tree, std::vector<std::string>& out);
