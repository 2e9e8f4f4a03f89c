// vcCmdline.cc -- entry lines: the data object and its release, the
// editing callbacks, the line history, the built-in drawing through a
// character-cell window, sizing, focus and the cursor flash.

#include "vcCmdline.h"

#include "vcBind.h"
#include "vcDialog.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgCurses.h"

#include "vgDFont.h"
#include "vgDTimer.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxlib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

static const char* const tagV = "Command Line Editor";

// No buffer size read from a preference goes beyond this.
static constexpr int sizeCapV = 1 << 20;

static const char* cmdlineName(vcCmdline* obj) {
    return obj != nullptr && obj->prompt != nullptr ? obj->prompt : "";
}
static const qxTypePtrOps cmdlineOps = {qxTypeAdapt<cmdlineName>, nullptr, nullptr};
constinit qxTypespec vcCmdlineTS = {"vcCmdlineVT", &qxPointerNoAllocTB, &cmdlineOps, 1};

static const char* const caseNames[] = {"Upper", "Lower", "Either"};
static const qxTypeEnumParams caseParams = {3, caseNames};
constinit qxTypespec vcCmdlineCaseTS = {"vcCmdlineCaseVT", &qxEnumTB, &caseParams, 1};

vcFacility* vcCmdlineFacV;
vcBind* vcCmdlineReturnBindingsV;

static void release(vcCmdline* obj);
static void redraw(vcCmdline* obj);

/*
 * ----------------------------------------------------------------------
 * Small state helpers.
 * ----------------------------------------------------------------------
 */

static bool builtIn(const vcCmdline* obj) {
    return qxIsDummyProc(obj->update);
}

static bool readOnly(const vcCmdline* obj) {
    return (obj->flags & vcCmdlineReadOnly) != 0;
}

static void dropSelection(vcCmdline* obj) {
    obj->anchor = -1;
}

static bool hasSelection(const vcCmdline* obj) {
    return obj->anchor != -1 && obj->sel_start >= 0 && obj->sel_end > obj->sel_start &&
           obj->sel_end <= obj->length;
}

// Clearing the pending state: the cursor shows as the focus does.
static void clearPending(vcCmdline* obj) {
    obj->flags &= ~vcCmdlineClearPending;
    if (obj->flags & vcCmdlineHasFocus) {
        obj->flags |= vcCmdlineCursorShown;
    } else {
        obj->flags &= ~vcCmdlineCursorShown;
    }
}

/*
 * guardedCall --
 *     Runs a notification with the object's release deferred: a notifier
 *     that closes the region leaves the object to be released here.
 * Results:
 *     false when the object was released (the caller must not touch it).
 */
template <class Fn>
static bool guardedCall(vcCmdline* obj, Fn&& call) {
    if (obj->flags2 & vcCmdlineInReturn) {   // an outer call already defers
        call();
        return true;
    }
    obj->flags2 |= vcCmdlineInReturn;
    qxExTry(qxExAll, [&] { call(); }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (obj->flags2 & vcCmdlineInReturn) {
            obj->flags2 &= ~vcCmdlineInReturn;
        } else {
            release(obj);
        }
        qxExThrow(tag, error);
    });
    if (obj->flags2 & vcCmdlineInReturn) {
        obj->flags2 &= ~vcCmdlineInReturn;
        return true;
    }
    release(obj);
    return false;
}

/*
 * notifyChange --
 *     Calls the change list with the current text.
 * Results:
 *     false when a notifier closed the region (the object is gone).
 */
static bool notifyChange(vcCmdline* obj) {
    if (obj->change_notifiers == nullptr) return true;
    return guardedCall(obj, [&] {
        qxWord word = reinterpret_cast<qxWord>(obj->text);
        vcNotifyCall1(obj->change_notifiers, qxStringVT, &word);
    });
}

// After a text change: selection dropped, pending cleared, change told.
static bool changed(vcCmdline* obj) {
    dropSelection(obj);
    clearPending(obj);
    return notifyChange(obj);
}

// Removes bytes [from, to) of the line; the cursor is left to the caller.
static void removeBytes(vcCmdline* obj, int from, int to) {
    from = std::clamp(from, 0, obj->length);
    to = std::clamp(to, from, obj->length);
    memmove(obj->text + from, obj->text + to, static_cast<size_t>(obj->length - to) + 1);
    obj->length -= to - from;
}

/*
 * takePending --
 *     Puts the whole line in the cut buffer, then (unless read only)
 *     empties it.
 * Results:
 *     false when a change notifier closed the region.
 */
static bool takePending(vcCmdline* obj) {
    vcRegionStoreCutBuffer(obj->region, obj->text, obj->length);
    if (readOnly(obj)) return true;
    obj->length = obj->cursor = 0;
    obj->text[0] = '\0';
    return changed(obj);
}

// Whether a byte starts a 2-byte Shift-JIS character.
static bool leadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

/*
 * vcCmdline_IsLead --
 *     The Shift-JIS lead test: index i lies on a character boundary found
 *     by walking from 0, and its byte starts a 2-byte character.
 */
int vcCmdline_IsLead(const char* text, int length, int i) {
    if (i < 0 || i >= length) return 0;
    int k = 0;
    while (k < i) k += leadByte(static_cast<unsigned char>(text[k])) ? 2 : 1;
    return k == i && leadByte(static_cast<unsigned char>(text[i]));
}

static bool isLead(const vcCmdline* obj, int i) {
    return (obj->flags2 & vcCmdlineDoubleByte) && vcCmdline_IsLead(obj->text, obj->length, i);
}

// Bytes of the character at the cursor (not beyond the end).
static int charBytes(const vcCmdline* obj, int at) {
    return std::min(isLead(obj, at) ? 2 : 1, obj->length - at);
}

