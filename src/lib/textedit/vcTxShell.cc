// vcTxShell.cc -- command shells: a transcript kept in a read-only child
// editor, a prompt and an input area that runs to the end of the text.
//
// The editor stays read only; every change is made here with the flag
// switched off for it.  Output goes in front of the prompt, so that input
// the user has begun to type stays where it is.

#include "vcTxShell.h"

#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxPub.h"

#include "vcBind.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgDDisplay.h"

#include "vscmCallback.h"
#include "vscmEvalRec.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <algorithm>
#include <cstring>
#include <string>

static const char* const tagV = "vcTxShell";

// The typespec's text is the shell's prompt.
static const char* shellPrint(qxWord value) {
    const vcTxShell* sh = reinterpret_cast<const vcTxShell*>(value);
    return sh == nullptr || sh->prompt == nullptr ? "" : sh->prompt;
}
static const qxTypePtrOps shellOps = {shellPrint, nullptr, nullptr};
constinit qxTypespec vcTxShellTS = {"vcTxShellVT", &qxPointerNoAllocTB, &shellOps, 1};

vcFacility* vcTxShellFacV;

// The binding table every shell's editor shares (made by the first shell).
static vcBind* shellBindingsV;

// Bytes written by one fast insert.
enum { chunkSize = 198 };

vcTxShell* vcTxShellData(vcRegion* region) {
    return vcWidgetData<vcTxShell>(region, vcTxShellVT);
}

/*
 * ----------------------------------------------------------------------
 * Positions.
 * ----------------------------------------------------------------------
 */

static long curLine(vcTxShell* sh) {
    long line = 0;
    vtxGetCursor(sh->editor, &line, nullptr);
    return line;
}
static long curCol(vcTxShell* sh) {
    long col = 0;
    vtxGetCursor(sh->editor, nullptr, &col);
    return col;
}

// True when the cursor is in the input.
static bool inInput(vcTxShell* sh) {
    long line = 0, col = 0;
    vtxGetCursor(sh->editor, &line, &col);
    return line > sh->input_line || (line == sh->input_line && col >= sh->input_col);
}

static void toEnd(vcTxShell* sh) { vtxEndOfBuffer(sh->editor); }
static void toInput(vcTxShell* sh) { vtxMove(sh->editor, sh->input_line, sh->input_col); }

static bool inhibited(const vcTxShell* sh) { return (sh->flags & vcTxShellInhibited) != 0; }

// Runs a change of the text with the read-only flag off (unless inhibited
// and the change touches the input).
template <class Fn>
static void change(vcTxShell* sh, Fn&& fn) {
    vtxReadOnly(sh->editor, 0);
    try {
        fn();
    } catch (...) {
        vtxReadOnly(sh->editor, 1);
        throw;
    }
    vtxReadOnly(sh->editor, 1);
}

// Bytes of the cursor line after the cursor.
static long bytesAfterCursor(vcTxShell* sh) {
    vtxLine* line = vtx_CursorLine(sh->editor);
    if (line == nullptr) return 0;
    long index = vtx_LineIndexOfCol(line, curCol(sh));
    return std::max(0L, vtx_LineLength(line) - index);
}

// Deletes from the cursor to the end of its line but for its last tail bytes.
static void deleteToTail(vcTxShell* sh, long tail) {
    for (;;) {
        vtxLine* line = vtx_CursorLine(sh->editor);
        if (line == nullptr) return;
        if (bytesAfterCursor(sh) <= tail) return;
        long before = vtx_LineLength(line);
        vtxDeleteNextChar(sh->editor);
        if (vtx_LineLength(line) >= before) return;
    }
}

// Settles a pending carriage return before the input changes: the
// overwrite applies to output only, so the line is kept as it is shown.
static void settle(vcTxShell* sh) {
    sh->flags &= ~vcTxShellCrPending;
}

/*
 * writeAt --
 *     Writes text at the cursor in pieces of 198 bytes.  A carriage return
 *     leaves an overwrite pending: the next byte other than a line feed
 *     first deletes the output written on the line before the cursor (the
 *     prompt and input after the cursor stay); a line feed keeps the line.
 *     Returns the lines the editor dropped at the top ("max_lines").
 */
