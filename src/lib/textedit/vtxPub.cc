// vtxPub.cc -- the editor's public interface: the creators, the public
// operations other modules and scripts call, the region operations and
// hooks, the coordinate transforms and the script methods of "vtx".

#include "vtxPub.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxDpy.h"
#include "vtxIndex.h"
#include "vtxLine.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include "vcBind.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcoreMsg.h"
#include "vgCurses.h"
#include "vgSize.h"
#include "vscmCallback.h"
#include "vscmPrim.h"
#include "vscmGc.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include "vsPath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

/*
 * ----------------------------------------------------------------------
 * Creators
 * ----------------------------------------------------------------------
 */

// The cell window, once the application's display is open.
static void makeCells(vtx* e) {
    // Returns at once when the editor already has cells or the application's display is not open
    // yet. sRefresh and sReframe call this again, so an editor made before the display opens gets
    // its cell window at its first refresh or reframe.
    if (e->cells != nullptr || vcBrastileV == nullptr || vcBrastileV->display == nullptr) return;
    e->cells = vgCursesCreate(vcBrastileV->display, 2, 0);
    vgCursesCursor(e->cells, vgCursesCursorOn);
}

// The region's preference list of one (name, value) pair.
static vscmSexp onePref(qxPrefDB* db, ...) {
    // The variadic tail goes unchanged to vcArgsVa, so callers must end it the way vtx_RealCreate
    // does, with a null after the last pair.
    va_list args;
    va_start(args, db);
    vscmSexp list = vcArgsVa(db, &args);
    va_end(args);
    return list;
}

/*
 * vtx_RealCreate --
 *     Makes an editor (reading its file when load is set), its cell window
 *     and, without a region given, a region of "vtx" holding it; applies
 *     the region's preferences.
 * Results:
 *     The editor (its one reference is the region's), or null when the
 *     file was refused.
 */
vtx* vtx_RealCreate(vcRegion* region, const char* name, int load) {
    // An empty name counts as no name. It then neither loads a file nor names the region, and a
    // region made below is named "".
    if (name != nullptr && name[0] == '\0') name = nullptr;
    // A file is read only when load is set and a name remains. A null from vtx_BufCreate is
    // returned as it stands, before any cell window or region exists.
    vtx* e = vtx_BufCreate(load && name != nullptr ? name : nullptr);
    if (e == nullptr) return nullptr;
    // Without loading, the name still becomes the file name, cut to the buffer's size by snprintf.
    // For example, vtxCreate("notes", 0) starts an empty text that vtxWrite later saves under
    // "notes" without calling write_helper.
    if (name != nullptr && !load) snprintf(e->file_name, sizeof e->file_name, "%s", name);
    makeCells(e);
    // A region passed in (as sCreateRegion does) keeps its own preferences. Only a region made
    // here gets the macro_on preference.
    if (region == nullptr) {
        // The editor pointer travels as the region's data word; editorOf checks it against vtxVT
        // and reads it back.
        qxWord data = reinterpret_cast<qxWord>(e);
        region = vcRegionAlloc(name != nullptr ? name : "", vtxFacV, &data, 0);
        // The preference list is held in a vscmGcVar while vcRegionPrefSet takes it; the null
        // after the one (name, value) pair ends the variadic list that onePref hands on.
        vscmGcVar prefs(onePref(vcFacPreferences(vtxFacV), "macro_on", qxWord{1},
                                static_cast<const char*>(nullptr)));
        vcRegionPrefSet(region, prefs);
    }
    // The region is stored before the color, background and preference calls that follow, so they
    // act on the editor's own region.
    e->region = region;
    vcRegionColor(region, static_cast<int>(e->text_color));
    vcRegionBackground(region, 20, 0);
    vtx_ResetRegionPrefs(e);
    return e;
}

// Passing no region means vtx_RealCreate always makes a fresh region of the facility for the
// editor.
vtx* vtxCreate(const char* name, int load) {
    return vtx_RealCreate(nullptr, name, load);
}