/*
 * ----------------------------------------------------------------------
 * Editing (the callbacks' operations).
 * ----------------------------------------------------------------------
 */

/*
 * vcCmdline_Set --
 *     Replaces the line with at most max_size bytes of text; cursor at its
 *     end, selection dropped, pending cleared, change told.
 */
void vcCmdline_Set(vcCmdline* obj, const char* text) {
    size_t n = text != nullptr ? strnlen(text, static_cast<size_t>(obj->max_size)) : 0;
    memcpy(obj->text, text != nullptr ? text : "", n);
    obj->text[n] = '\0';
    obj->length = obj->cursor = static_cast<int32_t>(n);
    changed(obj);
}

/*
 * insertByte --
 *     Insert-one-byte: codes 1..255, and -128..-1 as the bytes 128..255;
 *     other codes and a read-only line change nothing.  A full line takes
 *     nothing but still tells the change.
 * Results:
 *     false when a change notifier closed the region.
 */
static bool insertByte(vcCmdline* obj, int code) {
    if (code >= -128 && code <= -1) code += 256;
    if (code < 1 || code > 255 || readOnly(obj)) return true;
    if (obj->case_fold == vcCmdlineUpper && code >= 'a' && code <= 'z') code -= 32;
    if (obj->case_fold == vcCmdlineLower && code >= 'A' && code <= 'Z') code += 32;
    if (obj->length < obj->max_size) {
        memmove(obj->text + obj->cursor + 1, obj->text + obj->cursor,
                static_cast<size_t>(obj->length - obj->cursor) + 1);
        obj->text[obj->cursor] = static_cast<char>(code);
        obj->cursor++;
        obj->length++;
    }
    return changed(obj);
}

// Deletes the selected bytes; the cursor goes to the selection's start.
static void deleteSelection(vcCmdline* obj) {
    removeBytes(obj, obj->sel_start, obj->sel_end);
    obj->cursor = std::min(obj->sel_start, obj->length);
    dropSelection(obj);
}

void vcCmdline_InsChar(vcCmdline* obj, int code) {
    if (readOnly(obj)) return;
    if (obj->flags & vcCmdlineClearPending) {
        if (!takePending(obj)) return;
    } else if (hasSelection(obj)) {
        deleteSelection(obj);
    }
    insertByte(obj, code);
}

// Deletes the character at the cursor and tells the change.
static void deleteAtCursor(vcCmdline* obj) {
    if (obj->cursor < obj->length) removeBytes(obj, obj->cursor, obj->cursor + charBytes(obj, obj->cursor));
    changed(obj);
}

void vcCmdline_DelChar(vcCmdline* obj) {
    if (readOnly(obj)) return;
    if (obj->flags & vcCmdlineClearPending) {
        takePending(obj);
        return;
    }
    deleteAtCursor(obj);
}

// One character back from the cursor: 2 bytes over a Shift-JIS pair.
static int stepBack(const vcCmdline* obj) {
    int c = obj->cursor - 1;
    if (c > 0 && isLead(obj, obj->cursor - 2)) c--;
    return c;
}

void vcCmdline_DelPrevious(vcCmdline* obj) {
    if (readOnly(obj) || obj->cursor == 0) return;
    obj->cursor = stepBack(obj);
    deleteAtCursor(obj);
}

void vcCmdline_Cut(vcCmdline* obj) {
    if (readOnly(obj)) return;
    if (obj->flags & vcCmdlineClearPending) {
        takePending(obj);
    } else if (hasSelection(obj)) {
        deleteSelection(obj);
        changed(obj);
    } else {
        deleteAtCursor(obj);
    }
}

void vcCmdline_DelRange(vcCmdline* obj, int which) {
    if (readOnly(obj)) return;
    if (which == 0) {
        removeBytes(obj, 0, obj->cursor);
        obj->cursor = 0;
    } else if (which == 1) {
        obj->length = obj->cursor;
        obj->text[obj->length] = '\0';
    } else {
        obj->length = obj->cursor = 0;
        obj->text[0] = '\0';
    }
    changed(obj);
}

void vcCmdline_Motion(vcCmdline* obj, int which) {
    int to = obj->cursor;
    switch (which) {
    case 0:
        if (obj->cursor == 0) return;
        to = stepBack(obj);
        break;
    case 1:
        if (obj->cursor >= obj->length) return;
        to = obj->cursor + charBytes(obj, obj->cursor);
        break;
    case 2:
        to = 0;
        break;
    default:
        to = obj->length;
        break;
    }
    dropSelection(obj);
    clearPending(obj);
    obj->cursor = to;
}

/*
 * vcCmdline_Select --
 *     Pointer selection at a text index: press (0) starts a drag, drag (1)
 *     extends it, release (2) ends it and puts the cursor there; a click
 *     without a drag leaves no selection.
 */
void vcCmdline_Select(vcCmdline* obj, int phase, int position) {
    position = std::clamp(position, 0, obj->length);
    if (phase == 0) {
        clearPending(obj);
        obj->flags |= vcCmdlineDragging;
        obj->anchor = obj->drag_point = obj->sel_start = obj->sel_end = obj->cursor = position;
        return;
    }
    if (obj->flags & vcCmdlineDragging) {
        obj->drag_point = position;
        obj->sel_start = std::min(obj->anchor, obj->drag_point);
        obj->sel_end = std::max(obj->anchor, obj->drag_point);
    }
    if (phase == 2) {
        obj->cursor = position;
        obj->flags &= ~vcCmdlineDragging;
        if (obj->anchor == obj->drag_point) dropSelection(obj);
    }
}

/*
 * ----------------------------------------------------------------------
 * The line history.
 * ----------------------------------------------------------------------
 */