static long writeAt(vcTxShell* sh, const char* text) {
    vtx* e = sh->editor;
    bool inhibit = inhibited(sh);
    vtxReadOnly(e, inhibit ? 1 : 0);
    long dropped = 0;
    try {
        char buffer[chunkSize + 1];
        int used = 0;
        bool inserted = false;
        auto flush = [&] {
            buffer[used] = '\0';
            if (used > 0 && !inhibit) {
                vtxFastInsert(e, buffer, 0);
                inserted = true;
            }
            used = 0;
        };
        // Ends a run of fast inserts: the editor's rows and numbers hold
        // again, as motions and deletions need.
        auto finish = [&] {
            flush();
            if (!inserted) return;
            inserted = false;
            long before = e->line_count;
            vtxFastAppendFinished(e);
            dropped += std::max(0L, before - static_cast<long>(e->line_count));
        };
        for (const char* p = text; p != nullptr && *p != '\0'; p++) {
            char ch = *p;
            if (ch == '\r') {
                flush();
                sh->flags |= vcTxShellCrPending;
                continue;
            }
            if (sh->flags & vcTxShellCrPending) {
                sh->flags &= ~vcTxShellCrPending;
                if (ch != '\n' && !inhibit) {
                    finish();
                    long tail = bytesAfterCursor(sh);
                    // To the line's start (the editor's beginning-of-line
                    // goes up a line when already there).
                    vtxMove(e, curLine(sh), 0);
                    deleteToTail(sh, tail);
                }
            }
            buffer[used++] = ch;
            if (used == chunkSize) flush();
        }
        finish();
    } catch (...) {
        vtxReadOnly(e, 1);
        throw;
    }
    vtxReadOnly(e, 1);
    return dropped;
}

// Shifts the stored positions after lines were dropped at the top.
static void shiftUp(vcTxShell* sh, long dropped) {
    if (dropped <= 0) return;
    // A position whose line went is put at the start of the text: Return
    // then finds no prompt before the input and starts a fresh prompt.
    auto shift = [&](int32_t& line, int32_t& col) {
        if (line - dropped < 1) {
            line = 1;
            col = 0;
        } else {
            line = static_cast<int32_t>(line - dropped);
        }
    };
    shift(sh->prompt_line, sh->prompt_col);
    shift(sh->input_line, sh->input_col);
}

// Writes the prompt at the prompt start; the input starts after it.
static void writePrompt(vcTxShell* sh) {
    vtxMove(sh->editor, sh->prompt_line, sh->prompt_col);
    bool inhibit = inhibited(sh);
    sh->flags &= ~vcTxShellInhibited;
    long dropped = writeAt(sh, sh->prompt);
    if (inhibit) sh->flags |= vcTxShellInhibited;
    shiftUp(sh, dropped);
    // The prompt may hold line feeds: the input starts where it ended.
    sh->input_line = static_cast<int32_t>(curLine(sh));
    sh->input_col = static_cast<int32_t>(curCol(sh));
}

// Moves to the end of the text and makes a fresh line there the prompt
// and input start.
static void newPromptLine(vcTxShell* sh) {
    toEnd(sh);
    bool inhibit = inhibited(sh);
    sh->flags &= ~vcTxShellInhibited;
    sh->flags &= ~vcTxShellCrPending;
    writeAt(sh, "\n");
    if (inhibit) sh->flags |= vcTxShellInhibited;
    sh->prompt_line = sh->input_line = static_cast<int32_t>(curLine(sh));
    sh->prompt_col = sh->input_col = static_cast<int32_t>(curCol(sh));
}

// Byte index of a column of a line, and back (tabs make columns of one
// text differ with where it starts, so distances are kept in bytes).
static long indexAt(vcTxShell* sh, long number, long col) {
    vtx* e = sh->editor;
    vtxLine* line = vtx_LineNumbered(e, number);
    return line != nullptr ? std::min(vtx_IndexOfCol(e, line, col), vtx_Length(e, line)) : 0;
}
static long colAt(vcTxShell* sh, long number, long index) {
    vtx* e = sh->editor;
    vtxLine* line = vtx_LineNumbered(e, number);
    return line != nullptr ? vtx_ColOfIndex(e, line, std::min(index, vtx_Length(e, line))) : 0;
}