vtx* vtxCreateWindow(vcBrastile* shell, const char* name, int load) {
    vtx* e = vtxCreate(name, load);
    if (e == nullptr) return nullptr;
    // If making the window throws, the region is destroyed before the exception is thrown on. A
    // failed window therefore leaves no region behind, and the title is set only after success.
    qxExTry(qxExAll, [&] {
        vcWinCreate(shell, nullptr, e->region, nullptr, 0);
    }, [&] {
        vcRegionDestroy(e->region);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vtx_SetTitleAndIconName(e);
    return e;
}

vcRegion* vtxRegion(vtx* e) {
    return e->region;
}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

// Drops a selection: hidden, and the anchor toggled off with undo.
static void dropSelection(vtx* e) {
    // Nothing happens without a selection. Otherwise the highlight is taken down first and
    // vtx_CmdAnch then toggles the anchor off.
    if (!e->selecting) return;
    vtx_DpySelected(e, 0);
    vtx_CmdAnch(e);
}

static bool shown(vtx* e) {
    // Drawing needs both a laid-out region and a visible one; vtxSetCursor and vtxUpdate skip
    // screen work otherwise.
    return vtx_RegionLaidOut(e) && vcRegionIsVisible(e->region);
}

void vtxSetCursor(vtx* e, int shape) {
    // The shape is stored even when nothing is drawn, so it is kept for later.
    e->cursor_shape = static_cast<uint32_t>(shape);
    // With a block cursor during a selection, the cells' cursor is left alone and only the stored
    // shape changes.
    if ((e->flags & vtxFlagBlockCursor) && e->selecting) return;
    if (!shown(e)) return;
    vgCursesCursor(e->cells, shape);
    vtx_DpyUpdate(e);
}

void vtxUpdate(vtx* e) {
    if (shown(e)) vtx_DpyUpdate(e);
}

// One empty line in place of the text, the ring and the selection gone.
static void emptyText(vtx* e) {
    // The undo ring is emptied along with the lines, so no undo step is left to reach back to the
    // text being freed.
    vtx_UndoClear(e);
    vtx_LineListFree(e->first_line);
    // One fresh line of a single granule is at once the first, last and top line, so the text
    // always has a line. The line count and current line restart at 1.
    e->first_line = e->last_line = e->top_line = vtx_LineAlloc(e, VTX_GRANULE);
    e->line_count = e->line_number = 1;
    vtx_IndexInvalidate(e);
    e->selecting = 0;
    e->anchor_line = nullptr;
    e->cursor_row = 0;
    e->cursor_col = 0;
    e->hscroll = 0;
    vtx_LineSetVisible(e);
}

void vtxClear(vtx* e) {
    // A read-only editor reports the refusal through vtx_Err and keeps its text.
    if (e->flags & vtxFlagReadOnly) {
        vtx_Err(e, 0, VTX_READ_ONLY);
        return;
    }
    emptyText(e);
    // Screen work is done only once the region is laid out; an editor not yet laid out has only
    // its text reset.
    if (vtx_RegionLaidOut(e)) {
        vtx_DpyResetScroll(e);
        vgCursesClear(e->cells);
        vtx_DpyMoveCursor(e, 0, 0);
    }
}

// Motions go straight to the commands and leave any selection in place, unlike the edits below,
// which call dropSelection first.
void vtxNextChar(vtx* e) { vtx_CmdGcright(e); }
void vtxPrevChar(vtx* e) { vtx_CmdGcleft(e); }
void vtxNextWord(vtx* e) { vtx_CmdGwright(e); }
void vtxPrevWord(vtx* e) { vtx_CmdGwleft(e); }
void vtxNextLine(vtx* e) { vtx_CmdGdn(e); }
void vtxPrevLine(vtx* e) { vtx_CmdGup(e); }
void vtxNextPage(vtx* e) { vtx_CmdGpgdn(e); }
void vtxPrevPage(vtx* e) { vtx_CmdGpgup(e); }
void vtxBeginningOfLine(vtx* e) { vtx_CmdGbol(e); }
void vtxEndOfLine(vtx* e) { vtx_CmdGeol(e); }
int vtxUndo(vtx* e) { return vtx_CmdUndo(e); }

// The selection is dropped, not deleted, before the character goes in at the cursor. The result is
// always 0.
int vtxInsertCharAttr(vtx* e, int ch, int attr) {
    dropSelection(e);
    vtx_CmdIchar(e, ch, attr);
    return 0;
}

int vtxInsertChar(vtx* e, int ch) {
    return vtxInsertCharAttr(e, ch, 0);
}

int vtxInsertStringAttr(vtx* e, const char* text, int attr) {
    dropSelection(e);
    // A null text still drops the selection but inserts nothing. strlen sets the length, so the
    // text stops at its first NUL.
    if (text == nullptr) return 0;
    vtx_CmdIchars(e, text, strlen(text), attr);
    return 0;
}

int vtxInsertString(vtx* e, const char* text) {
    return vtxInsertStringAttr(e, text, 0);
}

// The newline goes in as a second append, so the next append starts a new line. The Append
// variants below leave it out.
void vtxAddStringAttr(vtx* e, const char* text, int attr) {
    vtx_CmdAline(e, text, attr);
    vtx_CmdAline(e, "\n", attr);
}

void vtxAddString(vtx* e, const char* text) { vtxAddStringAttr(e, text, 0); }
void vtxAppendStringAttr(vtx* e, const char* text, int attr) { vtx_CmdAline(e, text, attr); }
void vtxAppendString(vtx* e, const char* text) { vtx_CmdAline(e, text, 0); }

// The window no longer shows changes (not for scratch editors).
static void markUnmodified(vtx* e) {
    // The flag is always cleared. The window's marker is reset only for a laid-out, non-scratch
    // editor that has a window.
    e->modified = 0;
    if (vtx_RegionLaidOut(e) && !(e->flags & vtxFlagScratch) && vtx_Window(e) != nullptr) {
        vcWinModified(vtx_Window(e), 0);
    }
}

/*
 * vtxLoad --
 *     Reads a file in place of the text.  The earlier lines are freed
 *     (with their markers), the undo ring and the selection cleared.
 */
void vtxLoad(vtx* e, const char* file) {
    // The old first line is kept before the read. If vtx_FileRead fails, the function returns with
    // the text, ring and cursor unchanged. The old list is freed only when the read put a
    // different list in place.
    vtxLine* old = e->first_line;
    if (!vtx_FileRead(e, file)) return;
    if (old != e->first_line) vtx_LineListFree(old);
    // Once the new text is in place, the undo ring, the selection (without redrawing it) and the
    // scroll are reset, and the cursor goes to the top left before the title and the modified
    // marker are updated.
    vtx_UndoClear(e);
    e->selecting = 0;
    e->anchor_line = nullptr;
    e->hscroll = 0;
    e->cursor_row = 0;
    e->cursor_col = 0;
    vtx_LineSetVisible(e);
    vtx_DpyVscroll(e);
    vtx_DpyMoveCursor(e, 0, 0);
    vtx_DpyResetScroll(e);
    vtx_SetTitleAndIconName(e);
    markUnmodified(e);
}

/*
 * vtxInsertFile --
 *     Inserts a regular file's text at the cursor (fast insert, no undo);
 *     NUL bytes and other non-printable bytes are dropped.  A file that
 *     cannot be opened (not there, or not readable) is refused with 1013;
 *     a pipe, device or directory (which could block, never end or hold
 *     no text), or a failing read, with 1016.
 */
void vtxInsertFile(vtx* e, const char* file) {
    // A null file is treated as an empty path. A path that vs_AbsPath cannot resolve is used as
    // given.
    if (file == nullptr) file = "";
    std::string path;
    if (vs_AbsPath(file, path, false) != vsOk) path = file;
    std::string why;
    int openErr = 0;
    // On failure, vtx_FileOpenRegular fills why and openErr, and the report carries the path and
    // that reason text.
    int fd = vtx_FileOpenRegular(path, why, &openErr);
    if (fd < 0) {
        vtx_ErrFile(e, openErr != 0 ? VTX_WRITE_FAILED : VTX_READ_FAILED, path.c_str(), why.c_str());
        return;
    }
    std::string text;
    // The whole file is gathered into text before anything is inserted, so a read error midway
    // inserts nothing.
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        // A read cut short by a signal (EINTR) is retried rather than reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            vtx_ErrFile(e, VTX_READ_FAILED, path.c_str(), strerror(err));
            return;
        }
        if (n == 0) break;
        // NUL bytes are skipped because the text is passed on as a C string, where a NUL would end
        // it early.
        for (ssize_t i = 0; i < n; i++) {
            if (buffer[i] != '\0') text += buffer[i];
        }
    }
    close(fd);
    // vtxFastAppendFinished is called only when vtxFastInsert returns 0.
    if (vtxFastInsert(e, text.c_str(), 0) == 0) vtxFastAppendFinished(e);
}

