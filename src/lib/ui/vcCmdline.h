// vcCmdline.h -- entry lines: one-line text entry regions with a cursor,
// a pointer selection, a line history, a flashing cursor and two
// notification lists (text changed, Return pressed).
//
// The facility "vcCmdline" is the shell's "Command Line" region and the
// editor of string parameters in dialogs.  Its editing operations are
// script callbacks bound to keys by the facility's script file; they
// change the data only, and the region's "after" operation redraws once
// per command.  The entry line draws through a character-cell window
// (vgCurses.h), made on its first refresh, unless a caller installs an
// update procedure of its own.
//
// The line history is one buffer of NUL-ended entries, newest first; its
// three routines work on (buffer, size, used, recall offset) alone so that
// the command shell keeps a history of the same form.
//
// Failures: a public operation on a region whose data (or whose
// descendants' data) is no entry line throws message 1341 of "vcore"; a
// user coordinate that is no whole number throws 1073.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcBind;
struct vcNotify;
struct vcEvent;
struct vgCurses;
struct vgDTimer;

// Flags.
enum : uint8_t {
    vcCmdlineSuspended = 0x01,      // no usable cell window
    vcCmdlineReadOnly = 0x02,
    vcCmdlineClearPending = 0x04,   // the whole line is the target of the next edit
    vcCmdlineDragging = 0x08,
    vcCmdlineClearOnReturn = 0x10,
    vcCmdlineCursorShown = 0x20,    // flash phase
    vcCmdlineHasFocus = 0x80
};

// Flags 2.
enum : uint8_t {
    vcCmdlineResetOnEnter = 0x80,   // pointer entry re-arms clear pending
    vcCmdlineInReturn = 0x40,       // inside a notification: release deferred
    vcCmdlineDoubleByte = 0x20      // Shift-JIS text
};

// Values of vcCmdlineCaseVT.
enum { vcCmdlineUpper, vcCmdlineLower, vcCmdlineEither };

// A caller's drawing: called with its data word, the text and the cursor.
typedef void (*vcCmdlineUpdateFn)(qxWord data, const char* text, int cursor);

// The data object of an entry line region (tag "Command Line Editor").
typedef struct vcCmdline {
    struct vcRegion* region;        // the owning region (borrowed)
    char* text;                     // max_size + 1 bytes, NUL-ended
    char* prompt;                   // max_prompt + 1 bytes, drawn before the text
    char* history;                  // history + 1 bytes, or null
    int32_t max_size;
    int32_t max_prompt;
    int32_t cursor;                 // 0 .. length
    int32_t length;
    int32_t first_visible;          // first text byte shown
    int32_t columns;                // columns of the cell window
    int32_t history_used;           // index of the NUL that ends the history
    int32_t recall;                 // offset of the entry last shown, -1 none
    int32_t history_size;
    int32_t anchor;                 // selection anchor, -1 none
    int32_t drag_point;
    int32_t sel_start;
    int32_t sel_end;
    int32_t case_fold;              // vcCmdlineCaseVT
    uint8_t flags;
    uint8_t flags2;
    int32_t flash_interval;         // ms; 0 no flashing
    int32_t max_width;              // columns
    int32_t width;                  // columns
    int32_t font;                   // vgFontVT
    struct vgCurses* cells;         // null before the first refresh
    vcCmdlineUpdateFn update;       // qxDummyProc: the built-in drawing
    qxWord update_data;
    struct vgDTimer* flash;         // repeating timer, or null
    struct vcNotify* return_notifiers;
    struct vcNotify* change_notifiers;
} vcCmdline;

extern qxTypespec vcCmdlineTS, vcCmdlineCaseTS;
#define vcCmdlineVT (&vcCmdlineTS)
#define vcCmdlineCaseVT (&vcCmdlineCaseTS)

extern struct vcFacility* vcCmdlineFacV;
extern struct vcBind* vcCmdlineReturnBindingsV;

// A change or Return notifier: (data, value 1, value 2, value 3).
typedef void (*vcCmdlineNotifyFn)(qxWord data, qxWord v1, qxWord v2, qxWord v3);

void vcCmdlineInit();
struct vcRegion* vcCmdlineCreate(const char* name, int history);
void vcCmdlineSetDefault(struct vcRegion* region, const char* text);
void vcCmdlineInsert(struct vcRegion* region, const char* text);
const char* vcCmdlineGet(struct vcRegion* region);
const char* vcCmdlineContents(struct vcRegion* region);
void vcCmdlineCallOnChange(struct vcRegion* region, vcCmdlineNotifyFn fn, qxWord data);
void vcCmdlineCallOnChangeKestrel(struct vcRegion* region, vscmSexp proc);
void vcCmdlineCallOnReturn(struct vcRegion* region, vcCmdlineNotifyFn fn, qxWord data);
void vcCmdlineCallOnReturnKestrel(struct vcRegion* region, vscmSexp proc);
void vcCmdlineSaveHistory(struct vcRegion* region, const char* line);
void vcCmdlineUpdateProc(struct vcRegion* region, vcCmdlineUpdateFn fn, qxWord data);
vcCmdline* vcCmdlineData(struct vcRegion* region);

/*
 * The line history, on its buffer alone: size is the history size (the
 * buffer holds size + 1 bytes), used the index of the NUL that ends the
 * contents, recall the offset of the entry last shown (-1 none).
 */
void vcCmdlineHistoryAdd(char* buffer, int size, int* used, int* recall, const char* line);
const char* vcCmdlineHistoryPrev(const char* buffer, int size, int used, int* recall);
const char* vcCmdlineHistoryNext(const char* buffer, int size, int used, int* recall);

// Shift-JIS: true when index i of the first length bytes starts a
// 2-byte character.
int vcCmdline_IsLead(const char* text, int length, int i);

// The editing operations behind the script callbacks, for the fuzz driver
// and the command shell (event code where the callback reads one).
void vcCmdline_InsChar(vcCmdline* obj, int code);
void vcCmdline_DelChar(vcCmdline* obj);
void vcCmdline_DelPrevious(vcCmdline* obj);
void vcCmdline_Cut(vcCmdline* obj);
void vcCmdline_Motion(vcCmdline* obj, int which);   // 0 back, 1 forward, 2 home, 3 end
void vcCmdline_DelRange(vcCmdline* obj, int which); // 0 to beginning, 1 to end, 2 all
void vcCmdline_Recall(vcCmdline* obj, int older);
void vcCmdline_Select(vcCmdline* obj, int phase, int position);   // 0 press, 1 drag, 2 release
void vcCmdline_Process(vcCmdline* obj, struct vcEvent* event);
void vcCmdline_Set(vcCmdline* obj, const char* text);
