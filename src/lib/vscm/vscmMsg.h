// vscmMsg.h -- how the cell, heap and environment layers speak: numbered
// messages of the message file "kestrel", raised as failures located at a
// cell's source position or written as notes through the output procedure.

#pragma once

#include "vscmCell.h"

#include "qxMsgArgs.h"

// Set while an error may be raised normally; clear while an error is being
// built or a collection runs.
extern int vscmErrjmpOkV;
// Set while interrupts must not be served.
extern int vscmNointerruptV;

// The interpreter's output procedure; every text the interpreter writes for
// the user goes through it.  It drops the text until one is installed.
extern void (*vscmOutputV)(const char* text);

// The message file of the interpreter's messages.
#define VSCM_MSG_FILE "kestrel"

/*
 * vscmErr --
 *     Throws an ordinary failure (qxExFailed) with message number of the
 *     file "kestrel" and its printf arguments.  While vscmErrjmpOkV is
 *     clear the failure is message 4309 with the message appended.  The
 *     arguments' kinds travel with them, so that the message text is
 *     formatted only with arguments that suit it.
 *     It is located at the cell's source file and line when it has one
 *     (see vscmEval.cc); the cell is the value the failure is about, and
 *     while an evaluation runs the place of the form that failed on it
 *     comes first: a value's place is that of a literal, or of where the
 *     value was made.
 * vscmErrForm --
 *     vscmErr located at a form of the program, which an evaluator raises
 *     about the form itself: its place comes first.
 */
enum { vscmErrAtValue, vscmErrAtForm };

[[noreturn]] void vscmErrArgs(vscmSexp at, int kind, int number, const qxMsgArgs* kinds, ...);

template <class... A>
[[noreturn]] inline void vscmErr(vscmSexp at, int number, A... args) {
    vscmErrArgs(at, vscmErrAtValue, number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}

template <class... A>
[[noreturn]] inline void vscmErrForm(vscmSexp form, int number, A... args) {
    vscmErrArgs(form, vscmErrAtForm, number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}

// The name code written before vscmErr existed still uses.
template <class... A>
[[noreturn]] inline void vscm_Err(vscmSexp at, int number, A... args) {
    vscmErrArgs(at, vscmErrAtValue, number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}

// Writes message number of "kestrel" with its arguments, and a newline,
// through the output procedure.
void vscm_NoteArgs(int number, const qxMsgArgs* kinds, ...);

template <class... A>
inline void vscm_Note(int number, A... args) {
    vscm_NoteArgs(number, qxMsgArgsOf<A...>(), qxMsg_Pass(args)...);
}

// A short printed form of a value, for the arguments of messages; valid
// until the next call.
const char* vscm_Text(vscmSexp x);