int vtxWriteto(vtx* e, const char* file) {
    return vtx_CmdWriteit(e, file);
}

/*
 * vtxWrite --
 *     Writes the text to its file; without a file name the script
 *     procedure "write_helper" asks for one.  The event made for it is
 *     destroyed before an exception passes on.
 */
void vtxWrite(vtx* e) {
    // With a file name set, the text is written at once and no event is made.
    if (e->file_name[0] != '\0') {
        vtx_CmdWritebuf(e);
        return;
    }
    // The event's point is the middle of the region's area when laid out, and (0,0) otherwise. For
    // example, x1=10 and x2=110 give x=60.
    int x = 0, y = 0;
    if (e->region != nullptr && vtx_RegionLaidOut(e)) {
        const vgRect* a = vcRegionArea(e->region);
        x = (a->x1 + a->x2) / 2;
        y = (a->y1 + a->y2) / 2;
    }
    vcEvent* event = vcEventCreate(x, y, 32, nullptr, vtx_Window(e), e->region, nullptr);
    int found = 0;
    // write_helper gets the editor and the event, and found takes its result. If the call throws,
    // the event is destroyed before the exception goes on, so the event is destroyed on every
    // path.
    qxExTry(qxExAll, [&] {
        qxTypespec* types[2] = {vtxVT, vcEventVT};
        qxWord words[2] = {reinterpret_cast<qxWord>(e), reinterpret_cast<qxWord>(event)};
        found = vscmFuncall(vscmStaticStringToSymbol("write_helper"), vcFacEnv(vtxFacV), qxVoidVT,
                            2, types, words);
    }, [&] {
        vcEventDestroy(event);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcEventDestroy(event);
    // A zero result from the helper is reported as an error.
    if (!found) vtx_ErrLine(e, 0, VTX_WRITE_HELPER);
}

static void setPattern(char* to, const char* pattern) {
    // The pattern is cut to VTX_PATTERN_SIZE-1 characters and always ends with a NUL; a null
    // pattern becomes empty.
    snprintf(to, VTX_PATTERN_SIZE, "%s", pattern != nullptr ? pattern : "");
}

void vtxSearchForward(vtx* e, const char* pattern) {
    setPattern(e->search_pattern, pattern);
    vtx_CmdGnext(e);
}

void vtxSearchNext(vtx* e) { vtx_CmdGnext(e); }

void vtxDeletePrevChar(vtx* e) {
    dropSelection(e);
    // The back-delete's result is kept in vtx_SuccessV. The forward deletes below leave
    // vtx_SuccessV untouched.
    vtx_SuccessV = vtx_CmdDcback(e);
}

void vtxDeletePrevWord(vtx* e) {
    dropSelection(e);
    vtx_SuccessV = vtx_CmdDwback(e);
}

void vtxDeleteNextChar(vtx* e) { dropSelection(e); vtx_CmdDcfor(e); }
void vtxDeleteNextWord(vtx* e) { dropSelection(e); vtx_CmdDwfor(e); }
void vtxDeleteToEol(vtx* e) { dropSelection(e); vtx_CmdDeol(e); }
void vtxDeleteCurrLine(vtx* e) { dropSelection(e); vtx_CmdDline(e); }

// With a selection, the highlight is taken down and the range deleted. Without one, Delete removes
// the next character.
void vtxDelete(vtx* e) {
    if (e->selecting) {
        vtx_DpySelected(e, 0);
        vtx_CmdDrange(e);
    } else {
        vtx_CmdDcfor(e);
    }
}

void vtxPaste(vtx* e) { dropSelection(e); vtx_CmdIrange(e); }

// Every line's text, joined by newlines (free with qxStrFree).
char* vtxGetBuffer(vtx* e) {
    // A newline goes between lines but not after the last. For example, lines "a" and "b" give
    // "a\nb". Each line's text stops at its NUL.
    std::string s;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        s += l->text;
        if (l->next != nullptr) s += '\n';
    }
    return qxStrCpy(s.c_str());
}

/*
 * vtxGetString --
 *     The text between two places (line numbers and character indexes),
 *     clamped to the text.
 * Results:
 *     A new string (free with qxStrFree).
 */
char* vtxGetString(vtx* e, long l1, long i1, long l2, long i2) {
    // The ends are swapped as pairs, so l1 ≤ l2 and each index stays with its own line.
    if (l2 < l1) std::swap(l1, l2), std::swap(i1, i2);
    long count = e->line_count;
    if (l1 < 1) {
        if (l2 < 1) return qxStrCpy("");
        l1 = 1, i1 = 0;
    }
    // A range wholly past the end gives "". One that runs past the end stops at the end of the
    // last line.
    if (l2 > count) {
        if (l1 > count) return qxStrCpy("");
        l2 = count;
        i2 = vtx_LineIndexEol(e->last_line);
    }
    // On a single line, reversed indexes are swapped so that i1 ≤ i2.
    if (l1 == l2 && i1 > i2) std::swap(i1, i2);
    vtxLine* a = vtx_LineNumbered(e, l1);
    vtxLine* b = vtx_LineNumbered(e, l2);
    // Indexes are clamped into each line, so i1 = -5 becomes 0 and an index past the end becomes
    // the line's length.
    i1 = std::clamp(i1, 0L, vtx_LineIndexEol(a));
    i2 = std::clamp(i2, 0L, vtx_LineIndexEol(b));
    std::string s;
    if (a == b) {
        s.assign(a->text + i1, static_cast<size_t>(std::max(i2 - i1, 0L)));
    } else {
        // The result is the first line's tail, each middle line whole with a newline, then the
        // first i2 characters of the last line. For example, lines "abc", "de", "fgh" with
        // (1,1)-(3,2) give "bc\nde\nfg".
        s = std::string(a->text + i1) + "\n";
        for (vtxLine* l = a->next; l != nullptr && l != b; l = l->next) s += std::string(l->text) + "\n";
        s.append(b->text, static_cast<size_t>(i2));
    }
    return qxStrCpy(s.c_str());
}

char* vtxGetLine(vtx* e, long number) {
    // Numbers outside 1..line_count give null, which sGetLine turns into nil.
    if (number < 1 || number > static_cast<long>(e->line_count)) return nullptr;
    return qxStrCpy(vtx_LineNumbered(e, number)->text);
}

void vtxSetLineAttr(vtx* e, long number, int attr) {
    if (number < 1 || number > static_cast<long>(e->line_count)) return;
    vtxLine* line = vtx_LineNumbered(e, number);
    // The attribute is narrowed to a byte. The line is redrawn only when it is on screen (r is its
    // row), and the cursor is then put back at its row and column.
    line->line_attr = static_cast<uint8_t>(attr);
    int r = vtx_LineIsVisible(e, line);
    if (r >= 0) {
        vtx_DpyDrawline(e, line, r);
        vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    }
}

int vtxIsReadOnly(vtx* e) { return (e->flags & vtxFlagReadOnly) ? 1 : 0; }

void vtxReadOnly(vtx* e, int flag) {
    // flags is a byte; only the read-only bit is set or cleared.
    e->flags = static_cast<uint8_t>(flag ? e->flags | vtxFlagReadOnly : e->flags & ~vtxFlagReadOnly);
}

int vtxIsModified(vtx* e) { return e->modified ? 1 : 0; }
int vtxHasSelection(vtx* e) { return e->selecting ? 1 : 0; }

// The selected text, anchor to cursor, or null.
char* vtxGetSelection(vtx* e) {
    if (!e->selecting) return nullptr;
    // Anchor and cursor are kept as display columns and turned into character indexes under the
    // tab width. vtxGetString then orders the two ends, so a selection made backwards still reads
    // front to back.
    long ai = vtx_LineIndexOfCol(e->anchor_line, e->anchor_col);
    long ci = vtx_LineIndexOfCol(vtx_CursorLine(e), e->cursor_col);
    return vtxGetString(e, e->anchor_number, ai, e->line_number, ci);
}

// Shows a new selection and copies its text to the display's cut buffer.
static void showSelection(vtx* e) {
    // The highlight is shown first. The text goes to the cut buffer only when there is a region
    // and a window.
    vtx_DpySelected(e, 1);
    char* text = vtxGetSelection(e);
    if (text != nullptr && e->region != nullptr && vtx_Window(e) != nullptr) {
        vcRegionStoreCutBuffer(e->region, text, static_cast<int>(strlen(text)));
    }
    qxStrFree(text);
}

// Moves to column 0, drops the anchor, then goes to the end of the line, so the selection ends at
// the line's end without its newline.
void vtxSelectLine(vtx* e, long number) {
    dropSelection(e);
    vtxMove(e, number, 0);
    vtx_CmdAnch(e);
    vtx_CmdGeol(e);
    showSelection(e);
}

// Negative columns become 0. The anchor goes at col1 and the cursor at col2, so col2 < col1 gives
// a backwards selection that vtxGetSelection still orders.
void vtxSelectSpan(vtx* e, long number, long col1, long col2) {
    dropSelection(e);
    vtxMove(e, number, std::max(col1, 0L));
    vtx_CmdAnch(e);
    vtxMove(e, number, std::max(col2, 0L));
    showSelection(e);
}

void vtxSelectWord(vtx* e) {
    dropSelection(e);
    // The cursor first moves left to a word start unless it already sits on one and is not at the
    // end of the text. The anchor then goes down, and the cursor moves right one word.
    if (!vtx_AtWordBegin(e) || vtxIsEof(e)) vtx_CmdGwleft(e);
    vtx_CmdAnch(e);
    vtx_CmdGwright(e);
    showSelection(e);
}

void vtxClearSelection(vtx* e) {
    dropSelection(e);
}

static bool inside(const vgRect* r, int x, int y) {
    // Both edges count as inside, and a null rectangle never holds a point.
    return r != nullptr && x >= r->x1 && x <= r->x2 && y >= r->y1 && y <= r->y2;
}

int vtxIsWithinBounds(vtx* e, vcEvent* event) {
    if (e->region == nullptr || event == nullptr) return 0;
    int x = vcEventX(event), y = vcEventY(event);
    const vgRect* visible = vcRegionVisibleArea(e->region);
    // Points outside the visible area, or left of the area's edge plus left_border, give 0. Points
    // over a visible scroll region are refused next.
    if (!inside(visible, x, y) || x < vcRegionArea(e->region)->x1 + static_cast<int>(e->left_border)) {
        return 0;
    }
    if (e->scroll_region != nullptr && inside(vcRegionVisibleArea(e->scroll_region), x, y)) return 0;
    return 1;
}

long vtxGetTopLine(vtx* e) {
    return static_cast<long>(e->line_number) - static_cast<long>(e->cursor_row);
}

long vtxGetVisibleLines(vtx* e) { return e->row_count; }

void vtxGetCursor(vtx* e, long* line, long* col) {
    if (line != nullptr) *line = e->line_number;
    if (col != nullptr) *col = e->cursor_col;
}

void vtxGetAnchor(vtx* e, long* line, long* col) {
    if (line != nullptr) *line = e->anchor_number;
    if (col != nullptr) *col = e->anchor_col;
}

// The halves of the two above, for callers that want one number.
long vtxGetCursorLine(vtx* e) { return e->line_number; }
long vtxGetCursorCol(vtx* e) { return e->cursor_col; }
long vtxGetAnchorLine(vtx* e) { return e->anchor_number; }
long vtxGetAnchorCol(vtx* e) { return e->anchor_col; }

// The line and column under a pixel point; line -1 without a cell window.
void vtxGetPosition(vtx* e, int x, int y, long* line, long* col) {
    if (e->cells == nullptr || !vtx_RegionLaidOut(e)) {
        *line = -1;
        *col = 0;
        return;
    }
    long row = vgCursesPixToRow(e->cells, y), c = vgCursesPixToCol(e->cells, x);
    *line = static_cast<long>(e->line_number) + row - static_cast<long>(e->cursor_row);
    *col = std::max(c, 0L) + static_cast<long>(e->hscroll);
}

// The screen row of the line n lines after the first, or -1.
int vtxIsVisible(vtx* e, long index) {
    // index counts from 0, so it maps to line number index+1.
    if (index < 0 || index >= static_cast<long>(e->line_count)) return -1;
    return vtx_LineIsVisible(e, vtx_LineNumbered(e, index + 1));
}

/*
 * vtx_SizeRequest --
 *     The size request: width by height cells (plus the marker border),
 *     at least one cell, at most 2000 by 2000 pixels.
 */
void vtx_SizeRequest(vtx* e, vgSize* size) {
    // Width and height are capped at 1000 cells before the pixel size is asked for. The one-cell
    // size becomes the minimum, and left_border is added to both ideal and minimum widths.
    int w = 0, h = 0, mw = 0, mh = 0;
    vgCursesDesiredSize(2, 0, static_cast<int>(std::min<uint32_t>(e->width, 1000)),
                        static_cast<int>(std::min<uint32_t>(e->height, 1000)), &w, &h);
    vgCursesDesiredSize(2, 0, 1, 1, &mw, &mh);
    size->idealWidth = w + static_cast<int>(e->left_border);
    size->idealHeight = h;
    size->minWidth = mw + static_cast<int>(e->left_border);
    size->minHeight = mh;
    // A live scroll region adds its widths beside the text, and its minimum height raises both the
    // ideal and the minimum heights.
    if (e->scroll_region != nullptr && !vcRegionDestroyed(e->scroll_region)) {
        vgSize bar = {};
        vcRegionSize(e->scroll_region, &bar);
        if (bar.set & vgSizeIdealWidthSet) size->idealWidth += bar.idealWidth;
        if (bar.set & vgSizeMinWidthSet) size->minWidth += bar.minWidth;
        if (bar.set & vgSizeMinHeightSet) {
            size->idealHeight = std::max(size->idealHeight, bar.minHeight);
            size->minHeight = std::max(size->minHeight, bar.minHeight);
        }
    }
    size->maxWidth = 2000;
    size->maxHeight = 2000;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet | vgSizeMinWidthSet |
                 vgSizeMinHeightSet | vgSizeMaxWidthSet | vgSizeMaxHeightSet;
}

/*
 * ----------------------------------------------------------------------
 * Coordinate transforms
 * ----------------------------------------------------------------------
 */

static vtx* editorOf(vcRegion* region) {
    // vcRegionData checks the data's type and, on a match, leaves the pointer in
    // qxTypeReturnDataV, which is read next. A mismatch throws, naming the type, facility and
    // region.
    if (!vcRegionData(region, vtxVT)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_DATA_TYPE, vtxVT->name,
                       vcFacName(vcRegionFac(region)), vcRegionName(region));
    }
    return reinterpret_cast<vtx*>(qxTypeReturnDataV);
}

