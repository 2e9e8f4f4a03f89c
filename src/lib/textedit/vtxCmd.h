// vtxCmd.h -- the editor's commands: motions, pages, going to a place,
// search and replace, the selection anchor, insertion, appending and
// deletion.  Each records what undo needs and redraws through the display
// layer; the editing ones return a status (0 done, 3 at the beginning, 4
// read only).

#pragma once

#include "vtx.h"

// Queries shared with the public operations.
vtxLine* vtx_CursorLine(vtx* e);
int vtxIsEof(vtx* e);
long vtx_HalfWindow(vtx* e);
vtxLine* vtx_LineNumbered(vtx* e, long number);

// Motions.
void vtx_CmdGcright(vtx* e);
void vtx_CmdGwright(vtx* e);
void vtx_CmdGcleft(vtx* e);
void vtx_CmdGwleft(vtx* e);
void vtx_CmdGeol(vtx* e);
void vtx_CmdGbol(vtx* e);
void vtx_CmdGup(vtx* e);
void vtx_CmdGdn(vtx* e);
void vtx_CmdGpgdn(vtx* e);
void vtx_CmdGpgup(vtx* e);
void vtx_dnline(vtx* e);
void vtx_upline(vtx* e);
void vtxMove(vtx* e, long line, long col);
void vtxGoto(vtx* e, long line);
void vtxGotoTop(vtx* e, long line);
void vtxBeginningOfBuffer(vtx* e);
void vtxEndOfBuffer(vtx* e);

// Search and replace.
void vtx_CmdGnext(vtx* e);
int vtx_CmdSearchNext(vtx* e);
int vtx_ReplaceMatch(vtx* e);
void vtx_RepHilite(vtx* e, int on);

// The anchor.
void vtx_AnchorToggle(vtx* e);
void vtx_CmdAnch(vtx* e);

// Insertion and deletion.
int vtx_CmdIchar(vtx* e, int ch, int attr);
int vtx_CmdIchars(vtx* e, const char* text, size_t size, int attr);
int vtx_CmdInewl(vtx* e);
int vtx_CmdIrange(vtx* e);
void vtx_CmdAline(vtx* e, const char* text, int attr);
void vtxFastAppend(vtx* e, const char* text, int attr);
void vtxFastAppendFinished(vtx* e);
int vtxFastInsert(vtx* e, const char* text, int attr);
bool vtx_KnownPoint(vtx* e, const vtxLine* line);
long vtx_IndexOfCol(vtx* e, const vtxLine* line, long col);
long vtx_ColOfIndex(vtx* e, const vtxLine* line, long index);
long vtx_ColEol(vtx* e, const vtxLine* line);
long vtx_Length(vtx* e, const vtxLine* line);
int vtx_CmdDeol(vtx* e);
int vtx_CmdDcfor(vtx* e);
int vtx_CmdDwfor(vtx* e);
int vtx_CmdDcback(vtx* e);
int vtx_CmdDwback(vtx* e);
int vtx_CmdDline(vtx* e);
int vtx_CmdDrange(vtx* e);
