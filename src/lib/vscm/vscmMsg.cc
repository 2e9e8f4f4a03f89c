// vscmMsg.cc -- numbered messages of the interpreter: failures located at
// cells and notes through the output procedure.

#include "vscmMsg.h"

#include "kestrelMsg.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <cstdarg>
#include <cstdio>
#include <string>

int vscmErrjmpOkV = 1;
int vscmNointerruptV = 0;

static void outputNothing(const char*) {}
void (*vscmOutputV)(const char* text) = outputNothing;

/*
 * vscm_NoteArgs --
 *     Writes a numbered message of "kestrel", and a newline, through the
 *     output procedure.
 */
void vscm_NoteArgs(int number,                 // message number of "kestrel"
                   const qxMsgArgs* kinds,     // kinds of the arguments
                   ...)                        // the arguments
{
    va_list args;
    va_start(args, kinds);
    qxErr* note = qxErrBuildArgsVa(nullptr, VSCM_MSG_FILE, number, kinds, args);
    va_end(args);
    std::string text = qxErrText(note);
    qxErrDestroy(note);
    text += "\n";
    vscmOutputV(text.c_str());
}

// vscm_Text, the printed form of values for messages, is the printer's
// (vscmPrint.cc).