// Pixel to user: "line column" under the event's point.
static void physToUser(vcRegion* region, vcEvent* event, char* buffer, int size) {
    vtx* e = editorOf(region);
    long line, col;
    vtxGetPosition(e, vcEventX(event), vcEventY(event), &line, &col);
    // The line is -1 without a cell window. The text is cut to size by snprintf.
    snprintf(buffer, static_cast<size_t>(size), "%ld %ld", line, col);
}

// User to pixel: "line column" back to the middle of that cell.
static void userToPhys(vcRegion* region, const char* text, int* x, int* y) {
    vtx* e = editorOf(region);
    int line = 0, col = 0;
    // Anything but two numbers throws, with the text in the message.
    if (text == nullptr || !vcMacGetXY(text, &line, &col)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_COORD_NOT_TWO,
                       text != nullptr ? text : "");
    }
    *x = *y = 0;
    // Without a cell window or layout the point stays (0,0).
    if (e->cells == nullptr || !vtx_RegionLaidOut(e)) return;
    long row = static_cast<long>(line) - static_cast<long>(e->line_number) + e->cursor_row;
    long c = static_cast<long>(col) - static_cast<long>(e->hscroll);
    row = std::clamp(row, -100000L, 100000L);
    c = std::clamp(c, -100000L, 100000L);
    int r = static_cast<int>(row), k = static_cast<int>(c);
    *x = vgCursesColToPix(e->cells, k) + static_cast<int>(e->cells->cell_width) / 2;
    *y = vgCursesRowToPix(e->cells, r) + static_cast<int>(e->cells->cell_height) / 2;
}

