// vtxBuf.cc -- the editor instance: its record made and released, the
// module set-up "vtx" with the ten preferences, the hooks around every
// editor command, the undo command and the write commands.

#include "vtxBuf.h"

#include "vtxDpy.h"
#include "vtxCmd.h"
#include "vtxIndex.h"
#include "vtxLine.h"
#include "vtxPub.h"
#include "vtxText.h"
#include "vtxUndo.h"

#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vgCurses.h"

#include "qxExit.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxPref.h"

#include "vsPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

int vtx_UndoV = 250;
int vtx_SuccessV;
qxMsgFileHandle* vtx_MsgFileV;
vcFacility* vtxFacV;

static const qxTypePtrOps vtxOps = {qxTypeAdapt<vtxName>, qxTypeAdapt<vtxCopy>,
                                    qxTypeAdapt<vtxDestroy>};

constinit qxTypespec vtxTS = {"vtxVT", &qxPointerTB, &vtxOps, 1};

// Size of the scratch arrays of a new editor.
static const int kScratch = 129;

/*
 * ----------------------------------------------------------------------
 * Making and releasing
 * ----------------------------------------------------------------------
 */

/*
 * vtx_BufAlloc --
 *     Makes an editor record without lines or undo ring.
 * Results:
 *     The editor with one reference, 80 by 25, plain colour 21.
 */
vtx* vtx_BufAlloc() {
    vtx* e = static_cast<vtx*>(qxMemCalloc(1, sizeof(vtx), "vtxStructures"));
    e->refcount = 1;
    e->text_color = 21;
    e->scratch_size = kScratch;
    e->scratch_text = static_cast<char*>(qxMemCalloc(kScratch, 1, "vtxStructures"));
    e->scratch_attr = static_cast<uint8_t*>(qxMemCalloc(kScratch, 1, "vtxStructures"));
    e->height = e->rows = 25;
    e->width = e->cols = 80;
    return e;
}

/*
 * vtx_BufCreate --
 *     Makes an editor holding a file (or one empty line without a name).
 * Results:
 *     The editor, or null when the file was refused.
 * Side effects:
 *     Fills the row table and makes the undo ring of vtx_UndoV slots.
 */
vtx* vtx_BufCreate(const char* fileName)   // file to read, or null
{
    vtx* e = vtx_BufAlloc();
    if (!vtx_FileRead(e, fileName)) {
        vtxDestroy(e);
        return nullptr;
    }
    vtx_LineSetVisible(e);
    vtx_UndoInit(e, vtx_UndoV);
    return e;
}

vtx* vtxCopy(vtx* e) {
    if (e != nullptr) e->refcount++;
    return e;
}

const char* vtxName(vtx* e) {
    return e != nullptr ? e->file_name : "";
}

/*
 * vtxDestroy --
 *     Drops a reference; the last frees the undo ring, the lines, the
 *     notify list, the scratch arrays and the record.
 */
void vtxDestroy(vtx* e) {
    if (e == nullptr || --e->refcount > 0) return;
    vtx_UndoFree(e);
    vtx_LineListFree(e->first_line);
    vtx_IndexFree(e);
    if (e->cells != nullptr) vgCursesDestroy(e->cells);
    if (e->scroll_region != nullptr) vcRegionFree(e->scroll_region);
    if (e->notify != nullptr) vcNotifyDestroy(e->notify);
    qxMemFree(e->scratch_text);
    qxMemFree(e->scratch_attr);
    qxMemFree(e);
}

/*
 * ----------------------------------------------------------------------
 * Command hooks and the undo command
 * ----------------------------------------------------------------------
 */

// Before every editor command: the status is success; a selection shown
// is hidden while the command runs.
void vtx_Precmd(vtx* e) {
    vtx_SuccessV = 0;
    if (e->selecting) vtx_DpySelected(e, 0);
}

// After every editor command: its status reported.
void vtx_Postcmd(vtx* e) {
    switch (vtx_SuccessV) {
    case 1: vtx_Err(e, 0, VTX_CMD_FAILED); break;
    case 3: vtx_Err(e, 0, VTX_AT_BEGINNING); break;
    case 4: vtx_Err(e, 0, VTX_READ_ONLY); break;
    default: break;
    }
    if (e->selecting) vtx_DpySelected(e, 1);
    if (vtx_RegionLaidOut(e) && vcRegionIsVisible(e->region)) vtx_DpyUpdate(e);
}

