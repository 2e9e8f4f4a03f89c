// vscmDbg.cc -- the debugger interface over the saved error state: frame
// listing, one frame and its source position, and evaluation in the
// environment of a frame.

#include "vscmDbg.h"

#include "kestrelMsg.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmParse.h"
#include "vscmPrint.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"

#include <cstring>
#include <string>

static inline bool isPair(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}

// Writes the text of a numbered message of "kestrel" and a newline.
template <class... A>
static void writeMessage(vscmDbgWriterProc writer, qxWord context, int number, A... args) {
    qxErr* message = qxErrBuild(nullptr, VSCM_MSG_FILE, number, args...);
    std::string text = qxErrText(message);
    qxErrDestroy(message);
    text += "\n";
    writer(text.c_str(), context);
}

/*
 * findFrame --
 *     Frame n of a state: the stacks are walked in order and the frames of
 *     each in order, counting from 0.
 * Results:
 *     The frame list, or nil when there is no frame n; the number of
 *     frames walked in *count.
 */
static vscmSexp findFrame(vscmSexp state, int n, int* count) {
    int i = 0;
    vscmSexp stacks = isPair(state) ? state->b.sexp : nullptr;
    for (; isPair(stacks); stacks = stacks->b.sexp) {
        for (vscmSexp frames = stacks->a.sexp; isPair(frames); frames = frames->b.sexp, i++) {
            if (i == n) {
                *count = i + 1;
                return frames->a.sexp;
            }
        }
    }
    *count = i;
    return nullptr;
}

static int frameCount(vscmSexp state) {
    int count;
    findFrame(state, -1, &count);
    return count;
}

// The form and the environment of a frame list.
static inline vscmSexp frameForm(vscmSexp frame) {
    return isPair(frame) ? frame->a.sexp : nullptr;
}

static inline vscmSexp frameEnv(vscmSexp frame) {
    return isPair(frame) && isPair(frame->b.sexp) ? frame->b.sexp->a.sexp : nullptr;
}

// The source position of a cell: null file and line 0 without one.
static void position(vscmSexp cell, const char** file, int* line) {
    if (!vscmEvalHasGoodInfo(cell, file, line)) {
        *file = nullptr;
        *line = 0;
    }
}

/*
 * ----------------------------------------------------------------------
 * The saved state
 * ----------------------------------------------------------------------
 */

/*
 * vscmDbgInit --
 *     No saved state yet; the state variable is a collector root.
 */
void vscmDbgInit() {
    vscmDbgStateV = nullptr;
    vscmGcSave(&vscmDbgStateV);
}

vscmSexp vscmDbgGetErrInfo() {
    vscmSexp state = vscmDbgStateV;
    vscmDbgStateV = nullptr;
    return state;
}

/*
 * ----------------------------------------------------------------------
 * Frames
 * ----------------------------------------------------------------------
 */

/*
 * vscmDbgShowStack --
 *     Writes one line per frame, in number order: the number, a blank and
 *     the printed form, cut to 70 characters and then followed by "...".
 * Results:
 *     0.
 */
int vscmDbgShowStack(vscmDbgWriterProc writer,   // receives each line
                     qxWord context,              // passed to writer
                     vscmSexp state)              // saved state, or nil
{
    int n = 0;
    vscmSexp stacks = isPair(state) ? state->b.sexp : nullptr;
    for (; isPair(stacks); stacks = stacks->b.sexp) {
        for (vscmSexp frames = stacks->a.sexp; isPair(frames); frames = frames->b.sexp, n++) {
            const char* printed = vscmSexpToString(frameForm(frames->a.sexp));
            const char* more = strlen(printed) > 70 ? "..." : "";
            char* line = qxSprintfAlloc("%d %.70s%s\n", n, printed, more);
            writer(line, context);
            qxStrFree(line);
        }
    }
    return 0;
}

/*
 * vscmDbgShowFrame --
 *     Shows frame n: its source position, and the line "#N FORM".
 * Results:
 *     1 when the frame exists, else 0 (the position is then null and 0).
 * Side effects:
 *     A negative n writes message 5307.
 */