/*
 * printInFront --
 *     Writes output in front of the prompt; prompt and input move after
 *     it, and a cursor in the input keeps its offset in it.
 */
static void printInFront(vcTxShell* sh, const char* text) {
    bool inhibit = inhibited(sh);
    sh->flags &= ~vcTxShellInhibited;
    bool wasIn = inInput(sh);
    long oldLine = curLine(sh), oldCol = curCol(sh);
    // Distances in lines, and in bytes on a shared line.
    long promptIdx = indexAt(sh, sh->prompt_line, sh->prompt_col);
    long inputIdx = indexAt(sh, sh->input_line, sh->input_col);
    long cursorIdx = indexAt(sh, oldLine, oldCol);
    long inputDLine = sh->input_line - sh->prompt_line;
    long inputD = inputIdx - (inputDLine == 0 ? promptIdx : 0);
    long dLine = oldLine - sh->input_line;
    long dIdx = cursorIdx - (dLine == 0 ? inputIdx : 0);
    long linesBefore = sh->editor->line_count;
    vtxMove(sh->editor, sh->prompt_line, sh->prompt_col);
    long dropped = 0;
    try {
        dropped = writeAt(sh, text);
    } catch (...) {
        if (inhibit) sh->flags |= vcTxShellInhibited;
        throw;
    }
    long added = static_cast<long>(sh->editor->line_count) + dropped - linesBefore;
    sh->prompt_line = static_cast<int32_t>(curLine(sh));
    sh->prompt_col = static_cast<int32_t>(curCol(sh));
    long newPromptIdx = indexAt(sh, sh->prompt_line, sh->prompt_col);
    sh->input_line = static_cast<int32_t>(sh->prompt_line + inputDLine);
    long newInputIdx = inputD + (inputDLine == 0 ? newPromptIdx : 0);
    sh->input_col = static_cast<int32_t>(colAt(sh, sh->input_line, newInputIdx));
    if (wasIn) {
        long line = sh->input_line + dLine;
        vtxMove(sh->editor, line, colAt(sh, line, dIdx + (dLine == 0 ? newInputIdx : 0)));
    } else {
        vtxMove(sh->editor, std::max(1L, oldLine + added - dropped), oldCol);
    }
    if (inhibit) sh->flags |= vcTxShellInhibited;
}

/*
 * ----------------------------------------------------------------------
 * The input.
 * ----------------------------------------------------------------------
 */

// Clears the input (unless inhibited).
static void clearInput(vcTxShell* sh) {
    toEnd(sh);
    long last = curLine(sh);
    toInput(sh);
    if (inhibited(sh)) return;
    change(sh, [&] {
        vtxDeleteToEol(sh->editor);
        for (long n = sh->input_line; n < last; n++) {
            vtxDeleteNextChar(sh->editor);
            vtxDeleteToEol(sh->editor);
        }
    });
}

static void insertText(vcTxShell* sh, const char* text) {
    if (inhibited(sh) || text == nullptr || *text == '\0') return;
    long dropped = 0;
    change(sh, [&] {
        vtxFastInsert(sh->editor, text, 0);
        long before = sh->editor->line_count;
        vtxFastAppendFinished(sh->editor);
        dropped = before - static_cast<long>(sh->editor->line_count);
    });
    shiftUp(sh, dropped);
}

static void replaceInput(vcTxShell* sh, const char* text) {
    clearInput(sh);
    insertText(sh, text);
}

// The input: from the input column of the input line, later lines joined
// with "\n".  Null when the prompt is no longer in front of it.
static char* takeInput(vcTxShell* sh) {
    vtx* e = sh->editor;
    if (sh->input_line < 1 || sh->input_line > static_cast<long>(e->line_count)) return nullptr;
    vtxLine* line = vtx_LineNumbered(e, sh->input_line);
    if (line == nullptr) return nullptr;
    long index = vtx_LineIndexOfCol(line, sh->input_col);
    if (vtx_LineColOfIndex(line, index) != sh->input_col) return nullptr;
    size_t plen = strlen(sh->prompt);
    // The prompt's last line must stand just before the input column.
    const char* nl = strrchr(sh->prompt, '\n');
    const char* plast = nl != nullptr ? nl + 1 : sh->prompt;
    size_t lastLen = strlen(plast);
    (void)plen;
    if (static_cast<size_t>(index) < lastLen ||
        memcmp(line->text + index - static_cast<long>(lastLen), plast, lastLen) != 0) {
        return nullptr;
    }
    std::string input(line->text + index);
    for (vtxLine* l = line->next; l != nullptr; l = l->next) {
        input += '\n';
        input += l->text;
    }
    return qxStrCpy(input.c_str());
}