/*
 * vcCmdlineHistoryAdd --
 *     Adds a line at the front of a history, dropping the oldest entries
 *     that no longer fit; a line equal to the entry last recalled moves to
 *     the front instead.  An empty line or one longer than size - 1 bytes
 *     is not added.
 * Side effects:
 *     The recall offset becomes -1.
 */
void vcCmdlineHistoryAdd(char* buffer,      // size + 1 bytes
                         int size,          // history size
                         int* used,         // in/out: end of the contents
                         int* recall,       // in/out: entry last recalled
                         const char* line)  // the line
{
    int n = static_cast<int>(strlen(line));
    if (buffer == nullptr || n == 0 || n + 1 > size) {
        *recall = -1;
        return;
    }
    if (*recall == -1) *recall = 0;
    if (*used > 0 && *recall < *used && strcmp(buffer + *recall, line) == 0) {
        if (*recall != 0) {
            memmove(buffer + n + 1, buffer, static_cast<size_t>(*recall));
            memcpy(buffer, line, static_cast<size_t>(n) + 1);
        }
        *recall = -1;
        return;
    }
    // Drop the oldest entries; the walk stops at the buffer's start.
    while (n + 1 > size - *used) {
        (*used)--;
        while (*used > 0 && buffer[*used] != '\0') (*used)--;
        if (*used <= 0) {
            *used = 0;
            buffer[0] = '\0';
            break;
        }
    }
    memmove(buffer + n + 1, buffer, static_cast<size_t>(*used) + 1);
    memcpy(buffer, line, static_cast<size_t>(n) + 1);
    *used += n + 1;
    *recall = -1;
}

/*
 * vcCmdlineHistoryPrev --
 *     Steps the recall offset to the next older entry.
 * Results:
 *     That entry, or null when there is none (the line is emptied).
 */
const char* vcCmdlineHistoryPrev(const char* buffer, int size, int used, int* recall) {
    if (buffer == nullptr || size < 1 || used == 0 || *recall == used) return nullptr;
    (*recall)++;
    while (*recall >= 1 && *recall < used && buffer[*recall - 1] != '\0') (*recall)++;
    if (*recall < used) return buffer + *recall;
    *recall = used;
    return nullptr;
}

/*
 * vcCmdlineHistoryNext --
 *     Steps the recall offset to the next newer entry.
 * Results:
 *     That entry, or null past the newest (the offset then becomes -1).
 */
const char* vcCmdlineHistoryNext(const char* buffer, int size, int used, int* recall) {
    if (buffer == nullptr || size < 1) return nullptr;
    if (used != 0 && *recall >= 1) {
        (*recall)--;
        while (*recall >= 1 && buffer[*recall - 1] != '\0') (*recall)--;
        return buffer + *recall;
    }
    if (*recall == 0) *recall = -1;
    return nullptr;
}

/*
 * vcCmdline_Recall --
 *     prev_line (older 1) and next_line (older 0): the recalled entry
 *     replaces the line, at most max_size - 1 bytes of it (one less than
 *     Set takes); none empties the line.
 */
void vcCmdline_Recall(vcCmdline* obj, int older) {
    dropSelection(obj);
    clearPending(obj);
    if (obj->history_size < 1) return;
    const char* entry =
        older ? vcCmdlineHistoryPrev(obj->history, obj->history_size, obj->history_used, &obj->recall)
              : vcCmdlineHistoryNext(obj->history, obj->history_size, obj->history_used, &obj->recall);
    if (readOnly(obj)) return;
    if (entry == nullptr) {
        vcCmdline_Set(obj, "");
        return;
    }
    std::string shown(entry, strnlen(entry, static_cast<size_t>(obj->max_size - 1)));
    vcCmdline_Set(obj, shown.c_str());
}

/*
 * vcCmdline_Process --
 *     Return: with return notifiers, the line goes to the history, the
 *     notifiers get the event and the text, and the line is emptied when
 *     clear on return is set.  A notifier may close the region: the object
 *     is then released when the notification returns.
 */
void vcCmdline_Process(vcCmdline* obj, vcEvent* event) {
    if (obj->return_notifiers == nullptr) return;
    if (obj->history != nullptr) {
        vcCmdlineHistoryAdd(obj->history, obj->history_size, &obj->history_used, &obj->recall,
                            obj->text);
    } else {
        obj->recall = -1;
    }
    bool outer = !(obj->flags2 & vcCmdlineInReturn);
    obj->flags2 |= vcCmdlineInReturn;
    qxExTry(qxExAll, [&] {
        qxWord e = reinterpret_cast<qxWord>(event);
        qxWord t = reinterpret_cast<qxWord>(obj->text);
        vcNotifyCall2(obj->return_notifiers, vcEventVT, &e, qxStringVT, &t);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (outer && !(obj->flags2 & vcCmdlineInReturn)) {
            release(obj);
        } else if (outer) {
            obj->flags2 &= ~vcCmdlineInReturn;
        }
        qxExThrow(tag, error);
    });
    if (obj->flags & vcCmdlineClearOnReturn) {
        obj->length = obj->cursor = 0;
        obj->text[0] = '\0';
        dropSelection(obj);
    }
    if (!outer) return;
    if (obj->flags2 & vcCmdlineInReturn) {
        obj->flags2 &= ~vcCmdlineInReturn;
    } else {
        release(obj);
    }
}

/*
 * ----------------------------------------------------------------------
 * Creation and release.
 * ----------------------------------------------------------------------
 */

// A size preference of the region, capped.
static int32_t sizePref(vcRegion* region, const char* name, int least) {
    long value = static_cast<long>(vcRegionPrefGet(region, name, nullptr));
    return static_cast<int32_t>(std::clamp<long>(value, least, sizeCapV));
}