/*
 * ----------------------------------------------------------------------
 * Region operations and script methods
 * ----------------------------------------------------------------------
 */

static const vgRect* eventRect(vtx* e, vcEvent* event) {
    // The event's rectangle is used when there is one; otherwise the region's whole area is used.
    const vgRect* r = event != nullptr ? vcEventRect(event) : nullptr;
    return r != nullptr ? r : vcRegionArea(e->region);
}

static vtx* sCreateRegion(const char* name, vcRegion* region) {
    // The region's load_file preference decides whether the named region reads its file.
    int load = region != nullptr && vcRegionPrefGet(region, "load_file", nullptr) != 0;
    return vtx_RealCreate(region, name, load);
}
static void sDestroy(vtx* e) { vtxDestroy(e); }
static void sRefresh(vtx* e, vcEvent* ev) {
    // The first refresh after the display opens makes the cells. If the region was already
    // reframed, vtxReframe sizes them to its area before drawing.
    if (e->cells == nullptr) {
        makeCells(e);
        if (e->cells != nullptr && vcRegionHasBeenReframed(e->region)) vtxReframe(e, vcRegionArea(e->region));
    }
    vtxRefresh(e, eventRect(e, ev));
}
static void sReframe(vtx* e, vcEvent* ev) {
    makeCells(e);
    vtxReframe(e, eventRect(e, ev));
}
static void sRefreshAll(vtx* e) { vtxRefreshAll(e); }
static void sReset(vtx* e, vcRegion*) { vtx_ResetChangedPrefs(e); }
static void sBefore(vtx* e, vcEvent*) { vtx_Precmd(e); }
static void sAfter(vtx* e, vcEvent*) { vtx_Postcmd(e); }
static void sSize(vtx* e, vgSize* size) { vtx_SizeRequest(e, size); }