/*
 * ----------------------------------------------------------------------
 * Running the input.
 * ----------------------------------------------------------------------
 */

static vgDDisplay* displayOf(vcTxShell* sh, vcEvent* event) {
    vcWindow* w = vcRegionWindow(sh->region);
    if (w == nullptr && event != nullptr) w = vcEventWindow(event);
    return w != nullptr ? vcWinDdisplay(w) : nullptr;
}

static void flushDisplay(vcTxShell* sh, vcEvent* event) {
    vtxUpdate(sh->editor);
    vgDDisplay* d = displayOf(sh, event);
    if (d != nullptr) vgDFlushDisplay(d);
}

// Runs one line: a command line, else the return notifiers; a failure
// goes into the transcript.
static void runLine(vcTxShell* sh, vcEvent* event, const char* text) {
    vcRegion* region = sh->region;
    qxExTry(qxExFailed, [&] {
        int handled = 0;
        if ((sh->flags & vcTxShellCommands) && event != nullptr && vcEventWindow(event) != nullptr) {
            handled = vcWinRunCmdline2(vcEventWindow(event), event, text);
        }
        if (!handled && !vcRegionDestroyed(region) && sh->return_notifiers != nullptr) {
            qxWord ev = reinterpret_cast<qxWord>(event);
            qxWord t = reinterpret_cast<qxWord>(text);
            vcNotifyCall2(sh->return_notifiers, vcEventVT, &ev, qxStringVT, &t);
            handled = 1;
        }
        if (!handled && text[0] != '\0') {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMDLINE_UNKNOWN, text);
        }
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (!vcRegionDestroyed(region)) {
            std::string out = qxErrString(error, 3);
            out += '\n';
            vcTxShell* s = vcTxShellData(region);
            printInFront(s, out.c_str());
        }
        qxErrDestroy(error);
    });
}

// Holds a reference to the shell region for the length of a run.
struct RegionHold {
    vcRegion* region;
    explicit RegionHold(vcRegion* r) : region(vcRegionCopy(r)) {}
    ~RegionHold() { vcRegionFree(region); }
    RegionHold(const RegionHold&) = delete;
    RegionHold& operator=(const RegionHold&) = delete;
};

void vcTxShell_Process(vcTxShell* sh, vcEvent* event) {
    settle(sh);
    vtx* e = sh->editor;
    // Continuation: one final backslash becomes a line feed.
    toEnd(sh);
    vtxLine* last = e->last_line;
    long len = last != nullptr ? vtx_LineLength(last) : 0;
    if (len >= 1 && last->text[len - 1] == '\\' && (len < 2 || last->text[len - 2] != '\\') &&
        (e->line_count > static_cast<uint32_t>(sh->input_line) ||
         vtx_LineIndexOfCol(last, sh->input_col) < len)) {
        if (!inhibited(sh)) {
            change(sh, [&] {
                vtxDeletePrevChar(e);
                vtxFastInsert(e, "\n", 0);
                long before = e->line_count;
                vtxFastAppendFinished(e);
                shiftUp(sh, before - static_cast<long>(e->line_count));
            });
        }
        vtxUpdate(e);
        return;
    }
    vcRegion* region = sh->region;
    RegionHold hold(region);
    char* input = takeInput(sh);
    if (input == nullptr || (sh->return_notifiers == nullptr && !(sh->flags & vcTxShellCommands))) {
        qxStrFree(input);
        newPromptLine(sh);
        writePrompt(sh);
        vtxUpdate(e);
        return;
    }
    std::string text(input);
    qxStrFree(input);
    vcTxShellSaveHistory(region, text.c_str());
    newPromptLine(sh);
    sh->flags |= vcTxShellProcessing;
    flushDisplay(sh, event);
    if (sh->flags & (vcTxShellSplitLines | vcTxShellCommands)) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string one = text.substr(start, end - start);
            start = end + 1;
            if (!one.empty()) {
                runLine(sh, event, one.c_str());
                if (vcRegionDestroyed(region)) return;
            }
        }
    } else {
        runLine(sh, event, text.c_str());
    }
    if (vcRegionDestroyed(region)) return;
    sh->flags &= ~vcTxShellProcessing;
    writePrompt(sh);
    vtxUpdate(e);
}