static int32_t intPref(vcRegion* region, const char* name) {
    return static_cast<int32_t>(vcRegionPrefGet(region, name, nullptr));
}

/*
 * cmdlineCreate --
 *     _Create: the object of a new region from its preferences, holding
 *     the initial value; the region's own preference values are dropped.
 */
static vcCmdline* cmdlineCreate(const char* value, vcRegion* region) {
    vcCmdline* obj = static_cast<vcCmdline*>(qxMemCalloc(1, sizeof(vcCmdline), tagV));
    obj->region = region;
    obj->history_size = sizePref(region, "history", 0);
    obj->case_fold = std::clamp(intPref(region, "case"), 0, 2);
    obj->width = sizePref(region, "width", 1);
    obj->max_width = sizePref(region, "max_width", 1);
    obj->max_size = sizePref(region, "max_size", 1);
    obj->max_prompt = sizePref(region, "max_prompt", 0);
    obj->font = std::clamp(intPref(region, "font_id"), 0, vgFontCount - 1);
    if (intPref(region, "clear_on_return")) obj->flags |= vcCmdlineClearOnReturn;
    if (intPref(region, "read_only")) {
        obj->flags |= vcCmdlineReadOnly;
        vcRegionFocusInhibit(region);
    }
    bool motif = vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
    obj->flash_interval = motif ? std::max(intPref(region, "flash_ms"), 0) : 0;
    if (intPref(region, "reset_clear_on_entry")) obj->flags2 |= vcCmdlineResetOnEnter;
    if (intPref(region, "shift_jis")) obj->flags2 |= vcCmdlineDoubleByte;
    obj->text = static_cast<char*>(qxMemMalloc(static_cast<size_t>(obj->max_size) + 1, tagV));
    obj->text[0] = '\0';
    obj->prompt = static_cast<char*>(qxMemMalloc(static_cast<size_t>(obj->max_prompt) + 1, tagV));
    obj->prompt[0] = '\0';
    if (obj->history_size >= 1) {
        obj->history =
            static_cast<char*>(qxMemMalloc(static_cast<size_t>(obj->history_size) + 1, tagV));
        obj->history[0] = '\0';
    }
    obj->anchor = obj->drag_point = obj->sel_start = obj->sel_end = -1;
    obj->flags |= vcCmdlineSuspended;
    obj->update = qxDummyProcAs<vcCmdlineUpdateFn>();
    vcCmdline_Set(obj, value);
    if (intPref(region, "clear_on_entry")) obj->flags |= vcCmdlineClearPending;
    vcRegionPrefClear(region);
    return obj;
}

static void cancelFlash(vcCmdline* obj) {
    if (obj->flash != nullptr) {
        vgDTimerCancel(obj->flash);
        obj->flash = nullptr;
    }
}

// Frees the object and everything it owns.
static void release(vcCmdline* obj) {
    vscmTypespecDestroy(obj, vcCmdlineVT);
    vgCursesDestroy(obj->cells);
    cancelFlash(obj);
    if (obj->return_notifiers != nullptr) vcNotifyDestroy(obj->return_notifiers);
    if (obj->change_notifiers != nullptr) vcNotifyDestroy(obj->change_notifiers);
    qxMemFree(obj->text);
    qxMemFree(obj->prompt);
    qxMemFree(obj->history);
    qxMemFree(obj);
}

/*
 * cmdlineClose --
 *     _Close: releases the object, or inside a notification leaves that to
 *     the notification's end.
 */
static void cmdlineClose(vcCmdline* obj) {
    if (obj->flags2 & vcCmdlineInReturn) {
        obj->flags2 &= ~vcCmdlineInReturn;
        return;
    }
    release(obj);
}

/*
 * ----------------------------------------------------------------------
 * Drawing, size, focus and flash.
 * ----------------------------------------------------------------------
 */

// Writes at most n bytes raw at the cell cursor.
static void put(vgCurses* w, const char* text, int n) {
    for (int i = 0; i < n && text[i] != '\0'; i++) vgCurses_waddrawch(w, static_cast<unsigned char>(text[i]));
}

/*
 * drawBuiltIn --
 *     Draws prompt and visible text into the cell window, scrolling so
 *     that the cursor stays visible, and lets the cell window draw what
 *     changed.
 */
static void drawBuiltIn(vcCmdline* obj) {
    vgCurses* w = obj->cells;
    if (w == nullptr || (obj->flags & vcCmdlineSuspended) || vcRegionGC(obj->region) == nullptr) return;
    vgCursesClip(w, vcRegionVisibleArea(obj->region));
    int p = static_cast<int>(strlen(obj->prompt)), c = obj->cursor, cols = obj->columns;
    int fv = obj->first_visible;
    if (cols == 0 || (p + c >= 0 && p + c < cols)) {
        fv = 0;
    } else if (!(p + c - fv >= 0 && p + c - fv < cols)) {
        fv = std::max(1, p + c - cols + 1);
        if (fv > obj->length || p + c - fv < 0) fv = obj->length + 1;
    }
    obj->first_visible = fv;
    if (fv > obj->length) return;
    bool focus = (obj->flags & vcCmdlineHasFocus) != 0;
    vgCursesMove(w, 0, 0);
    vgCursesAttribute(w, focus ? vgCursesAttrBold : 0);
    put(w, obj->prompt, std::min(p, cols));
    int room = std::max(cols - p, 0);
    int base = ((obj->flags & vcCmdlineClearPending) && focus) ? vgCursesAttrInverse : 0;
    int shown = std::min(room, obj->length - fv);
    vgCursesAttribute(w, base);
    if (!hasSelection(obj)) {
        put(w, obj->text + fv, shown);
    } else {
        int end = fv + shown;
        int a = std::clamp(obj->sel_start, fv, end), b = std::clamp(obj->sel_end, fv, end);
        put(w, obj->text + fv, a - fv);
        vgCursesAttribute(w, base | vgCursesAttrInverse);
        put(w, obj->text + a, b - a);
        vgCursesAttribute(w, base);
        put(w, obj->text + b, end - b);
    }
    vgCursesAttribute(w, 0);
    if (std::min(p, cols) + shown < cols) vgCursesClrtoeol(w);
    vgCursesMove(w, p + c - fv, 0);
    int mode;
    if (readOnly(obj) || ((obj->flags & vcCmdlineClearPending) && obj->length > 0)) {
        mode = vgCursesNoCursor;
    } else {
        mode = (obj->flags & vcCmdlineCursorShown) ? vgCursesCursorOn : vgCursesCursorSecondary;
    }
    vgCursesCursor(w, mode);
    vgCursesUpdate(w);
}