static vtx* sCreate(const char* name, int load) { return vtxCopy(vtxCreate(name, load)); }
static vtx* sCreateWindow(const char* name, int load) {
    return vtxCopy(vtxCreateWindow(vcBrastileV, name, load));
}
// The region goes through vcRegionCopy; an editor without one gives null.
static vcRegion* sRegion(vtx* e) { return e->region != nullptr ? vcRegionCopy(e->region) : nullptr; }
static char* sGetBuffer(vtx* e) { return vtxGetBuffer(e); }
static char* sGetBufferName(vtx* e) { return qxStrCpy(e->file_name); }
static void sSelectLine(vtx* e, long n) { vtxSelectLine(e, n); }
static void sSelectSpan(vtx* e, long n, unsigned long c1, unsigned long c2) {
    // Unsigned columns are capped at 2^30, so the cast to long always gives a non-negative column.
    vtxSelectSpan(e, n, static_cast<long>(std::min(c1, 1UL << 30)), static_cast<long>(std::min(c2, 1UL << 30)));
}
static void sSelectWord(vtx* e) { vtxSelectWord(e); }
static int sHasSelection(vtx* e) { return vtxHasSelection(e); }
// A new string, or nil without one (no selection, no such line).
static vscmSexp stringOrNil(char* s) { return s != nullptr ? vscmStrconsNoAlloc(s) : nullptr; }
static vscmSexp sGetSelection(vtx* e) { return stringOrNil(vtxGetSelection(e)); }
static void sClearSelection(vtx* e) { vtxClearSelection(e); }
// The top line is raised to at least 1, to suit its qxPositiveIntVT result.
static long sGetTopLine(vtx* e) { return std::max(vtxGetTopLine(e), 1L); }
static long sGetVisibleLines(vtx* e) { return vtxGetVisibleLines(e); }
static long sNumLines(vtx* e) { return e->line_count; }
static vscmSexp sGetLine(vtx* e, long n) { return stringOrNil(vtxGetLine(e, n)); }
static long sIsVisible(vtx* e, long n) { return vtxIsVisible(e, n); }
static int sIsWithinBounds(vtx* e, vcEvent* ev) { return vtxIsWithinBounds(e, ev); }
static int sIsReadOnly(vtx* e) { return vtxIsReadOnly(e); }
static int sIsModified(vtx* e) { return vtxIsModified(e); }
static int sIsEof(vtx* e) { return vtxIsEof(e); }
static void sReadOnly(vtx* e, int flag) { vtxReadOnly(e, flag); }
static void sSetCursor(vtx* e, long shape) { vtxSetCursor(e, static_cast<int>(shape)); }
static void sUpdate(vtx* e) { vtxUpdate(e); }

// Shows the pointer's line and position in the window's status, then moves there unless
// vtxGetPosition gave -1.
static void sHack2(vtx* e, vcEvent* ev) {
    long line, col;
    vtxGetPosition(e, vcEventX(ev), vcEventY(ev), &line, &col);
    char text[64];
    snprintf(text, sizeof text, "line %ld, position %ld", line, col);
    if (vcWindow* w = vtx_Window(e)) status_msg(w, text);
    if (line != -1) vtxMove(e, line, col);
}

static void sGotoPointer(vtx* e, vcEvent* ev) {
    long line, col;
    vtxGetPosition(e, vcEventX(ev), vcEventY(ev), &line, &col);
    if (line == -1) return;
    // A selection is taken down and its anchor toggled off before the move, so the pointer does
    // not extend it.
    if (e->selecting) {
        vtx_DpySelected(e, 0);
        vtx_CmdAnch(e);
    }
    vtxMove(e, line, col);
}