void vcTxShell_Recall(vcTxShell* sh, int older) {
    if (sh->history_size < 1 || sh->history == nullptr) return;
    int before = sh->recall;
    const char* entry =
        older ? vcCmdlineHistoryPrev(sh->history, sh->history_size, sh->history_used, &sh->recall)
              : vcCmdlineHistoryNext(sh->history, sh->history_size, sh->history_used, &sh->recall);
    settle(sh);
    if (!inInput(sh)) toEnd(sh);
    settle(sh);
    if (entry != nullptr) {
        std::string copy(entry);
        replaceInput(sh, copy.c_str());
    } else {
        clearInput(sh);
        if (!older && before == 0) sh->recall = -1;
    }
    vtxUpdate(sh->editor);
}

/*
 * ----------------------------------------------------------------------
 * Public operations.
 * ----------------------------------------------------------------------
 */

void vcTxShellPrintString(vcRegion* region, const char* text) {
    vcTxShell* sh = vcTxShellData(region);
    printInFront(sh, text != nullptr ? text : "");
    vtxUpdate(sh->editor);
}

static void typeIn(vcTxShell* sh, const char* text) {
    settle(sh);
    if (!inInput(sh)) toEnd(sh);
    insertText(sh, text);
}

void vcTxShellTypeIn(vcRegion* region, const char* text, int run, vcEvent* event) {
    vcTxShell* sh = vcTxShellData(region);
    typeIn(sh, text);
    if (run) {
        vcTxShell_Process(sh, event);
        if (vcRegionDestroyed(region)) return;
    }
    vtxUpdate(sh->editor);
}

void vcTxShellSetDefault(vcRegion* region, const char* text) {
    vcTxShell* sh = vcTxShellData(region);
    settle(sh);
    replaceInput(sh, text);
    vtxUpdate(sh->editor);
}

static vcNotify* returnList(vcTxShell* sh) {
    if (sh->return_notifiers == nullptr) sh->return_notifiers = vcNotifyCreate();
    return sh->return_notifiers;
}

void vcTxShellCallOnReturn(vcRegion* region, vcTxShellReturnFn fn, qxWord data) {
    vcNotifyAdd(returnList(vcTxShellData(region)), fn, data);
}

void vcTxShellInhibitInput(vcRegion* region, int flag) {
    vcTxShell* sh = vcTxShellData(region);
    if (flag) sh->flags |= vcTxShellInhibited;
    else sh->flags &= ~vcTxShellInhibited;
}

vcRegion* vcTxShellBeginProcessing(vcRegion* region, vcEvent* event, const char* text) {
    vcTxShell* sh = vcTxShellData(region);
    vcRegion* held = vcRegionCopy(region);
    typeIn(sh, text);
    vtxUpdate(sh->editor);
    vcTxShellSaveHistory(region, text);
    newPromptLine(sh);
    sh->flags |= vcTxShellProcessing;
    flushDisplay(sh, event);
    return held;
}

void vcTxShellEndProcessing(vcRegion* region) {
    if (region == nullptr) return;
    if (!vcRegionDestroyed(region)) {
        vcTxShell* sh = vcTxShellData(region);
        sh->flags &= ~vcTxShellProcessing;
        writePrompt(sh);
        vtxUpdate(sh->editor);
    }
    vcRegionFree(region);
}

int vcTxShellIsProcessing(vcRegion* region) {
    if (region == nullptr || vcRegionDestroyed(region) || !vcRegionData(region, vcTxShellVT)) return 0;
    return (vcTxShellData(region)->flags & vcTxShellProcessing) != 0;
}

