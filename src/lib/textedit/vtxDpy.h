// vtxDpy.h -- the editor's display layer: cursor placement with horizontal
// follow, row drawing, the scroll bar, and the editor's messages.  Until
// the editor's region is laid out in a window these keep the record's
// fields and draw nothing.

#pragma once

#include "vtx.h"
#include "vtxMsg.h"

#include "vcErr.h"

int vtx_RegionLaidOut(vtx* e);
void vtx_DpyMoveCursor(vtx* e, long row, long col);
void vtx_DpyMoveto(vtx* e, long row, long col);
void vtx_DpyHscroll(vtx* e, long col);
void vtx_DpyVscroll(vtx* e);
void vtx_DpyRefreshLines(vtx* e, long firstRow);
int vtx_DpyDrawline(vtx* e, vtxLine* line, long row);
void vtx_DpyResetScroll(vtx* e);

struct vcWindow* vtx_Window(vtx* e);

/*
 * vtx_Err --
 *     Reports a numbered message of the "vtx" file in the editor's window;
 *     its severity is the message's own, the level changes nothing.
 */
template <class... A>
inline void vtx_Err(vtx* e, int /*level*/, int number, A... args) {
    vcErrReportBuild(vtx_Window(e), nullptr, nullptr, VTX_MSG_FILE, number, args...);
}

void vtx_ErrFile(vtx* e, int number, const char* path, const char* reason);

/*
 * vtx_ErrLine --
 *     As vtx_Err, located at the editor's file name and cursor line.
 */
template <class... A>
inline void vtx_ErrLine(vtx* e, int /*level*/, int number, A... args) {
    const char* location = qxErrLocationLine(e->file_name, static_cast<int>(e->line_number));
    vcErrReportBuild(vtx_Window(e), nullptr, location, VTX_MSG_FILE, number, args...);
}

void vtx_DpyEnsureRow(vtx* e);
void vtx_DpySelected(vtx* e, int on);
void vtx_DpyNotify(vtx* e);
struct vcRegion* vtx_DpyCreateScroll(vtx* e);
void vtxScroll(vtx* e, long n);
void vtxSetLineMarker(vtx* e, long number, struct vcRegion* marker);
void vtxClearLineMarker(vtx* e, long number);
void vtxClearAllLineMarkers(vtx* e);
void vtxSetNotify(vtx* e, void (*fn)(qxWord, qxWord, qxWord, qxWord), qxWord data);
void vtxClearNotify(vtx* e);
void vtx_SetTitleAndIconName(vtx* e);
void vtx_DpyUpdate(vtx* e);