// Redraw: the caller's update procedure, or the built-in drawing.
static void redraw(vcCmdline* obj) {
    if (!builtIn(obj)) {
        obj->update(obj->update_data, obj->text, obj->cursor);
        return;
    }
    drawBuiltIn(obj);
}

// The text index under a pixel x.
static int pointerIndex(vcCmdline* obj, int x) {
    if (obj->cells == nullptr) return 0;
    int p = static_cast<int>(strlen(obj->prompt));
    return std::clamp(vgCursesPixToCol(obj->cells, x) - p + obj->first_visible, 0, obj->length);
}

// Lays the cell window out in a rectangle of the region.
static void layOut(vcCmdline* obj, const vgRect* area) {
    vgCursesReframe(obj->cells, vcRegionGC(obj->region), area);
    vgCursesClip(obj->cells, vcRegionVisibleArea(obj->region));
    vgCursesGetsize(obj->cells, &obj->columns, nullptr);
    obj->flags &= ~vcCmdlineSuspended;
}

static const vgRect* eventArea(vcCmdline* obj, vcEvent* event) {
    const vgRect* r = event != nullptr ? vcEventRect(event) : nullptr;
    return r != nullptr ? r : vcRegionArea(obj->region);
}

static void cmdlineRefresh(vcCmdline* obj, vcEvent* event) {
    if (!builtIn(obj)) return;
    if (obj->cells == nullptr) {
        if (vcRegionGC(obj->region) == nullptr || vcBrastileV == nullptr ||
            vcZbDdisplay(vcBrastileV) == nullptr) {
            return;
        }
        int flags = vcZbUI(vcBrastileV) == vcUiMotif ? vgCursesSpaced : vgCursesSpaced | vgCursesNoMargin;
        obj->cells = vgCursesCreate(vcZbDdisplay(vcBrastileV), obj->font, flags);
        layOut(obj, vcRegionArea(obj->region));
    }
    const vgRect* r = eventArea(obj, event);
    if (r->x2 - r->x1 >= 3) {
        drawBuiltIn(obj);
        vgCursesRefresh(obj->cells, r);
    }
}

static void cmdlineReframe(vcCmdline* obj, vcEvent* event) {
    if (!builtIn(obj)) return;
    if (obj->cells != nullptr && vcRegionGC(obj->region) != nullptr) {
        layOut(obj, eventArea(obj, event));
    } else {
        obj->flags |= vcCmdlineSuspended;
    }
}

/*
 * cmdlineSize --
 *     _Size: ideal width of "width" columns and the height of one row,
 *     maximum width of max(max_width, width, length + 1) columns, minimum
 *     width 20 pixels.
 */
static void cmdlineSize(vcCmdline* obj, vgSize* size, vcRegion*, vcBrastile*) {
    int n = std::max(obj->width, obj->length + 1), m = std::max(obj->max_width, n);
    int w, h, mw;
    vgCursesDesiredSize(obj->font, vgCursesSpaced, obj->width, 1, &w, &h);
    vgCursesDesiredSize(obj->font, vgCursesSpaced, m, 1, &mw, nullptr);
    size->idealWidth = w;
    size->idealHeight = h;
    size->maxWidth = mw;
    size->minWidth = 20;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet | vgSizeMaxWidthSet | vgSizeMinWidthSet;
}

static void flashTick(qxWord arg) {
    vcCmdline* obj = reinterpret_cast<vcCmdline*>(arg);
    obj->flags ^= vcCmdlineCursorShown;
    qxExCallbackFromC([&] { redraw(obj); });
}

static void startFlash(vcCmdline* obj, vcEvent* event) {
    if (obj->flash_interval == 0) return;
    vcWindow* window = event != nullptr ? vcEventWindow(event) : nullptr;
    vgDDisplay* d = window != nullptr ? vcWinDdisplay(window)
                    : vcBrastileV != nullptr ? vcZbDdisplay(vcBrastileV)
                                             : nullptr;
    if (d == nullptr) return;
    obj->flash = vgDTimerRegister(d, static_cast<unsigned long>(obj->flash_interval), flashTick,
                                  reinterpret_cast<qxWord>(obj), 1);
}

static void cmdlineFocusIn(vcCmdline* obj, vcEvent* event) {
    obj->flags |= vcCmdlineHasFocus;
    if (!builtIn(obj) || obj->cells == nullptr) return;
    cancelFlash(obj);
    if (!(obj->flags & vcCmdlineCursorShown)) {
        obj->flags |= vcCmdlineCursorShown;
        redraw(obj);
    }
    startFlash(obj, event);
}