int vscmDbgShowFrame(int n,                        // frame number
                     const char** file,            // out: source file of the form, or null
                     int* line,                    // out: its line
                     vscmDbgWriterProc writer,
                     qxWord context,
                     vscmSexp state)
{
    *file = nullptr;
    *line = 0;
    if (n < 0) {
        writeMessage(writer, context, KESTREL_DBG_BAD_FRAME);
        return 0;
    }
    int count;
    vscmSexp frame = findFrame(state, n, &count);
    if (frame == nullptr) return 0;
    vscmSexp form = frameForm(frame);
    position(form, file, line);
    char* text = qxSprintfAlloc("#%d %s\n", n, vscmSexpToString(form));
    writer(text, context);
    qxStrFree(text);
    return 1;
}

/*
 * vscmDbgStackBottom --
 *     Shows the last frame, the outermost pending form; message 5307 when
 *     there is no frame.
 */
void vscmDbgStackBottom(const char** file, int* line, vscmDbgWriterProc writer, qxWord context,
                        vscmSexp state) {
    int count = frameCount(state);
    if (count == 0) {
        *file = nullptr;
        *line = 0;
        writeMessage(writer, context, KESTREL_DBG_BAD_FRAME);
        return;
    }
    vscmDbgShowFrame(count - 1, file, line, writer, context, state);
}

/*
 * vscmDbgShowOriginalErr --
 *     Writes "0 " and the printed error text (a string, so in double
 *     quotes), and gives the error's source position.
 */
void vscmDbgShowOriginalErr(const char** file, int* line, vscmDbgWriterProc writer, qxWord context,
                            vscmSexp state) {
    vscmSexp text = isPair(state) ? state->a.sexp : nullptr;
    position(text, file, line);
    char* out = qxSprintfAlloc("0 %s\n", vscmSexpToString(text));
    writer(out, context);
    qxStrFree(out);
}

/*
 * ----------------------------------------------------------------------
 * Evaluation in a frame
 * ----------------------------------------------------------------------
 */

/*
 * vscmDbgEvalExp --
 *     Parses and evaluates statements in the environment of frame n and
 *     writes "--> VALUE".
 * Side effects:
 *     A negative n writes messages 5307 and 5308, a missing frame 5308.
 *     Errors of the parse and the evaluation pass on; the collector may
 *     run.
 */
void vscmDbgEvalExp(const char* text,            // statements
                    int n,                       // frame number
                    vscmDbgWriterProc writer,
                    qxWord context,
                    vscmSexp state)
{
    if (n < 0) writeMessage(writer, context, KESTREL_DBG_BAD_FRAME);
    int count;
    vscmSexp frame = n < 0 ? nullptr : findFrame(state, n, &count);
    if (frame == nullptr) {
        writeMessage(writer, context, KESTREL_DBG_NO_FRAME, n);
        return;
    }
    vscmSexp value = vscmParseLine(text, frameEnv(frame));
    char* out = qxSprintfAlloc("--> %s\n", vscmSexpToString(value));
    writer(out, context);
    qxStrFree(out);
}

// Evaluates a made text as vscmDbgEvalExp, and frees it in every case.
static void evalMade(char* text, int n, vscmDbgWriterProc writer, qxWord context, vscmSexp state) {
    qxExTry(qxExAll, [&] { vscmDbgEvalExp(text, n, writer, context, state); }, [&] {
        qxStrFree(text);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(text);
}

// The value of an expression: the text with ";" appended.
void vscmDbgDataPrint(const char* expr, int n, vscmDbgWriterProc writer, qxWord context, vscmSexp state) {
    evalMade(qxStrCatAlloc(expr, ";"), n, writer, context, state);
}

// The type of an expression: "typeof (EXPR);".
void vscmDbgDataType(const char* expr, int n, vscmDbgWriterProc writer, qxWord context, vscmSexp state) {
    evalMade(qxSprintfAlloc("typeof (%s);", expr), n, writer, context, state);
}

void vscmDbgRun() {}
