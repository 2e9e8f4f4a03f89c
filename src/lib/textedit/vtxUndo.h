// vtxUndo.h -- the editor's undo ring: tagged slots with command markers,
// the composite records the commands push, and the executors that take a
// command back.

#pragma once

#include "vtx.h"

// Slot tags.
enum {
    vtxUndoByte = 0,      // a character
    vtxUndoInt = 1,       // a screen row or column
    vtxUndoCmd = 2,       // command marker: the undo code
    vtxUndoNum = 3,       // a line number or count
    vtxUndoPtr = 4,       // a line still in use (not owned)
    vtxUndoList = 5,      // a line list owned by the ring
    vtxUndoTop = 6        // the top line when saved; null after a reframe
};

// Undo codes: the value of a command marker.
enum {
    vtxUndoGoto = 1, vtxUndoText = 2, vtxUndoLine = 3, vtxUndoChar = 4, vtxUndoNewline = 5,
    vtxUndoMerge = 6, vtxUndoAnchor = 7, vtxUndoRange = 8, vtxUndoTextPaste = 9,
    vtxUndoPaste = 10, vtxUndoPasteAnchor = 11, vtxUndoReplace = 12
};

void vtx_UndoInit(vtx* e, long slots);
void vtx_UndoFree(vtx* e);
void vtx_UndoClear(vtx* e);
void vtx_UndoRestoreEframe(vtx* e);
long vtx_UndoCount(vtx* e);

void vtx_UndoPush(vtx* e, int tag, qxWord value);
int vtx_UndoPop(vtx* e, int tag, qxWord* value);

void vtx_UndoSavePos(vtx* e);
void vtx_UndoSaveAnch(vtx* e);
void vtx_UndoSavePaste(vtx* e, vtxLine* list, long count);
void vtx_UndoSaveLine(vtx* e, vtxLine* list);
void vtx_UndoSavePtr(vtx* e, vtxLine* line);
void vtx_UndoSaveNuml(vtx* e, long number);
void vtx_UndoSaveCmd(vtx* e, int code);
void vtx_UndoSaveInsert(vtx* e, long first, long count, bool hadAttrs);

int vtx_UndoRestoreCmd(vtx* e);
void vtx_UndoRestorePos(vtx* e);
void vtx_UndoRestoreAnch(vtx* e);
void vtx_UndoRestorePaste(vtx* e);
vtxLine* vtx_UndoRestoreLine(vtx* e);
vtxLine* vtx_UndoRestorePtr(vtx* e);
long vtx_UndoRestoreNuml(vtx* e);

int vtx_UndoCheck(vtx* e, int code);

void vtx_CmdUgoto(vtx* e);
void vtx_CmdUtext(vtx* e);
void vtx_CmdUline(vtx* e);
void vtx_CmdUchar(vtx* e);
void vtx_CmdUnewl(vtx* e);
void vtx_CmdUmerge(vtx* e);
void vtx_CmdUanch(vtx* e);
void vtx_CmdUrange(vtx* e);
void vtx_CmdUpaste(vtx* e);
void vtx_CmdUsbuf(vtx* e);
void vtx_CmdUreplace(vtx* e);
