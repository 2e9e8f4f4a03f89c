// vtxDpy.cc -- the editor's display layer: the cursor, horizontal follow,
// the window of visible rows and the scroll bar.  Drawing happens only in a
// laid-out region; before that the record's fields are kept in step.

#include "vtxDpy.h"

#include "vtxLine.h"

#include "qxEx.h"

#include <algorithm>

/*
 * vtx_RegionLaidOut --
 *     Whether the editor's region has been laid out in a window.  An
 *     editor made without a region (as every editor is until the region
 *     layer lays it out) has no window to draw in.
 */
int vtx_RegionLaidOut(vtx* e) {
    return e->region != nullptr && e->cells != nullptr ? 1 : 0;
}

// The window the editor's messages are shown in; none before layout.
struct vcWindow* vtx_Window(vtx*) {
    return nullptr;
}

/*
 * vtx_DpyHscroll --
 *     Horizontal follow: scrolls so that a column is shown with a margin
 *     of up to ten columns; a move to column 0 always shows column 0.
 * Side effects:
 *     Changes hscroll; every row is redrawn when it changes.
 */
void vtx_DpyHscroll(vtx* e, long col) {
    long cols = std::max<long>(e->cols, 1);
    long margin = std::min(cols - 1, 10L);
    long hscroll = e->hscroll;
    if (col > hscroll + cols - 1) {
        hscroll = std::min(col - cols + 1 + margin, col);
    } else if (col < hscroll) {
        hscroll = std::max(col - margin, 0L);
    }
    if (hscroll != static_cast<long>(e->hscroll)) {
        e->hscroll = static_cast<uint32_t>(hscroll);
        vtx_DpyVscroll(e);
    }
}

// Moves the drawn cursor only (with horizontal follow).
void vtx_DpyMoveto(vtx* e, long, long col) {
    vtx_DpyHscroll(e, std::max(col, 0L));
}

// Moves the cursor: the record's row and column, then the drawn cursor.
void vtx_DpyMoveCursor(vtx* e, long row, long col) {
    e->cursor_row = static_cast<uint32_t>(std::max(row, 0L));
    e->cursor_col = static_cast<int32_t>(std::max(col, 0L));
    vtx_DpyMoveto(e, row, col);
}

// Redraws every row.
void vtx_DpyVscroll(vtx* e) {
    vtx_DpyRefreshLines(e, 0);
}

// Redraws the rows from firstRow down.
void vtx_DpyRefreshLines(vtx* e, long firstRow) {
    if (!vtx_RegionLaidOut(e)) return;
    for (long r = std::max(firstRow, 0L); r < e->rows; r++) {
        vtx_DpyDrawline(e, r < e->row_count ? e->row_lines[r] : nullptr, r);
    }
}

/*
 * vtx_DpyDrawline --
 *     Draws one row from a line.
 * Results:
 *     The number of cells assembled: none while no region is laid out,
 *     which is the only state an editor has until the region layer exists.
 */
int vtx_DpyDrawline(vtx*, vtxLine*, long) {
    return 0;
}

// Brings the scroll bar in step with the window: an editor has a scroll
// bar only in a laid-out region, so before that there is nothing to set.
void vtx_DpyResetScroll(vtx*) {}

/*
 * vtx_ErrFile --
 *     Reports a message about a file (its path the one argument), with the
 *     system's reason, when there is one, as a line of its own.
 */
void vtx_ErrFile(vtx* e,                // the editor
                 int number,            // the message of the "vtx" file
                 const char* path,      // the file
                 const char* reason)    // why, or null
{
    qxErr* error = nullptr;
    qxExTry(qxExAll, [&] {
        error = qxErrBuild(nullptr, VTX_MSG_FILE, number, path);
        if (reason != nullptr) qxErrAppendText(error, reason);
    }, [&] {
        error = qxExErrV;   // the failure to build it is reported in its place
        qxExErrV = nullptr;
    });
    vcErrReport(vtx_Window(e), nullptr, error);
}