void vcTxShellSaveHistory(vcRegion* region, const char* line) {
    vcTxShell* sh = vcTxShellData(region);
    if (sh->history == nullptr || line == nullptr) return;
    vcCmdlineHistoryAdd(sh->history, sh->history_size, &sh->history_used, &sh->recall, line);
}

const char* vcTxShellLastHistory(vcRegion* region) {
    vcTxShell* sh = vcTxShellData(region);
    if (sh->history == nullptr || sh->history_used <= 0) return nullptr;
    int recall = -1;
    return vcCmdlineHistoryPrev(sh->history, sh->history_size, sh->history_used, &recall);
}

void vcTxShellUpdate(vcRegion* region) {
    vtxUpdate(vcTxShellData(region)->editor);
}

/*
 * ----------------------------------------------------------------------
 * Creation and destruction.
 * ----------------------------------------------------------------------
 */

static qxWord pref(vcRegion* region, const char* name) {
    return vcRegionPrefGet(region, name, nullptr);
}

static void destroyBindings(qxWord) {
    if (shellBindingsV != nullptr) vcBindDestroy(shellBindingsV);
    shellBindingsV = nullptr;
}

static vcTxShell* shellCreate(const char* value, vcRegion* region) {
    vcTxShell* sh = static_cast<vcTxShell*>(qxMemCalloc(1, sizeof(vcTxShell), tagV));
    sh->region = region;
    const char* filename = reinterpret_cast<const char*>(pref(region, "filename"));
    qxWord name = reinterpret_cast<qxWord>(filename != nullptr ? filename : "");
    vcRegion* ed = vcRegionCreate("vtx", vtxFacV, qxStringVT, &name, "scratch", qxWord(1), "width",
                                   pref(region, "width"), "height", pref(region, "height"),
                                   "max_lines", pref(region, "max_lines"), "macro_on",
                                   qxWord(vcRegionMacroOn(region) ? 1 : 0),
                                   static_cast<const char*>(nullptr));
    sh->editor_region = ed;
    vcRegionData(ed, vtxVT);
    sh->editor = reinterpret_cast<vtx*>(qxTypeReturnDataV);
    if (shellBindingsV == nullptr && vcFacBindings(vtxFacV) != nullptr) {
        shellBindingsV = vcBindDuplicate(vcFacBindings(vtxFacV));
        vcBindSet(shellBindingsV, 293, nullptr);
        qxOnExitAdd(destroyBindings, 0);
    }
    if (shellBindingsV != nullptr) vcRegionSetBindings(ed, shellBindingsV);
    vtxReadOnly(sh->editor, 1);
    vcRegionFocusInhibit(ed);
    vcRegionAddChild(region, ed);
    sh->prompt_line = sh->input_line = 1;
    const char* prompt = reinterpret_cast<const char*>(pref(region, "prompt"));
    sh->prompt = qxStrCpy(prompt != nullptr ? prompt : "");
    sh->history_size = static_cast<int32_t>(std::min<qxWord>(pref(region, "history"), 1 << 24));
    if (pref(region, "commands")) sh->flags |= vcTxShellCommands;
    if (pref(region, "split_lines")) sh->flags |= vcTxShellSplitLines;
    if (sh->history_size >= 1) {
        sh->history = static_cast<char*>(qxMemMalloc(static_cast<size_t>(sh->history_size) + 1, tagV));
        sh->history[0] = '\0';
    }
    replaceInput(sh, value);
    vcRegionPrefClear(region);
    writePrompt(sh);
    toEnd(sh);
    return sh;
}

static void shellDestroy(vcTxShell* sh) {
    vscmTypespecDestroy(sh, vcTxShellVT);
    if (sh->return_notifiers != nullptr) vcNotifyDestroy(sh->return_notifiers);
    qxStrFree(sh->prompt);
    qxMemFree(sh->history);
    qxMemFree(sh);
}

/*
 * ----------------------------------------------------------------------
 * Script callbacks.
 * ----------------------------------------------------------------------
 */

static vcTxShell* sCreate(const char* value, vcRegion* region) { return shellCreate(value, region); }
static void sDestroy(vcTxShell* sh) { shellDestroy(sh); }

