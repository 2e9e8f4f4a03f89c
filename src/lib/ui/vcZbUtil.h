// vcZbUtil.h -- the services of the application shell and its script
// interface: the argument fields, the framework message file "vcore", the
// ini file's abbreviations, the application preferences, the refresh and
// terminate notifiers, script timers, key-code helpers and the printable
// names of key codes.
//
// Failures are ordinary failures of "vcore": 1307 and 1308 for a timer
// cancelled twice or after it fired, 1309 for a clock that cannot be
// read; "SaveState" and a program path that cannot be made absolute throw
// their texts directly.

#pragma once

#include "vcZb.h"

#include "vcButton.h"

#include "qxMsg.h"
#include "qxType.h"

struct vcNotify;
struct vcBind;
struct vcCmdtable;
struct vgDTimer;

// A script timer (allocation tag "vcTimer").
typedef struct vcTimer {
    struct vgDTimer* timer;     // the device timer; none once fired or cancelled
    vscmSexp proc;              // the procedure: a collector root while armed
    int refCount;               // the script value's and the armed timer's
    int repeat;                 // nonzero: fires until cancelled
} vcTimer;

extern qxTypespec vcTimerTS;
#define vcTimerVT (&vcTimerTS)

// Start-up steps of vcZbInit.
void vcZbReadIni(vcBrastile* shell);
void vcZbRegisterShellCallbacks(vcBrastile* shell);
void vcZbAddPrefs(vcBrastile* shell);
void vcZbUtilInit(vscmSexp env);

// Reads the "abbrev" lines of an open ini file.
void vcZb_ReadAbbrevs(FILE* file);

int vcZbGetArgc(vcBrastile* shell);
char** vcZbGetArgv(vcBrastile* shell);
void vcZbSetArgv(vcBrastile* shell, int* argc, char** argv);
struct vgDDisplay* vcZbDdisplay(vcBrastile* shell);
struct vcFacility* vcZbFac(vcBrastile* shell);
struct vcCmdtable* vcZbCommands(vcBrastile* shell);
struct vcBind* vcZbGlobals(vcBrastile* shell);
uint32_t* vcZbInterrupts(vcBrastile* shell);
int vcZbUI(vcBrastile* shell);
struct vcRegion* vcZbGetCmdline(vcBrastile* shell);

// Text and icon buttons (a label or icon in a border in a push button) and
// a window of a text over a row of buttons.
struct vcRegion* vcZbLabelButtonCreate(const char* name, const char* label, vscmSexp labelPrefs,
                                       vcButtonFireProc fire, qxWord data, vscmSexp buttonPrefs);
struct vcRegion* vcZbLabelButtonCreate2(const char* name, const char* label, vscmSexp labelPrefs,
                                        vscmSexp borderPrefs, vcButtonFireProc fire, qxWord data,
                                        vscmSexp buttonPrefs);
struct vcRegion* vcZbIconButtonCreate(const char* name, const char* icon, vscmSexp iconPrefs,
                                      vcButtonFireProc fire, qxWord data, vscmSexp buttonPrefs);
struct vcWindow* vcZbDialogCreate(vcBrastile* shell, struct vcWindow* owner, const char* name,
                                  const char* text, struct vcRegion* b1, struct vcRegion* b2,
                                  struct vcRegion* b3, struct vcRegion* b4, int flags);
int vcZbFocusCursor(vcBrastile* shell);
int vcZbOS(vcBrastile* shell);
const char* vcZbCompatibleVersion(vcBrastile* shell);
const char* vcZbCurrentVersion(vcBrastile* shell);
char** vcZbEnv(vcBrastile* shell);
qxMsgFileHandle* vcZbMsgFile();
int vcZbMetric(vcBrastile* shell);
int vcZbFilenamesCompatible(vcBrastile* shell);
void vcZbIncrementRefreshCount(vcBrastile* shell);
void vcZbDecrementRefreshCount(vcBrastile* shell);
int vcZbRefreshCount(vcBrastile* shell);
void vcZbCallOnRefresh(vcBrastile* shell, void (*fn)(qxWord, qxWord, qxWord, qxWord), qxWord data);
void vcZbCallOnTerminate(vcBrastile* shell, void (*fn)(qxWord, qxWord, qxWord, qxWord), qxWord data);
void vcZbCallOnTerminateKestrel(vcBrastile* shell, vscmSexp proc);
void vcZbIpcRegister();
char* vcZbProgram(vcBrastile* shell);
char* vcZbCharToString(char* buffer, int code);
void vcZbRunMacroFile(qxWord data, qxWord shell, qxWord, qxWord);

// The services that come with windows (vcZbWin.cc).
struct vcEvent;
struct vcWindow;
int vcZbClickTogether(vcBrastile* shell, struct vcEvent* a, struct vcEvent* b);
void vcZbProcessPending(vcBrastile* shell);
void vcZbProcessPendingAll(vcBrastile* shell);
void vcZbReadErrorFile(struct vcWindow* window, const char* name);
void vcZb_RegisterWindowCallbacks(vcBrastile* shell);

// Key-code forms: Ctrl, Shift, Alt and their inverses.
int vcZbCtrl(int code);
int vcZbUnCtrl(int code);
int vcZbShift(int code);
int vcZbUnShift(int code);
int vcZbAlt(int code);
int vcZbUnAlt(int code);

// The size a buffer of vcZbCharToString needs.
#define VC_ZB_KEY_NAME_SIZE 64