/*
 * vtx_CmdUndo --
 *     Takes the newest command back.  A ring whose records do not match
 *     the newest marker's code is abandoned: cleared, and reported as
 *     having nothing to undo.
 * Results:
 *     0 done (or nothing to undo), 4 read only, 1 an unknown code.
 */
int vtx_CmdUndo(vtx* e) {
    if (e->flags & vtxFlagReadOnly) return 4;
    int code = vtx_UndoRestoreCmd(e);
    if (code == 0 || (code <= vtxUndoReplace && !vtx_UndoCheck(e, code))) {
        vtx_UndoClear(e);
        vtx_Err(e, 0, VTX_UNDO_EMPTY);
        return 0;
    }
    switch (code) {
    case vtxUndoGoto: vtx_CmdUgoto(e); break;
    case vtxUndoText: vtx_CmdUtext(e); break;
    case vtxUndoLine: vtx_CmdUline(e); break;
    case vtxUndoChar: vtx_CmdUchar(e); break;
    case vtxUndoNewline: vtx_CmdUnewl(e); break;
    case vtxUndoMerge: vtx_CmdUmerge(e); break;
    case vtxUndoAnchor: vtx_CmdUanch(e); break;
    case vtxUndoRange: vtx_CmdUrange(e); break;
    case vtxUndoTextPaste:
        vtx_CmdUtext(e);
        vtx_CmdUsbuf(e);
        vtx_CmdUanch(e);
        break;
    case vtxUndoPaste: vtx_CmdUpaste(e); break;
    case vtxUndoPasteAnchor:
        vtx_CmdUsbuf(e);
        vtx_CmdUanch(e);
        break;
    case vtxUndoReplace: vtx_CmdUreplace(e); break;
    default: return 1;
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Write commands
 * ----------------------------------------------------------------------
 */

/*
 * vtx_CmdWriteit --
 *     Writes the text to a file and makes it the editor's file.  A name
 *     too long to keep is refused, so that a later write-buffer cannot
 *     write elsewhere; a text read with NUL bytes is never written.
 * Results:
 *     1 written, 0 not (reported with 1013, or 1680 when a write in place
 *     failed part-way; name and state unchanged).
 */
int vtx_CmdWriteit(vtx* e,              // the editor
                   const char* name)    // the file name
{
    if (name == nullptr) name = "";
    std::string path;
    if (vs_AbsPath(name, path, false) != vsOk) path = name;
    const char* reason = nullptr;
    int written = 0;
    if (strlen(name) >= VTX_NAME_SIZE) {
        reason = "The name is longer than 255 characters.";
    } else if (e->flags & vtxFlagNulBytes) {
        reason = "The text was read from a file holding NUL bytes.";
    } else if (name[0] == '\0') {
        reason = "No file name was given.";
    } else if ((written = vtx_FileWrite(e, path.c_str())) != 1) {
        reason = strerror(errno);
    }
    if (reason != nullptr) {
        vtx_ErrFile(e, written < 0 ? VTX_WRITE_DAMAGED : VTX_WRITE_FAILED, path.c_str(), reason);
        return 0;
    }
    vtx_Err(e, 0, VTX_WRITE_DONE, path.c_str());
    if (name != e->file_name) snprintf(e->file_name, sizeof e->file_name, "%s", name);
    vtx_SetTitleAndIconName(e);
    e->flags &= static_cast<uint8_t>(~vtxFlagReadOnly);
    e->modified = 0;
    if (vtx_RegionLaidOut(e) && !(e->flags & vtxFlagScratch) && vtx_Window(e) != nullptr) {
        vcWinModified(vtx_Window(e), 0);
    }
    return 1;
}

/*
 * vtx_CmdWritebuf --
 *     Writes a changed text to its file.
 * Results:
 *     0 written or nothing to write (1011), 2 not written (reported).
 */
int vtx_CmdWritebuf(vtx* e) {
    if (!e->modified) {
        vtx_Err(e, 0, VTX_WRITE_UNCHANGED);
        return 0;
    }
    return vtx_CmdWriteit(e, e->file_name) ? 0 : 2;
}

/*
 * ----------------------------------------------------------------------
 * The editor's area in its region
 * ----------------------------------------------------------------------
 */

/*
 * vtxReframe --
 *     Lays the editor out in a new area: the text right of the marker
 *     border (and left of a scroll bar), at most 90 rows; a cursor row
 *     that no longer fits brings the cursor's line to the top.
 */
void vtxReframe(vtx* e, const vgRect* area) {
    if (e->region == nullptr || e->cells == nullptr || area == nullptr) return;
    vgRect text = *area;
    text.x1 += static_cast<int>(e->left_border);
    if (e->scroll_region != nullptr && !vcRegionDestroyed(e->scroll_region)) {
        vgSize size = {};
        vcRegionSize(e->scroll_region, &size);
        vgRect bar = *area;
        bar.x1 = area->x2 - size.minWidth + 1;
        vcRegionReframe(e->scroll_region, &bar);
        text.x2 -= size.minWidth;
    }
    if (text.x2 < text.x1) text.x2 = text.x1;
    vgCursesReframe(e->cells, vcRegionGC(e->region), &text);
    vgCursesClip(e->cells, vcRegionVisibleArea(e->region));
    int cols = 0, rows = 0;
    vgCursesGetsize(e->cells, &cols, &rows);
    e->cols = static_cast<uint32_t>(std::max(cols, 1));
    e->rows = std::clamp(rows, 1, VTX_MAX_ROWS);
    e->hscroll = 0;
    vtx_DpyEnsureRow(e);
    if (e->cursor_row >= static_cast<uint32_t>(e->rows)) {
        long number = std::max<long>(e->line_number, 1);
        vtxLine* line = vtx_LineNumbered(e, number);
        if (line != nullptr) e->top_line = line;
        e->cursor_row = 0;
    }
    vtx_LineSetVisible(e);
    vtx_DpyVscroll(e);
    vtx_DpyMoveCursor(e, e->cursor_row, e->cursor_col);
    vtx_DpyResetScroll(e);
    if (e->selecting) vtx_DpySelected(e, 1);
    vtx_UndoRestoreEframe(e);
}

/*
 * vtxRefresh --
 *     Redraws a damaged rectangle, the marker regions of the rows shown,
 *     then tells the notify list.
 */
void vtxRefresh(vtx* e, const vgRect* damaged) {
    if (!vtx_RegionLaidOut(e)) return;
    const vgRect* r = damaged != nullptr ? damaged : vcRegionArea(e->region);
    vcRegionGC(e->region);   // the shared context gets the editor's colours
    vgCursesRefresh(e->cells, r);
    for (int row = 0; row < e->row_count; row++) {
        vcRegion* marker = vtx_LineMarker(e->row_lines[row]);
        if (marker == nullptr) continue;
        vcRegionAddChild(e->region, marker);
        qxExTry(qxExAll, [&] { vcRegionRefresh(marker, r); }, [&] {
            vcRegionRemoveChild(marker);
            qxExThrow(qxExTagV, qxExErrV);
        });
        vcRegionRemoveChild(marker);
    }
    vtx_DpyNotify(e);
}

// Redraws the whole area when laid out and visible.
void vtxRefreshAll(vtx* e) {
    if (!vtx_RegionLaidOut(e) || !vcRegionIsVisible(e->region)) return;
    vgCursesTouchwin(e->cells);
    vtx_DpyUpdate(e);
}

// Redraws the region's area after the scroll bar came or went.
static void relayOut(vtx* e) {
    if (!vtx_RegionLaidOut(e)) return;
    vtxReframe(e, vcRegionArea(e->region));
    vtxRefresh(e, vcRegionArea(e->region));
}

/*
 * applyPrefs --
 *     Applies the region's preferences (all, or only those the region set
 *     since the last reset): scroll bar, sizes, flags, cursor style, tab
 *     width and the ring size of editors made later; then the region's own
 *     values are dropped.
 */
static void applyPrefs(vtx* e, bool all) {
    vcRegion* region = e->region;
    if (region == nullptr) return;
    auto want = [&](const char* name) { return all || vcRegionPrefChanged(region, name); };
    auto pref = [&](const char* name) { return vcRegionPrefGet(region, name, nullptr); };
    if (want("scrollbar")) {
        if (pref("scrollbar") != 0) {
            if (e->scroll_region == nullptr) {
                vcRegion* bar = vtx_DpyCreateScroll(e);
                e->scroll_region = bar != nullptr ? vcRegionCopy(bar) : nullptr;
                if (e->scroll_region != nullptr) {
                    vcRegionAddChild(region, e->scroll_region);
                    relayOut(e);
                }
            }
        } else if (e->scroll_region != nullptr) {
            vcRegion* bar = e->scroll_region;
            e->scroll_region = nullptr;
            vcRegionDestroy(bar);
            vcRegionFree(bar);
            relayOut(e);
        }
    }
    if (want("max_lines")) e->max_lines = static_cast<uint32_t>(pref("max_lines"));
    if (want("left_border")) e->left_border = static_cast<uint32_t>(pref("left_border"));
    if (want("width")) e->width = static_cast<uint32_t>(pref("width"));
    if (want("height")) e->height = static_cast<uint32_t>(pref("height"));
    auto flag = [&](const char* name, uint8_t bit) {
        if (!want(name)) return;
        e->flags = static_cast<uint8_t>(pref(name) != 0 ? e->flags | bit : e->flags & ~bit);
    };
    flag("scratch", vtxFlagScratch);
    flag("block_cursor", vtxFlagBlockCursor);
    if (e->cells != nullptr) {
        int style = (e->flags & vtxFlagBlockCursor) ? vgCursesBlock
                    : vcBrastileV != nullptr && vcBrastileV->ui == vcUiMotif ? vgCursesIbeam
                                                                             : vgCursesCaret;
        vgCursesStyle(e->cells, style);
    }
    if (want("tab_width")) vtx_TabsV = static_cast<int>(std::clamp<qxWord>(pref("tab_width"), 1, 1000));
    if (want("undo_size")) {
        vtx_UndoV = static_cast<int>(std::clamp<qxWord>(pref("undo_size"), 1, 1 << 20) * 250);
    }
    vcRegionPrefClear(region);
}

// All the region's preferences, as the editor is made.
void vtx_ResetRegionPrefs(vtx* e) {
    applyPrefs(e, true);
}

// Those the region set since (the region's "_Reset").
void vtx_ResetChangedPrefs(vtx* e) {
    applyPrefs(e, false);
}

/*
 * ----------------------------------------------------------------------
 * Module set-up
 * ----------------------------------------------------------------------
 */

// At exit: the paste buffer is freed.
static void freePaste() {
    vtx_TextClearPaste();
}

/*
 * vtxInit --
 *     Creates the facility "vtx", opens the message file "vtx" and adds
 *     the editor's preferences.
 * Side effects:
 *     Registers the exit action that frees the paste buffer.
 */
void vtxInit() {
    vtxFacV = vcFacCreate("vtx", vtxVT);
    // The editor's script library is loaded into its package by name at
    // start-up, not as a facility script file.
    vcFacKestrelFile(vtxFacV, nullptr);
    vtx_RegisterPackage();
    vtx_MsgFileV = qxMsgFileOpen(VTX_MSG_FILE, nullptr, nullptr, nullptr, nullptr);
    static const qxPrefRow prefs[] = {
        {"max_lines", qxUnsignedIntVT, 0, VTX_HELP_MAX_LINES},
        {"left_border", qxUnsignedIntVT, 0, VTX_HELP_LEFT_BORDER},
        {"width", qxPositiveIntVT, 80, VTX_HELP_WIDTH},
        {"height", qxPositiveIntVT, 25, VTX_HELP_HEIGHT},
        {"scratch", qxTrueFalseVT, 0, VTX_HELP_SCRATCH},
        {"block_cursor", qxTrueFalseVT, 0, VTX_HELP_BLOCK_CURSOR},
        {"tab_width", qxPositiveIntVT, 8, VTX_HELP_TAB_WIDTH},
        {"undo_size", qxPositiveIntVT, 1, VTX_HELP_UNDO_SIZE},
        {"load_file", qxYesNoVT, 0, VTX_HELP_LOAD_FILE},
        {"scrollbar", qxOnOffVT, 1, VTX_HELP_SCROLLBAR},
    };
    qxPrefDB* db = vcFacPreferences(vtxFacV);
    qxPrefAddRows(db, prefs, VTX_MSG_FILE);
    qxOnExitAdd2(freePaste);
}