static char* sGet(vcTxShell* sh, vcRegion*, qxTypespec*) {
    vtx* e = sh->editor;
    if (sh->input_line < 1 || sh->input_line > static_cast<long>(e->line_count)) return qxStrCpy("");
    vtxLine* line = vtx_LineNumbered(e, sh->input_line);
    long index = std::min(vtx_LineIndexOfCol(line, sh->input_col), vtx_LineLength(line));
    return qxStrCpy(line->text + index);
}

static void sSet(vcTxShell* sh, const char* text) {
    settle(sh);
    replaceInput(sh, text);
    vtxUpdate(sh->editor);
}

static void sPrintString(vcRegion* r, const char* text) { vcTxShellPrintString(r, text); }
static void sTypeIn(vcRegion* r, const char* text, vscmSexp run, vcEvent* e) {
    vcTxShellTypeIn(r, text, run != nullptr && !vscmIsFalse(run), e);
}
static void sCallOnReturn(vcRegion* r, vscmSexp proc) {
    vcNotifyAddKestrel(returnList(vcTxShellData(r)), proc);
}
static void sInhibitInput(vcRegion* r, int flag) { vcTxShellInhibitInput(r, flag); }
static void sSaveHistory(vcRegion* r, const char* line) { vcTxShellSaveHistory(r, line); }
static void sProcess(vcTxShell* sh, vcEvent* e) { vcTxShell_Process(sh, e); }
static void sPrevLine(vcTxShell* sh, vcEvent*) { vcTxShell_Recall(sh, 1); }
static void sNextLine(vcTxShell* sh, vcEvent*) { vcTxShell_Recall(sh, 0); }
static void sAfter(vcTxShell* sh, vcEvent*) { vtxUpdate(sh->editor); }

static void sCheckInRange(vcTxShell* sh, int toEndFlag) {
    if (inInput(sh)) return;
    if (toEndFlag) toEnd(sh);
    else toInput(sh);
}

// An editing callback: settle, put a cursor outside the input at the end
// (or at the input start), then change the input unless inhibited.
template <class Fn>
static void editInput(vcTxShell* sh, bool toEndFlag, Fn&& fn) {
    settle(sh);
    if (!inInput(sh)) {
        if (toEndFlag) toEnd(sh);
        else toInput(sh);
    }
    if (inhibited(sh)) return;
    change(sh, fn);
    vtxUpdate(sh->editor);
}

static bool atInputStart(vcTxShell* sh) {
    return curLine(sh) == sh->input_line && curCol(sh) <= sh->input_col;
}

static void sInsertChar(vcTxShell* sh, vcEvent* e) {
    editInput(sh, true, [&] { vtxInsertChar(sh->editor, vcEventCh(e)); });
}
static void sDel(vcTxShell* sh, vcEvent*) {
    editInput(sh, true, [&] {
        if (!atInputStart(sh)) vtxDeletePrevChar(sh->editor);
    });
}
static void sGotoPrompt(vcTxShell* sh) { toInput(sh); }
static void sEndOfFile(vcTxShell* sh) { toEnd(sh); }
static void sDelNextChar(vcTxShell* sh, vcEvent*) {
    editInput(sh, false, [&] { vtxDeleteNextChar(sh->editor); });
}
static void sDelToEol(vcTxShell* sh, vcEvent*) {
    editInput(sh, false, [&] { vtxDeleteToEol(sh->editor); });
}
static void sDelNextWord(vcTxShell* sh, vcEvent*) {
    editInput(sh, false, [&] { vtxDeleteNextWord(sh->editor); });
}

// Deletes back to the input start.
static void deleteToInput(vcTxShell* sh) {
    while (inInput(sh) && !atInputStart(sh)) {
        long line = curLine(sh), col = curCol(sh);
        vtxDeletePrevChar(sh->editor);
        if (curLine(sh) == line && curCol(sh) == col) break;
    }
}
static void sDelToPrompt(vcTxShell* sh, vcEvent*) {
    editInput(sh, true, [&] { deleteToInput(sh); });
}
static void sDelPrevWord(vcTxShell* sh, vcEvent*) {
    editInput(sh, true, [&] {
        long line = curLine(sh), col = curCol(sh);
        vtxPrevWord(sh->editor);
        long wl = curLine(sh), wc = curCol(sh);
        vtxMove(sh->editor, line, col);
        if (wl < sh->input_line || (wl == sh->input_line && wc < sh->input_col)) {
            deleteToInput(sh);
        } else {
            vtxDeletePrevWord(sh->editor);
        }
    });
}