static void cmdlineFocusOut(vcCmdline* obj, vcEvent*) {
    obj->flags &= ~vcCmdlineHasFocus;
    if (!builtIn(obj) || obj->cells == nullptr) return;
    cancelFlash(obj);
    if (obj->flags & (vcCmdlineCursorShown | vcCmdlineClearPending)) {
        obj->flags &= ~vcCmdlineCursorShown;
        redraw(obj);
    }
}

static void cmdlineAfter(vcCmdline* obj, vcEvent* event) {
    if (obj->flash != nullptr) {
        cancelFlash(obj);
        if (obj->flags & vcCmdlineHasFocus) {
            obj->flags |= vcCmdlineCursorShown;
        } else {
            obj->flags &= ~vcCmdlineCursorShown;
        }
        startFlash(obj, event);
    }
    redraw(obj);
}

static void cmdlineEnter(vcCmdline* obj, vcEvent*) {
    if (obj->flags2 & vcCmdlineResetOnEnter) {
        obj->flags |= vcCmdlineClearPending;
        redraw(obj);
    }
}

/*
 * ----------------------------------------------------------------------
 * Public operations.
 * ----------------------------------------------------------------------
 */

/*
 * vcCmdlineData --
 *     The entry line of a region or of the first of its descendants that
 *     holds one.
 * Results:
 *     The object; message 1341 of "vcore" when there is none.
 */
vcCmdline* vcCmdlineData(vcRegion* region) {
    if (!vcRegionData(region, vcCmdlineVT)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_DATA_TYPE,
                       vcCmdlineVT->name, vcFacName(vcRegionFac(region)), vcRegionName(region));
    }
    return reinterpret_cast<vcCmdline*>(qxTypeReturnDataV);
}

/*
 * vcCmdlineCreate --
 *     A new entry line region holding the empty string, with a history of
 *     the given bytes.
 */
vcRegion* vcCmdlineCreate(const char* name, int history) {
    qxWord value = reinterpret_cast<qxWord>("");
    return vcRegionCreate(name, vcCmdlineFacV, qxStringVT, &value, "history",
                          static_cast<qxWord>(std::max(history, 0)), static_cast<const char*>(nullptr));
}

void vcCmdlineSetDefault(vcRegion* region, const char* text) {
    vcCmdline* obj = vcCmdlineData(region);
    if (guardedCall(obj, [&] { vcCmdline_Set(obj, text); })) redraw(obj);
}

/*
 * insertText --
 *     Inserts each byte of a text (insert-one-byte).
 * Results:
 *     false when a change notifier closed the region.
 */
static bool insertText(vcCmdline* obj, const char* text) {
    for (const char* p = text; p != nullptr && *p != '\0'; p++) {
        if (!insertByte(obj, static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

void vcCmdlineInsert(vcRegion* region, const char* text) {
    vcCmdline* obj = vcCmdlineData(region);
    if (insertText(obj, text)) redraw(obj);
}

const char* vcCmdlineGet(vcRegion* region) {
    return vcCmdlineData(region)->text;
}

const char* vcCmdlineContents(vcRegion* region) {
    return vcCmdlineData(region)->text;
}

void vcCmdlineCallOnChange(vcRegion* region, vcCmdlineNotifyFn fn, qxWord data) {
    vcCmdline* obj = vcCmdlineData(region);
    if (obj->change_notifiers == nullptr) obj->change_notifiers = vcNotifyCreate();
    vcNotifyAdd(obj->change_notifiers, fn, data);
}

void vcCmdlineCallOnChangeKestrel(vcRegion* region, vscmSexp proc) {
    vcCmdline* obj = vcCmdlineData(region);
    if (obj->change_notifiers == nullptr) obj->change_notifiers = vcNotifyCreate();
    vcNotifyAddKestrel(obj->change_notifiers, proc);
}

// The return list, made on first use, when the region takes the
// facility's "ReturnBindings".
static vcNotify* returnList(vcCmdline* obj) {
    if (obj->return_notifiers == nullptr) {
        obj->return_notifiers = vcNotifyCreate();
        vcRegionSetBindings(obj->region, vcCmdlineReturnBindingsV);
    }
    return obj->return_notifiers;
}

void vcCmdlineCallOnReturn(vcRegion* region, vcCmdlineNotifyFn fn, qxWord data) {
    vcNotifyAdd(returnList(vcCmdlineData(region)), fn, data);
}

void vcCmdlineCallOnReturnKestrel(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(returnList(vcCmdlineData(region)), proc);
}

void vcCmdlineSaveHistory(vcRegion* region, const char* line) {
    vcCmdline* obj = vcCmdlineData(region);
    if (obj->history == nullptr) {
        obj->recall = -1;
        return;
    }
    vcCmdlineHistoryAdd(obj->history, obj->history_size, &obj->history_used, &obj->recall,
                        line != nullptr ? line : "");
}

void vcCmdlineUpdateProc(vcRegion* region, vcCmdlineUpdateFn fn, qxWord data) {
    vcCmdline* obj = vcCmdlineData(region);
    obj->update = fn != nullptr ? fn : qxDummyProcAs<vcCmdlineUpdateFn>();
    obj->update_data = data;
}

/*
 * ----------------------------------------------------------------------
 * Script callbacks.
 * ----------------------------------------------------------------------
 */

static vcCmdline* sCreate(const char* value, vcRegion* region) { return cmdlineCreate(value, region); }
static void sClose(vcCmdline* obj) { cmdlineClose(obj); }
static char* sGetTyped(vcCmdline* obj, vcRegion*, qxTypespec*) { return qxStrCpy(obj->text); }
static char* sGet(vcCmdline* obj) { return qxStrCpy(obj->text); }

static void sSet(vcCmdline* obj, const char* text) {
    if (guardedCall(obj, [&] { vcCmdline_Set(obj, text); })) redraw(obj);
}

static void sInsert(vcCmdline* obj, const char* text) { insertText(obj, text); }

static vscmSexp sRegion(vcCmdline* obj) {
    qxWord word = reinterpret_cast<qxWord>(obj->region);
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

static void sCallOnChange(vcRegion* r, vscmSexp proc) { vcCmdlineCallOnChangeKestrel(r, proc); }
static void sCallOnReturn(vcRegion* r, vscmSexp proc) { vcCmdlineCallOnReturnKestrel(r, proc); }
static void sSaveHistory(vcRegion* r, const char* line) { vcCmdlineSaveHistory(r, line); }

// Runs an editing operation with the release deferred to its end.
template <class Fn>
static void edit(vcCmdline* obj, Fn&& fn) {
    guardedCall(obj, fn);
}

static void sInsChar(vcCmdline* obj, vcEvent* e) {
    edit(obj, [&] { vcCmdline_InsChar(obj, vcEventCh(e)); });
}
static void sDelChar(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_DelChar(obj); }); }
static void sDelPrevious(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_DelPrevious(obj); }); }
static void sCut(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_Cut(obj); }); }
static void sDelToBeginning(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_DelRange(obj, 0); }); }
static void sDelToEnd(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_DelRange(obj, 1); }); }
static void sDelAll(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_DelRange(obj, 2); }); }
static void sBackChar(vcCmdline* obj, vcEvent*) { vcCmdline_Motion(obj, 0); }
static void sForwardChar(vcCmdline* obj, vcEvent*) { vcCmdline_Motion(obj, 1); }
static void sBeginningOfLine(vcCmdline* obj, vcEvent*) { vcCmdline_Motion(obj, 2); }
static void sEndOfLine(vcCmdline* obj, vcEvent*) { vcCmdline_Motion(obj, 3); }