static void sInsertChar(vtx* e, long ch) { vtxInsertChar(e, static_cast<int>(ch)); }
static void s_InsertChar(vtx* e, vcEvent* ev) {
    int ch = vcEventCh(ev);
    // Carriage return (13) and key code 307 become newline, and 306 becomes tab; every other code
    // goes in as it is.
    if (ch == 307 || ch == 13) ch = '\n';
    if (ch == 306) ch = '\t';
    vtxInsertChar(e, ch);
}
static void sInsertString(vtx* e, const char* s) { vtxInsertString(e, s); }
static void sInsertFile(vtx* e, const char* f) { vtxInsertFile(e, f); }
static void sLoad(vtx* e, const char* f) { vtxLoad(e, f); }
static void sAddString(vtx* e, const char* s) { vtxAddString(e, s); }
static void sAppendString(vtx* e, const char* s) { vtxAppendString(e, s); }
static void sAppendStringAttr(vtx* e, const char* s, long a) {
    // Only the low byte of the attribute is kept; for example, 0x1ff becomes 0xff.
    vtxAppendStringAttr(e, s, static_cast<int>(a & 0xff));
}
static void sFastAppend(vtx* e, const char* s) { vtxFastAppend(e, s, 0); }
static void sFastInsert(vtx* e, const char* s) { vtxFastInsert(e, s, 0); }
static void sFastFinished(vtx* e) { vtxFastAppendFinished(e); }
static void sWrite(vtx* e) { vtxWrite(e); }
static void sWriteto(vtx* e, const char* f) { vtxWriteto(e, f); }
static void s_Writeto(vtx* e, vcEvent*, const char* f) { vtxWriteto(e, f); }
static void sDeleteNextWordScript(vtx* e) {
    // The script's DeleteNextWord does nothing while a selection is up, unlike vtxDeleteNextWord,
    // which drops the selection and deletes.
    if (!e->selecting) vtx_CmdDwfor(e);
}
static void sNewLine(vtx* e) {
    vtxNextLine(e);
    vtxBeginningOfLine(e);
}
static void sMove(vtx* e, long line, unsigned long col) {
    // The same 2^30 cap as sSelectSpan keeps the column non-negative.
    vtxMove(e, line, static_cast<long>(std::min(col, 1UL << 30)));
}
static void sGotoTop(vtx* e, long line) { vtxGotoTop(e, line); }
static void sScroll(vtx* e, long n) { vtxScroll(e, n); }
static void sClear(vtx* e) { vtxClear(e); }
static void sAnchorToggle(vtx* e) { vtx_AnchorToggle(e); }
static void s_AnchorToggle(vtx* e, vcEvent*) {
    vtx_CmdAnch(e);
    // Reports the selection's state after the toggle.
    vtx_Err(e, 0, e->selecting ? VTX_SELECTION_ON : VTX_SELECTION_OFF);
}
static void sUndo(vtx* e) { vtx_SuccessV = vtx_CmdUndo(e); }
static void sSearchForward(vtx* e, const char* p) { vtxSearchForward(e, p); }
static void s_SearchForward(vtx* e, vcEvent*, const char* p) { vtxSearchForward(e, p); }
static int sSearchFwd(vtx* e, const char* p) {
    // Unlike SearchForward, this returns vtx_CmdSearchNext's result to the script as true or
    // false.
    setPattern(e->search_pattern, p);
    return vtx_CmdSearchNext(e);
}
// Stores the pattern and replacement and puts the given binding table on the region. The table
// stays until sRepCleanup restores the facility's bindings.
static void sRepSetup(vtx* e, vcBind* table, const char* pattern, const char* replacement) {
    setPattern(e->search_pattern, pattern);
    setPattern(e->replace_text, replacement);
    if (e->region != nullptr) vcRegionSetBindings(e->region, table);
    vtx_Err(e, 0, VTX_REPLACE_BEGIN);
}
static int sRepSearchNext(vtx* e) { return vtx_CmdSearchNext(e); }
static void sReplaceMatch(vtx* e) { vtx_ReplaceMatch(e); }
static void sRepHilite(vtx* e) { vtx_RepHilite(e, 1); }
static void sRepUnhilite(vtx* e) { vtx_RepHilite(e, 0); }
static void sRepCleanup(vtx* e) {
    if (e->region != nullptr) vcRegionSetBindings(e->region, vcFacBindings(vtxFacV));
    vtx_Err(e, 0, VTX_REPLACE_END);
}

// The pair of an operation without arguments: plain, and with the event.
template <void (*Fn)(vtx*)>
static void plain(vtx* e) { Fn(e); }
// Each instantiation is a distinct function, so vcScriptFn gets one address per wrapped operation.
template <void (*Fn)(vtx*)>
static void withEvent(vtx* e, vcEvent*) { Fn(e); }

// One PAIR makes two rows: the name taking only the editor, and "_" plus the name taking the
// editor and an event it ignores. The string literals join at compile time.
#define PAIR(fn, name)                                                  \
    {vcScriptFn<plain<fn>>, name, qxVoidVT, 1, {vtxVT}},                \
    {vcScriptFn<withEvent<fn>>, "_" name, qxVoidVT, 2, {vtxVT, vcEventVT}}
#define E1(fn, name, result) {vcScriptFn<fn>, name, result, 1, {vtxVT}}
#define E2(fn, name, result, t) {vcScriptFn<fn>, name, result, 2, {vtxVT, t}}