#define OBJ_EVENT(fn, name) {vcScriptFn<fn>, name, qxVoidVT, 2, {vcTxShellVT, vcEventVT}}

static const vscmCallbackRec callbacks[] = {
    {vcScriptFn<sCreate>, "_Create", vcTxShellVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<sDestroy>, "_Destroy", qxVoidVT, 1, {vcTxShellVT}},
    {vcScriptFn<sGet>, "_Get", qxStringVT, 3, {vcTxShellVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<sSet>, "_Set", qxVoidVT, 2, {vcTxShellVT, qxStringVT}},
    {vcScriptFn<sPrintString>, "PrintString", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<sTypeIn>, "TypeIn", qxVoidVT, 4, {vcRegionVT, qxStringVT, vscmVT, vcEventVT}},
    {vcScriptFn<sCallOnReturn>, "CallOnReturn", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<sInhibitInput>, "InhibitInput", qxVoidVT, 2, {vcRegionVT, qxTrueFalseVT}},
    {vcScriptFn<sSaveHistory>, "SaveHistory", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    OBJ_EVENT(sProcess, "process"),
    OBJ_EVENT(sPrevLine, "prev_line"),
    OBJ_EVENT(sNextLine, "next_line"),
    OBJ_EVENT(sAfter, "after"),
    {vcScriptFn<sCheckInRange>, "check_in_range", qxVoidVT, 2, {vcTxShellVT, qxTrueFalseVT}},
    OBJ_EVENT(sInsertChar, "_insert_char"),
    OBJ_EVENT(sDel, "del"),
    {vcScriptFn<sGotoPrompt>, "goto_prompt", qxVoidVT, 1, {vcTxShellVT}},
    {vcScriptFn<sEndOfFile>, "end_of_file", qxVoidVT, 1, {vcTxShellVT}},
    OBJ_EVENT(sDelNextChar, "del_next_char"),
    OBJ_EVENT(sDelToEol, "del_to_eol"),
    OBJ_EVENT(sDelNextWord, "del_next_word"),
    OBJ_EVENT(sDelToPrompt, "del_to_prompt"),
    OBJ_EVENT(sDelPrevWord, "del_prev_word"),
};
static_assert(sizeof callbacks / sizeof callbacks[0] == 23, "the facility's 23 callbacks");

/*
 * vcTxShellInit --
 *     Builds the facility "vcTxShell": typespec, callbacks, preferences.
 */
void vcTxShellInit() {
    vcTxShellFacV = vcFacCreate("vcTxShell", vcTxShellVT);
    vscmSexp env = vcFacEnv(vcTxShellFacV);
    vscmRegisterType(vcTxShellVT, env);
    for (const vscmCallbackRec& row : callbacks) vscmRegisterCallback(env, &row);
    static const qxPrefRow prefs[] = {
        {"history", qxUnsignedIntVT, 256, VCORE_HELP_2040},
        {"width", qxUnsignedIntVT, 80, VCORE_HELP_2041},
        {"height", qxUnsignedIntVT, 15, VCORE_HELP_2042},
        {"prompt", qxStringVT, reinterpret_cast<qxWord>(""), VCORE_HELP_2043},
        {"commands", qxTrueFalseVT, 0, VCORE_HELP_2044},
        {"max_lines", qxUnsignedIntVT, 1000, VCORE_HELP_2045},
        {"split_lines", qxTrueFalseVT, 0, VCORE_HELP_2046},
        {"filename", qxStringVT, reinterpret_cast<qxWord>(""), VCORE_HELP_2047},
    };
    qxPrefDB* db = vcFacPreferences(vcTxShellFacV);
    qxPrefAddRows(db, prefs, VCORE_MSG_FILE);
    qxPrefAlphabetize(db);
}