static void pointerSelect(vcCmdline* obj, vcEvent* e, int phase) {
    if (!builtIn(obj)) return;
    vcCmdline_Select(obj, phase, pointerIndex(obj, vcEventX(e)));
}
static void sHstart(vcCmdline* obj, vcEvent* e) { pointerSelect(obj, e, 0); }
static void sHcont(vcCmdline* obj, vcEvent* e) { pointerSelect(obj, e, 1); }
static void sHend(vcCmdline* obj, vcEvent* e) { pointerSelect(obj, e, 2); }

static void sHclr(vcCmdline* obj) {
    dropSelection(obj);
    obj->flags &= ~vcCmdlineDragging;
    redraw(obj);
}

static vscmSexp sHbuf(vcCmdline* obj) {
    if (!hasSelection(obj)) return nullptr;
    std::string bytes(obj->text + obj->sel_start, static_cast<size_t>(obj->sel_end - obj->sel_start));
    return vscmStrcons(bytes.c_str());
}

static void sProcess(vcCmdline* obj, vcEvent* e) { vcCmdline_Process(obj, e); }
static void sPrevLine(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_Recall(obj, 1); }); }
static void sNextLine(vcCmdline* obj, vcEvent*) { edit(obj, [&] { vcCmdline_Recall(obj, 0); }); }
static void sAfter(vcCmdline* obj, vcEvent* e) { cmdlineAfter(obj, e); }
static void sRefresh(vcCmdline* obj, vcEvent* e) { cmdlineRefresh(obj, e); }
static void sReframe(vcCmdline* obj, vcEvent* e) { cmdlineReframe(obj, e); }
static void sSize(vcCmdline* obj, vgSize* s, vcRegion* r, vcBrastile* b) { cmdlineSize(obj, s, r, b); }
static void sFocusIn(vcCmdline* obj, vcEvent* e) { cmdlineFocusIn(obj, e); }
static void sFocusOut(vcCmdline* obj, vcEvent* e) { cmdlineFocusOut(obj, e); }
static void sEnter(vcCmdline* obj, vcEvent* e) { cmdlineEnter(obj, e); }

#define OBJ_EVENT(fn, name) {vcScriptFn<fn>, name, qxVoidVT, 2, {vcCmdlineVT, vcEventVT}}