// Each row gives the wrapper, the script name, the result type, the argument count and the
// argument types. Some functions appear under two names, such as HasSelection and IsAnchorDown.
static const vscmCallbackRec callbacks[] = {
    {vcScriptFn<sCreateWindow>, "CreateWindow", vtxVT, 2, {qxStringVT, qxTrueFalseVT}},
    {vcScriptFn<sCreate>, "Create", vtxVT, 2, {qxStringVT, qxTrueFalseVT}},
    {vcScriptFn<sCreateRegion>, "_Create", vtxVT, 2, {qxStringVT, vcRegionVT}},
    E1(sRegion, "Region", vcRegionVT),
    E1(sGetBuffer, "GetBuffer", qxStringVT),
    E1(sGetBufferName, "GetBufferName", qxStringVT),
    E2(sSelectLine, "SelectLine", qxVoidVT, qxPositiveIntVT),
    {vcScriptFn<sSelectSpan>, "SelectSpan", qxVoidVT, 4,
     {vtxVT, qxPositiveIntVT, qxUnsignedIntVT, qxUnsignedIntVT}},
    E1(sSelectWord, "SelectWord", qxVoidVT),
    E1(sHasSelection, "HasSelection", qxTrueFalseVT),
    E1(sHasSelection, "IsAnchorDown", qxTrueFalseVT),
    E1(sGetSelection, "GetSelection", vscmVT),
    E1(sClearSelection, "ClearSelection", qxVoidVT),
    E1(sGetTopLine, "GetTopLine", qxPositiveIntVT),
    E1(sGetVisibleLines, "GetVisibleLines", qxUnsignedIntVT),
    E1(vtxGetCursorLine, "GetCursorLine", qxPositiveIntVT),
    E1(vtxGetCursorLine, "CurrentLine", qxIntVT),
    E1(vtxGetCursorCol, "GetCursorCol", qxUnsignedIntVT),
    E1(vtxGetCursorCol, "CurrentCol", qxIntVT),
    E1(vtxGetAnchorLine, "GetAnchorLine", qxUnsignedIntVT),
    E1(vtxGetAnchorCol, "GetAnchorCol", qxUnsignedIntVT),
    E1(sNumLines, "NumLines", qxIntVT),
    E2(sGetLine, "GetLine", vscmVT, qxIntVT),
    E2(sIsVisible, "IsVisible", qxIntVT, qxIntVT),
    E2(sIsWithinBounds, "IsWithinBounds", qxTrueFalseVT, vcEventVT),
    E1(sIsReadOnly, "IsReadOnly", qxTrueFalseVT),
    E1(sIsModified, "IsModified", qxTrueFalseVT),
    E1(sIsEof, "IsEof", qxTrueFalseVT),
    E2(sReadOnly, "ReadOnly", qxVoidVT, qxTrueFalseVT),
    E2(sSetCursor, "SetCursor", qxVoidVT, qxIntVT),
    E2(sSize, "size", qxVoidVT, vgSizeT),
    E2(sRefresh, "_Refresh", qxVoidVT, vcEventVT),
    E2(sReframe, "_Reframe", qxVoidVT, vcEventVT),
    E1(sRefreshAll, "_RefreshAll", qxVoidVT),
    E1(sRefreshAll, "RefreshAll", qxVoidVT),
    E1(sDestroy, "_Destroy", qxVoidVT),
    E2(sReset, "_Reset", qxVoidVT, vcRegionVT),
    E2(sBefore, "before", qxVoidVT, vcEventVT),
    E2(sAfter, "after", qxVoidVT, vcEventVT),
    E1(sUpdate, "Update", qxVoidVT),
    E2(sHack2, "hack2", qxVoidVT, vcEventVT),
    E2(sGotoPointer, "_GotoPointer", qxVoidVT, vcEventVT),
    E2(sInsertChar, "InsertChar", qxVoidVT, qxIntVT),
    E2(s_InsertChar, "_InsertChar", qxVoidVT, vcEventVT),
    E2(sInsertString, "InsertString", qxVoidVT, qxStringVT),
    E2(sInsertFile, "InsertFile", qxVoidVT, qxStringVT),
    E2(sLoad, "Load", qxVoidVT, qxStringVT),
    E2(sAddString, "AddString", qxVoidVT, qxStringVT),
    E2(sAppendString, "AppendString", qxVoidVT, qxStringVT),
    {vcScriptFn<sAppendStringAttr>, "AppendStringAttr", qxVoidVT, 3, {vtxVT, qxStringVT, qxIntVT}},
    E2(sFastAppend, "FastAppend", qxVoidVT, qxStringVT),
    E2(sFastInsert, "FastInsert", qxVoidVT, qxStringVT),
    E1(sFastFinished, "FastAppendFinished", qxVoidVT),
    E1(sFastFinished, "FastInsertFinished", qxVoidVT),
    E1(sWrite, "Write", qxVoidVT),
    E2(sWriteto, "Writeto", qxVoidVT, qxStringVT),
    {vcScriptFn<s_Writeto>, "_Writeto", qxVoidVT, 3, {vtxVT, vcEventVT, qxStringVT}},
    PAIR(vtxDeletePrevChar, "DeletePrevChar"),
    PAIR(vtxDeleteNextChar, "DeleteNextChar"),
    PAIR(vtxDeletePrevWord, "DeletePrevWord"),
    PAIR(sDeleteNextWordScript, "DeleteNextWord"),
    PAIR(vtxDeleteToEol, "DeleteToEol"),
    PAIR(vtxDeleteCurrLine, "DeleteCurrLine"),
    PAIR(vtxDelete, "Delete"),
    PAIR(vtxPaste, "Paste"),
    PAIR(vtxBeginningOfLine, "BeginningOfLine"),
    PAIR(vtxEndOfLine, "EndOfLine"),
    PAIR(vtxPrevChar, "PrevChar"),
    PAIR(vtxNextChar, "NextChar"),
    PAIR(vtxPrevWord, "PrevWord"),
    PAIR(vtxNextWord, "NextWord"),
    PAIR(vtxPrevLine, "PrevLine"),
    PAIR(vtxNextLine, "NextLine"),
    PAIR(vtxPrevPage, "PrevPage"),
    PAIR(vtxNextPage, "NextPage"),
    PAIR(vtxBeginningOfBuffer, "BeginningOfBuffer"),
    PAIR(vtxEndOfBuffer, "EndOfBuffer"),
    E1(sNewLine, "NewLine", qxVoidVT),
    {vcScriptFn<sMove>, "Move", qxVoidVT, 3, {vtxVT, qxPositiveIntVT, qxUnsignedIntVT}},
    E2(sGotoTop, "GotoTop", qxVoidVT, qxPositiveIntVT),
    E2(sScroll, "Scroll", qxVoidVT, qxIntVT),
    E1(sClear, "Clear", qxVoidVT),
    E1(sAnchorToggle, "AnchorToggle", qxVoidVT),
    E2(s_AnchorToggle, "_AnchorToggle", qxVoidVT, vcEventVT),
    PAIR(sUndo, "Undo"),
    E2(sSearchForward, "SearchForward", qxVoidVT, qxStringVT),
    {vcScriptFn<s_SearchForward>, "_SearchForward", qxVoidVT, 3, {vtxVT, vcEventVT, qxStringVT}},
    PAIR(vtxSearchNext, "SearchNext"),
    E2(sSearchFwd, "SearchFwd", qxTrueFalseVT, qxStringVT),
    {vcScriptFn<sRepSetup>, "_RepSetup", qxVoidVT, 4, {vtxVT, vcBindVT, qxStringVT, qxStringVT}},
    E1(sRepSearchNext, "_RepSearchNext", qxTrueFalseVT),
    E1(sReplaceMatch, "_ReplaceMatch", qxVoidVT),
    E1(sRepHilite, "_RepHilite", qxVoidVT),
    E1(sRepUnhilite, "_RepUnhilite", qxVoidVT),
    E1(sRepCleanup, "_RepCleanup", qxVoidVT),
};

/*
 * vtx_RegisterPackage --
 *     The facility's coordinate transforms, its typespec and its script
 *     methods.
 */
void vtx_RegisterPackage() {
    // Both transforms are cast to the facility's common conversion type when registered.
    vcFacRegisterPhysToUser(vtxFacV, reinterpret_cast<vcFacConvertProc>(physToUser));
    vcFacRegisterUserToPhys(vtxFacV, reinterpret_cast<vcFacConvertProc>(userToPhys));
    vscmSexp env = vcFacEnv(vtxFacV);
    // The vtx type is registered before the callbacks whose rows name it.
    vscmRegisterType(vtxVT, env);
    for (const vscmCallbackRec& row : callbacks) vscmRegisterCallback(env, &row);
}