static const vscmCallbackRec callbacks[] = {
    {vcScriptFn<sCreate>, "_Create", vcCmdlineVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<sClose>, "_Close", qxVoidVT, 1, {vcCmdlineVT}},
    {vcScriptFn<sGetTyped>, "_Get", qxStringVT, 3, {vcCmdlineVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<sGet>, "Get", qxStringVT, 1, {vcCmdlineVT}},
    {vcScriptFn<sSet>, "Set", qxVoidVT, 2, {vcCmdlineVT, qxStringVT}},
    {vcScriptFn<sInsert>, "_Insert", qxVoidVT, 2, {vcCmdlineVT, qxStringVT}},
    {vcScriptFn<sRegion>, "Region", vscmVT, 1, {vcCmdlineVT}},
    {vcScriptFn<sCallOnChange>, "CallOnChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<sCallOnReturn>, "CallOnReturn", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<sSaveHistory>, "SaveHistory", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    OBJ_EVENT(sInsChar, "ins_char"),
    OBJ_EVENT(sDelChar, "del_char"),
    OBJ_EVENT(sDelPrevious, "del_previous"),
    OBJ_EVENT(sCut, "cut"),
    OBJ_EVENT(sDelToBeginning, "del_to_beginning"),
    OBJ_EVENT(sDelToEnd, "del_to_end"),
    OBJ_EVENT(sDelAll, "del_all"),
    OBJ_EVENT(sBackChar, "back_char"),
    OBJ_EVENT(sForwardChar, "forward_char"),
    OBJ_EVENT(sBeginningOfLine, "beginning_of_line"),
    OBJ_EVENT(sEndOfLine, "end_of_line"),
    OBJ_EVENT(sHstart, "hstart"),
    OBJ_EVENT(sHcont, "hcont"),
    OBJ_EVENT(sHend, "hend"),
    {vcScriptFn<sHclr>, "hclr", qxVoidVT, 1, {vcCmdlineVT}},
    {vcScriptFn<sHbuf>, "hbuf", vscmVT, 1, {vcCmdlineVT}},
    OBJ_EVENT(sProcess, "process"),
    OBJ_EVENT(sPrevLine, "prev_line"),
    OBJ_EVENT(sNextLine, "next_line"),
    OBJ_EVENT(sAfter, "after"),
    OBJ_EVENT(sRefresh, "_Refresh"),
    OBJ_EVENT(sReframe, "_Reframe"),
    {vcScriptFn<sSize>, "_Size", qxVoidVT, 4, {vcCmdlineVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    OBJ_EVENT(sFocusIn, "_FocusIn"),
    OBJ_EVENT(sFocusOut, "_FocusOut"),
    OBJ_EVENT(sEnter, "_Enter"),
};
static_assert(sizeof callbacks / sizeof callbacks[0] == 36, "the facility's 36 callbacks");

/*
 * ----------------------------------------------------------------------
 * Coordinate hooks and start-up.
 * ----------------------------------------------------------------------
 */

// Pixel to user: the text index under the event's x, as "%d".
static void physToUser(vcRegion* region, vcEvent* event, char* buffer, int size) {
    vcCmdline* obj = vcCmdlineData(region);
    if (!builtIn(obj)) {
        snprintf(buffer, static_cast<size_t>(size), "0 0");
        return;
    }
    snprintf(buffer, static_cast<size_t>(size), "%d", pointerIndex(obj, vcEventX(event)));
}

// User to pixel: a text index back to the pixel x of its column.
static void userToPhys(vcRegion* region, const char* text, int* x, int* y) {
    vcCmdline* obj = vcCmdlineData(region);
    *x = *y = 0;
    if (!builtIn(obj)) return;
    int index = 0;
    char extra = 0;
    if (text == nullptr || sscanf(text, "%d %c", &index, &extra) != 1) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_COORD_NOT_TWO,
                       text != nullptr ? text : "");
    }
    if (obj->cells == nullptr) return;
    int column = index + static_cast<int>(strlen(obj->prompt)) - obj->first_visible;
    *x = vgCursesColToPix(obj->cells, column);
}

// The dialog editor's subscription to changes.
static void dialogSubscribe(vcRegion* region, vcCmdlineNotifyFn fn, qxWord data) {
    vcCmdlineCallOnChange(region, fn, data);
}

static void destroyReturnBindings(qxWord) {
    if (vcCmdlineReturnBindingsV != nullptr) vcBindDestroy(vcCmdlineReturnBindingsV);
    vcCmdlineReturnBindingsV = nullptr;
}

/*
 * vcCmdlineInit --
 *     Builds the facility "vcCmdline": coordinate hooks, typespecs, the
 *     "ReturnBindings" table, the dialog registration, the callbacks and
 *     the preferences.
 */
void vcCmdlineInit() {
    vcCmdlineFacV = vcFacCreate("vcCmdline", vcCmdlineVT);
    vcFacRegisterPhysToUser(vcCmdlineFacV, reinterpret_cast<vcFacConvertProc>(physToUser));
    vcFacRegisterUserToPhys(vcCmdlineFacV, reinterpret_cast<vcFacConvertProc>(userToPhys));
    vscmSexp env = vcFacEnv(vcCmdlineFacV);
    vscmRegisterType(vcCmdlineVT, env);
    vscmRegisterType(vcCmdlineCaseVT, env);
    static bool exitAdded;
    destroyReturnBindings(0);
    vcCmdlineReturnBindingsV = vcBindCreate("ReturnBindings", env);
    if (!exitAdded) qxOnExitAdd(destroyReturnBindings, 0);
    exitAdded = true;
    static qxWord noDefault = reinterpret_cast<qxWord>("");
    vcDialogRegisterNoDefault(vcCmdlineFacV, qxStringVT, &noDefault, dialogSubscribe);
    for (const vscmCallbackRec& row : callbacks) vscmRegisterCallback(env, &row);
    static const qxPrefRow prefs[] = {
        {"width", qxPositiveIntVT, 25, VCORE_HELP_2051},
        {"max_width", qxPositiveIntVT, 100, VCORE_HELP_2052},
        {"max_size", qxPositiveIntVT, 128, VCORE_HELP_2053},
        {"max_prompt", qxPositiveIntVT, 64, VCORE_HELP_2054},
        {"font_id", vgFontVT, int(vgFontFixed) | int(vgFontMedium), VCORE_HELP_2055},
        {"history", qxUnsignedIntVT, 0, VCORE_HELP_2056},
        {"case", vcCmdlineCaseVT, vcCmdlineEither, VCORE_HELP_2057},
        {"clear_on_return", qxTrueFalseVT, 0, VCORE_HELP_2058},
        {"clear_on_entry", qxTrueFalseVT, 1, VCORE_HELP_2059},
        {"read_only", qxTrueFalseVT, 0, VCORE_HELP_2060},
        {"flash_ms", qxIntVT, 500, VCORE_HELP_2061},
        {"reset_clear_on_entry", qxTrueFalseVT, 0, VCORE_HELP_2062},
        {"shift_jis", qxTrueFalseVT, 0, VCORE_HELP_2063},
    };
    qxPrefDB* db = vcFacPreferences(vcCmdlineFacV);
    qxPrefAddRows(db, prefs, VCORE_MSG_FILE);
    qxPrefAlphabetize(db);
}
